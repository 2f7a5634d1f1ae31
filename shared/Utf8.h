// UTF-16 to UTF-8 conversion, used for the texts that navstamp writes into pages.
#pragma once

#include <string>
#include <string_view>

// Surrogate pairs are combined; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
