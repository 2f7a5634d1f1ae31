// The language table: per language code, the alternative-text prefixes of the two browse
// buttons, as UTF-16 texts.
#pragma once

#include <span>
#include <string_view>

struct tLanguage {
  std::string_view Code;
  std::u16string_view NextTopicText;
  std::u16string_view PrevTopicText;
};

// The row whose code equals `code` exactly (callers upper-case it first); nullptr when no
// row matches.
const tLanguage* FindLanguage(std::string_view code);

// Every row, in the order they are tried.
std::span<const tLanguage> AllLanguages();
