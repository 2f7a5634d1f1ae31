// UTF-8 made from code points and from UTF-16 (navstamp's texts in pages, UTF-16 pages read,
// the Windows system's names), and the test for valid UTF-8 by which both backends tell a
// UTF-8 text or name from one in the system's code page.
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
