#include "StrUtil.h"

bool BeginsWith(std::string_view prefix, std::string_view text) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view suffix, std::string_view text) {
  if (text.size() < suffix.size()) return false;
  return text.substr(text.size() - suffix.size()) == suffix;
}

std::string TailFrom(std::string_view text, int pos) {
  if (pos < 1) pos = 1;
  if (static_cast<size_t>(pos) > text.size()) return std::string();
  return std::string(text.substr(pos - 1));
}

int Pos(std::string_view fragment, std::string_view text) {
  if (fragment.empty()) return 0;
  size_t at = text.find(fragment);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

static bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
