#include "StrUtil.h"

#include <cstring>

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

// How often a byte turns up in a page: letters and blanks in every word, markup bytes in
// every tag, and the rest (digits, capitals, other signs) seldom.
static int Commonness(char c) {
  if ((c >= 'a' && c <= 'z') || c == ' ') return 2;
  if (c == '<' || c == '>' || c == '/' || c == '"' || c == '=') return 1;
  return 0;
}

// The search jumps with memchr from one occurrence of the fragment's rarest byte to the
// next, so that a fragment such as " cellpadding=\"2\"" is not tried at every blank; one
// more byte of a candidate is checked before the rest.
size_t Find(std::string_view fragment, std::string_view text, size_t from) {
  const size_t m = fragment.size();
  if (m == 0 || from > text.size() || m > text.size() - from) return std::string_view::npos;
  // The anchor: the fragment's last or first byte, whichever is rarer, unless a byte
  // between them is rarer still.
  size_t a = Commonness(fragment[m - 1]) < Commonness(fragment[0]) ? m - 1 : 0;
  for (size_t i = 1; i + 1 < m && Commonness(fragment[a]) > 0; ++i) {
    if (Commonness(fragment[i]) < Commonness(fragment[a])) a = i;
  }
  const size_t other = m - 1 - a;
  const char anchor = fragment[a];
  const char* p = text.data() + from + a;
  const char* const last = text.data() + (text.size() - m + a);  // the anchor's last place
  while (p <= last) {
    p = static_cast<const char*>(std::memchr(p, anchor, static_cast<size_t>(last - p) + 1));
    if (!p) break;
    const char* start = p - a;
    if (start[other] == fragment[other] && std::memcmp(start, fragment.data(), m) == 0) {
      return static_cast<size_t>(start - text.data());
    }
    ++p;
  }
  return std::string_view::npos;
}

bool Contains(std::string_view fragment, std::string_view text) {
  return Find(fragment, text) != std::string_view::npos;
}

static char LowerByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text's bytes are folded as they are compared, without a lower-cased copy.
bool ContainsNoCase(std::string_view lowered, std::string_view text) {
  const size_t m = lowered.size();
  const size_t n = text.size() + 1;  // with the appended blank
  if (m == 0 || m > n) return false;
  auto at = [&](size_t i) { return i < text.size() ? LowerByte(text[i]) : ' '; };
  const char first = lowered[0];
  const bool firstIsLetter = first >= 'a' && first <= 'z';
  for (size_t i = 0; i + m <= n; ++i) {
    if (!firstIsLetter && i < text.size()) {
      // Jump to the next byte that can begin a match; no other byte folds to `first`.
      const void* hit = std::memchr(text.data() + i, first, text.size() - i);
      i = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
      if (i + m > n) return false;
    }
    if (at(i) != first) continue;
    size_t k = 1;
    while (k < m && at(i + k) == lowered[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

static bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimView(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string Trim(std::string_view text) {
  return std::string(TrimView(text));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerByte(c);
  return out;
}
