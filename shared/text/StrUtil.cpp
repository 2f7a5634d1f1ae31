#include "StrUtil.h"

#include <array>
#include <cstdint>
#include <cstring>

// How often a byte turns up in a page: letters and blanks in every word, markup bytes in
// every tag, and the rest (digits, capitals, other signs) seldom. A table, since the
// searches ask at every line.
static constexpr std::array<unsigned char, 256> kCommonness = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = 2;
  table[' '] = 2;
  for (unsigned char c : {'<', '>', '/', '"', '='}) table[c] = 1;
  return table;
}();

static int Commonness(char c) {
  return kCommonness[static_cast<unsigned char>(c)];
}

// The search jumps with memchr from one occurrence of the fragment's rarest byte to the
// next, so that a fragment such as " cellpadding=\"2\"" is not tried at every blank; one
// more byte of a candidate is checked before the rest.
size_t ZeroBasedFind(std::string_view fragment, std::string_view text, size_t from) {
  const size_t m = fragment.size();
  if (m == 0 || from > text.size() || m > text.size() - from) return std::string_view::npos;
  // The anchor: the fragment's last or first byte, whichever is rarer, unless a byte
  // between them is rarer still (the digit in " cellpadding=\"2\"").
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

static char LowerByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;

uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// One end of a fragment as the search compares it: a text byte matches when it equals
// `byte` after OR with `fold`, which is 0x20 for a lower-case letter whose case is ignored
// (and so matches that letter in both cases) and 0 otherwise.
struct tEnd {
  char byte;
  char fold;
  bool Matches(char c) const { return static_cast<char>(c | fold) == byte; }
};

tEnd EndOf(char c, bool ignoreCase) {
  return {c, static_cast<char>(ignoreCase && c >= 'a' && c <= 'z' ? 0x20 : 0)};
}

// True when at some position i below `count` the text's byte i matches `first`, its byte
// i + span - 1 matches `last`, and whole(i) says the fragment is there. Eight positions are
// tested at once for both ends: a byte of `miss` is zero exactly where both ends match. The
// last eight positions overlap the ones before, so no position is tested one by one unless
// the text is shorter than that.
template <class Whole>
bool AnyPosition(const char* text, size_t count, size_t span, tEnd first, tEnd last, Whole whole) {
  auto at = [&](size_t i) {
    return first.Matches(text[i]) && last.Matches(text[i + span - 1]) && whole(i);
  };
  if (count < 8) {
    for (size_t i = 0; i < count; ++i)
      if (at(i)) return true;
    return false;
  }
  const uint64_t f = kOnes * static_cast<unsigned char>(first.byte);
  const uint64_t ff = kOnes * static_cast<unsigned char>(first.fold);
  const uint64_t l = kOnes * static_cast<unsigned char>(last.byte);
  const uint64_t lf = kOnes * static_cast<unsigned char>(last.fold);
  for (size_t i = 0;; i += 8) {
    if (i + 8 > count) i = count - 8;
    const uint64_t miss = ((Load8(text + i) | ff) ^ f) | ((Load8(text + i + span - 1) | lf) ^ l);
    if ((miss - kOnes) & ~miss & kHighs) {  // some byte of `miss` is zero
      for (size_t k = i; k < i + 8; ++k)
        if (at(k)) return true;
    }
    if (i + 8 == count) return false;
  }
}

}  // namespace

// Lines are short and full of the bytes that most fragments begin and end with ('<', '"',
// letters, blanks), so such a fragment is looked for at eight positions at once. A fragment
// that begins or ends with a seldom byte ('*', a digit) is found faster by ZeroBasedFind's jumps
// from one occurrence of that byte to the next.
bool Contains(std::string_view fragment, std::string_view text) {
  const size_t m = fragment.size();
  if (m == 0 || m > text.size()) return false;
  if (Commonness(fragment[0]) == 0 || Commonness(fragment[m - 1]) == 0)
    return ZeroBasedFind(fragment, text) != std::string_view::npos;
  return AnyPosition(
      text.data(), text.size() - m + 1, m, EndOf(fragment[0], false), EndOf(fragment[m - 1], false),
      [&](size_t i) { return std::memcmp(text.data() + i, fragment.data(), m) == 0; });
}

// The text's bytes are folded as they are compared, without a lower-cased copy.
bool ContainsNoCase(std::string_view lowered, std::string_view text) {
  const size_t m = lowered.size();
  if (m == 0 || m > text.size() + 1) return false;
  auto whole = [&](size_t i) {
    size_t k = 0;
    while (k < m && (i + k < text.size() ? LowerByte(text[i + k]) : ' ') == lowered[k]) ++k;
    return k == m;
  };
  // Positions within the text, then the one that ends with the appended blank.
  if (m <= text.size() && AnyPosition(text.data(), text.size() - m + 1, m, EndOf(lowered[0], true),
                                      EndOf(lowered[m - 1], true), whole))
    return true;
  return lowered[m - 1] == ' ' && whole(text.size() + 1 - m);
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

std::string GroupedNumber(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
