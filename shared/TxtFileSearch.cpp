// Searches by a fragment of text, and the edits that work on every line at once.
#include <algorithm>

#include "StrUtil.h"
#include "TxtFile.h"

static bool Holds(const std::string& text, std::string_view fragment) {
  return !fragment.empty() && text.find(fragment) != std::string::npos;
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
  std::string line;
  while (Current && Current->next) {
    Current = Current->next;
    ++LineNo;
    // The line is tested with one blank appended, so "word " also matches at the line's end.
    line.assign(Current->text);
    for (char& c : line)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    line += ' ';
    if (Holds(line, lowered)) return true;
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
    const std::string& t = rec->text;
    size_t at = t.find(fragment);
    if (at == std::string::npos) continue;
    rebuilt.clear();
    size_t from = 0;
    while (at != std::string::npos) {
      rebuilt.append(t, from, at - from);
      rebuilt.append(replacement);
      ++count;
      from = at + fragment.size();
      at = t.find(fragment, from);
    }
    rebuilt.append(t, from, std::string::npos);
    rec->text.swap(rebuilt);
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
