// Searches by a fragment of text, and the edits that work on every line at once.
#include <algorithm>
#include <cstring>

#include "StrUtil.h"
#include "TxtFile.h"

bool tTxtFile::FindNext(std::string_view fragment) {
  while (current_ && current_->next) {
    current_ = current_->next;
    ++lineNo_;
    if (Contains(fragment, current_->text)) return true;
  }
  return false;
}

bool tTxtFile::FindPrev(std::string_view fragment) {
  while (current_ && current_->prev) {
    current_ = current_->prev;
    --lineNo_;
    if (Contains(fragment, current_->text)) return true;
  }
  return false;
}

int32_t tTxtFile::ReplaceIn(strrec* rec, std::string_view fragment, std::string_view replacement) {
  const std::string_view t = rec->text;
  // Most lines do not hold the fragment, and Contains tells that fastest.
  if (!Contains(fragment, t)) return 0;
  size_t at = ZeroBasedFind(fragment, t);
  int32_t count = 0;
  std::string rebuilt;
  size_t from = 0;
  while (at != std::string_view::npos) {
    rebuilt.append(t.substr(from, at - from));
    rebuilt.append(replacement);
    ++count;
    from = at + fragment.size();
    at = ZeroBasedFind(fragment, t, from);
  }
  rebuilt.append(t.substr(from));
  SetText(rec, rebuilt);
  return count;
}

int32_t tTxtFile::ReplaceAll(std::string_view fragment, std::string_view replacement) {
  if (fragment.empty() || !head_) return 0;
  int32_t count = 0;
  for (strrec* rec = head_->next; rec; rec = rec->next)
    count += ReplaceIn(rec, fragment, replacement);
  return count;
}

int32_t tTxtFile::ReplaceInLine(std::string_view fragment, std::string_view replacement) {
  if (fragment.empty() || !current_) return 0;
  return ReplaceIn(current_, fragment, replacement);
}

void tTxtFile::RemoveAll(std::string_view fragment) {
  // One walk: a line that is just the fragment goes, and the fragment goes from every other
  // line. The cursor ends on the last line.
  if (fragment.empty()) {
    GoLast();
    return;
  }
  GoTop();
  while (NextLine()) {
    if (current_->text == fragment) {
      DeleteLineBack();
    } else {
      ReplaceIn(current_, fragment, "");
    }
  }
}
