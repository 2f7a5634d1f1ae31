// Links between the pages of a help set. The table of contents names every page relative to
// the help directory; a page in a folder of its own needs its links relative to that folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"

// The offset of the first "/" or "\" in `path` from `from` on, or npos. Paths are short and
// searched for every page: a plain loop is far cheaper here than find_first_of, which looks
// each character up in the set. In a name of a double-byte code page the byte of "\" may
// be a character's second byte (Shift-JIS "表" is 95 5C), which is no separator: only a
// byte after one of 0x80 or more can be such, and only then is the name looked at whole.
inline size_t FindSeparator(std::string_view path, size_t from = 0) {
  for (size_t i = from; i < path.size(); ++i) {
    if (path[i] == '/') return i;
    if (path[i] == '\\' &&
        (i == 0 || static_cast<unsigned char>(path[i - 1]) < 0x80 || !plat::IsTrailByte(path, i)))
      return i;
  }
  return std::string_view::npos;
}

// Splits `path`, relative to the help directory, into its segments at "/" and "\". "." and
// empty segments are dropped and "sub/.." cancels out. False for a path that does not stay
// inside the help directory: one that begins with a separator or a drive ("c:"), or climbs
// out through "..".
bool SplitInsidePath(std::string_view path, std::vector<std::string_view>& segments);

// `target`, a link relative to the help directory, as seen from the page `pagePath` (also
// relative to the help directory), with "/" between segments and its "#anchor" kept. A page
// in the help directory itself gets `target` unchanged, and so does a target that names
// nothing inside the help directory (a scheme such as "http:", an absolute path or drive, a
// climb out of it) or only an anchor. A target with an empty segment ("a//b.htm") is written
// without it from every page, so that a browser reaches the page at the address its own
// links are made for.
std::string LinkFromPage(std::string_view pagePath, std::string_view target);

// True when `href` begins with a URL scheme ("http:", "mailto:"): a letter, then one or more
// letters, digits, "+", "-" or ".", then ":". One letter before the colon is a drive ("c:").
// Such an entry names no page of the help set.
bool HasScheme(std::string_view href);

// The part of a toc entry that names the page's file: up to the first "?" or "#".
std::string_view PageFileOf(std::string_view href);

// The anchor of a toc entry: what follows its first "#", or empty.
std::string_view AnchorOf(std::string_view href);

// `name` with its "%XX" escapes decoded into `decoded`. False, leaving `decoded` unspecified,
// when there is nothing to decode or an escape stands for the byte 0, which no file name
// holds. A "%" not followed by two hex digits stays as it is.
bool PercentDecoded(std::string_view name, std::string& decoded);
