// Small byte-string helpers: prefix/suffix tests, tails, trimming, ASCII case folding and
// numbers grouped by thousands.
// OneBasedPos and TailFrom count positions from 1, with 0 for "not found"; ZeroBasedFind
// gives offsets from 0, with npos for "not found".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when `text` begins with `prefix` (exact, case-sensitive).
bool BeginsWith(std::string_view prefix, std::string_view text);
// True when `text` ends with `suffix` (exact, case-sensitive).
bool EndsWith(std::string_view suffix, std::string_view text);
// The part of `text` from 1-based `pos` to its end; empty past the end. A position below 1
// is taken as 1.
std::string TailFrom(std::string_view text, int pos);

// 1-based position of the first occurrence of `fragment` in `text`, 0 when absent or when
// `fragment` is empty.
int OneBasedPos(std::string_view fragment, std::string_view text);
// The offset (from 0) of the first occurrence of `fragment` in `text` at or after `from`;
// npos when there is none. An empty fragment occurs nowhere.
size_t ZeroBasedFind(std::string_view fragment, std::string_view text, size_t from = 0);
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
