#include "PageLinks.h"

#include <algorithm>

#include "Platform.h"
#include "StrUtil.h"

bool SplitInsidePath(std::string_view path, std::vector<std::string_view>& segments) {
  segments.clear();
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
  if (plat::StartsWithDrive(path)) return false;  // on Windows, as in "c:\x" or "c:x"
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = FindSeparator(path, start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return false;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  return true;
}

namespace {

// Whether `path` has an empty segment ("a//b"), which a browser keeps in the address it goes
// to (unlike "." and ".."), so that the page there would take its own relative links from a
// folder too deep.
bool HasEmptySegment(std::string_view path) {
  path = path.substr(0, std::min(FindEither(path, '?', '#'), path.size()));
  size_t start = 0;
  for (size_t end; (end = FindSeparator(path, start)) != std::string_view::npos; start = end + 1) {
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty()) return true;
  }
  return false;
}

}  // namespace

std::string LinkFromPage(std::string_view pagePath, std::string_view target) {
  // A page in the help directory itself, the common case, needs no work, unless the target
  // would reach its page by an address with a folder too many.
  if (FindSeparator(pagePath) == std::string_view::npos && !HasEmptySegment(target)) {
    return std::string(target);
  }
  std::vector<std::string_view> folder;
  if (!SplitInsidePath(pagePath, folder)) return std::string(target);
  if (folder.empty() || (folder.size() < 2 && !HasEmptySegment(target))) {
    return std::string(target);
  }
  folder.pop_back();  // the page's own name

  // The query and anchor are kept as they are; only the path is made relative.
  const size_t pathEnd = PageFileOf(target).size();
  const std::string_view path = target.substr(0, pathEnd);
  // A colon before the first separator begins a scheme ("http:", "mailto:").
  const bool scheme = path.find(':') < FindSeparator(path);
  std::vector<std::string_view> segments;
  if (path.empty() || scheme || !SplitInsidePath(path, segments)) return std::string(target);

  // Climb out of the folders the page and the target do not share, then down to the target.
  const size_t targetFolders = segments.empty() ? 0 : segments.size() - 1;
  size_t shared = 0;
  while (shared < folder.size() && shared < targetFolders && folder[shared] == segments[shared]) {
    ++shared;
  }
  std::string link;
  for (size_t i = shared; i < folder.size(); ++i) link += "../";
  for (size_t i = shared; i < segments.size(); ++i) {
    if (i > shared) link += '/';
    link += segments[i];
  }
  link += target.substr(pathEnd);
  return link;
}

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HasScheme(std::string_view href) {
  if (href.empty() || !IsAsciiLetter(href[0])) return false;
  size_t i = 1;
  while (i < href.size() && (IsAsciiLetter(href[i]) || (href[i] >= '0' && href[i] <= '9') ||
                             href[i] == '+' || href[i] == '-' || href[i] == '.')) {
    ++i;
  }
  return i >= 2 && i < href.size() && href[i] == ':';
}

std::string_view PageFileOf(std::string_view href) {
  return href.substr(0, std::min(FindEither(href, '?', '#'), href.size()));
}

std::string_view AnchorOf(std::string_view href) {
  const size_t hash = href.find('#');
  return hash == std::string_view::npos ? std::string_view() : href.substr(hash + 1);
}

bool PercentDecoded(std::string_view name, std::string& decoded) {
  decoded.clear();
  bool escaped = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const int high = name[i] == '%' && i + 2 < name.size() ? HexValue(name[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(name[i + 2]) : -1;
    if (low < 0) {
      decoded += name[i];
      continue;
    }
    const int byte = high * 16 + low;
    if (byte == 0) return false;
    decoded += static_cast<char>(byte);
    escaped = true;
    i += 2;
  }
  return escaped;
}
