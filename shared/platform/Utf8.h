// UTF-16 to UTF-8 conversion, used for the texts that navstamp writes into pages, and the
// test for valid UTF-8 by which the Windows build tells a UTF-8 name from an ANSI one.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 form of `cp` (up to U+10FFFF; a surrogate gets its three-byte form).
void AppendUtf8(std::string& out, char32_t cp);

// Surrogate pairs are combined; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// True when `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);
