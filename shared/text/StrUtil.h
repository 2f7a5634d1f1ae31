// Small byte-string helpers: searches, trimming, ASCII case folding and numbers grouped by
// thousands. Prefixes and suffixes are std::string_view's starts_with and ends_with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The offset (from 0) of the first occurrence of `fragment` in `text` at or after `from`;
// npos when there is none. An empty fragment occurs nowhere.
size_t ZeroBasedFind(std::string_view fragment, std::string_view text, size_t from = 0);
// The offset of the first `a` or `b` in `text` at or after `from`; npos when there is none.
// A plain loop: find_first_of calls memchr on its set once for every byte it passes.
inline size_t FindEither(std::string_view text, char a, char b, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == a || text[i] == b) return i;
  }
  return std::string_view::npos;
}
// True when `fragment` occurs in `text`; an empty fragment occurs nowhere.
bool Contains(std::string_view fragment, std::string_view text);
// True when `lowered` (a fragment in ASCII lower case) occurs in `text` lower-cased with one
// blank appended, so that "word " also matches at the end of the text.
bool ContainsNoCase(std::string_view lowered, std::string_view text);
// `text` without the characters of code 0 to 32 at both ends.
std::string Trim(std::string_view text);
// The same as a view into `text`, without a copy.
std::string_view TrimView(std::string_view text);
// ASCII-only case folding: bytes from 0x80 up are never changed.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
// `n` with a comma between groups of three digits: "1,204".
std::string GroupedNumber(long long n);
