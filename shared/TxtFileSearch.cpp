// Searches by a fragment of text, and the edits that work on every line at once.
#include <algorithm>
#include <cstring>

#include "StrUtil.h"
#include "TxtFile.h"

// True when `fragment` occurs in `text`. Markup fragments begin with bytes such as "<" that
// are frequent in a page, so a candidate's last byte is checked before the rest.
static bool Holds(std::string_view text, std::string_view fragment) {
  const size_t m = fragment.size();
  if (m == 0 || m > text.size()) return false;
  const char first = fragment[0];
  const char last = fragment[m - 1];
  const char* p = text.data();
  const char* const lastStart = text.data() + (text.size() - m);
  while (p <= lastStart) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(lastStart - p) + 1));
    if (!p) return false;
    if (p[m - 1] == last && std::memcmp(p + 1, fragment.data() + 1, m - 1) == 0) return true;
    ++p;
  }
  return false;
}

static char LowerByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `lowered` occurs in the ASCII-lower-cased text with one blank appended, without
// building that text: the line's bytes are folded as they are compared.
static bool HoldsNoCase(std::string_view text, std::string_view lowered) {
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

bool tTxtFile::FindNext(std::string_view fragment) {
  while (Current && Current->next) {
    Current = Current->next;
    ++LineNo;
    if (Holds(Current->text, fragment)) return true;
  }
  return false;
}

bool tTxtFile::FindNextNoCase(std::string_view fragment) {
  const std::string lowered = LowerAscii(fragment);
  while (Current && Current->next) {
    Current = Current->next;
    ++LineNo;
    // The line is tested with one blank appended, so "word " also matches at the line's end.
    if (HoldsNoCase(Current->text, lowered)) return true;
  }
  return false;
}

bool tTxtFile::FindPrev(std::string_view fragment) {
  while (Current && Current->prev) {
    Current = Current->prev;
    --LineNo;
    if (Holds(Current->text, fragment)) return true;
  }
  return false;
}

int32_t tTxtFile::ReplaceAll(std::string_view fragment, std::string_view replacement) {
  if (fragment.empty() || !Head) return 0;
  int32_t count = 0;
  std::string rebuilt;
  for (strrec* rec = Head->next; rec; rec = rec->next) {
    const std::string_view t = rec->text;
    size_t at = t.find(fragment);
    if (at == std::string_view::npos) continue;
    rebuilt.clear();
    size_t from = 0;
    while (at != std::string_view::npos) {
      rebuilt.append(t.substr(from, at - from));
      rebuilt.append(replacement);
      ++count;
      from = at + fragment.size();
      at = t.find(fragment, from);
    }
    rebuilt.append(t.substr(from));
    SetText(rec, rebuilt);
  }
  if (count != 0) Modified = true;
  return count;
}

void tTxtFile::RemoveAll(std::string_view fragment) {
  GoTop();
  while (FindNext(fragment))
    if (Current->text == fragment) DeleteLineBack();
  ReplaceAll(fragment, "");
}

void tTxtFile::SplitLines(std::string_view fragment) {
  GoTop();
  // A one-byte fragment would be found again in the kept part of every split line; there
  // is nothing to split off after it, so such a call changes nothing.
  if (fragment.size() >= 2) {
    while (FindNext(fragment)) {
      std::string t = Current->text;
      int p = Pos(fragment, t);
      SetLine(std::string_view(t).substr(0, p));
      InsertLine(TailFrom(t, p + 1));
      BackTwo();
    }
  }
  GoTop();
}
