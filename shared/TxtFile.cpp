// The document's chain, cursor and single-line edits.
#include "TxtFile.h"

#include "Console.h"

tTxtFile::tTxtFile() {
  Clear();
}

tTxtFile::~tTxtFile() {
  Clear();
  delete Head;
}

void tTxtFile::Clear() {
  if (Head) {
    Current = Head;
    LineNo = 0;
    DeleteToEnd();  // frees every record, the head record included
  }
  Head = Tail = Current = new strrec;
  FileName = "Untitled.Txt";
  Count = 0;
  LineNo = 0;
  Modified = false;
}

std::string tTxtFile::GetLine() const {
  if (!Current) {
    const char* msg = "Error: No current line.";
    Console().MessageBox(msg);
    WriteMsg(msg);
    return std::string();
  }
  return Current->text;
}

const std::string& tTxtFile::LineRef() const {
  static const std::string empty;
  return Current ? Current->text : empty;
}

void tTxtFile::SetLine(std::string_view text) {
  if (!Current) return;
  Current->text.assign(text);
  Modified = true;
}

void tTxtFile::GoTop() {
  if (!Head) return;
  Current = Head;
  LineNo = 0;
}

void tTxtFile::GoLast() {
  Current = Tail;
  LineNo = Count;
}

bool tTxtFile::NextLine() {
  if (!Current || !Current->next) return false;
  Current = Current->next;
  ++LineNo;
  return true;
}

bool tTxtFile::PrevLine() {
  if (LineNo <= 0 || !Current || !Current->prev) return false;
  Current = Current->prev;
  --LineNo;
  return true;
}

bool tTxtFile::SkipForward(int32_t n) {
  if (!Current) return false;
  for (int32_t made = 0; made != n; ++made) {
    if (!Current->next) return false;
    Current = Current->next;
    ++LineNo;
  }
  return true;
}

bool tTxtFile::SkipBack(int32_t n) {
  if (!Current) return false;
  int32_t made = 0;
  bool result;
  for (;;) {
    if (Current == Head) {
      result = false;
      break;
    }
    if (made >= n) {
      result = true;
      break;
    }
    Current = Current->prev;
    ++made;
  }
  LineNo -= made;
  return result;
}

bool tTxtFile::BackTwo() {
  if (LineNo <= 0 || !Current) return false;
  if (LineNo == 1) {
    Current = Head;
    LineNo = 0;
  } else {
    Current = Current->prev->prev;
    LineNo -= 2;
  }
  return true;
}

void tTxtFile::SetMark() {
  SavedLine = Current;
  SavedLineNo = LineNo;
}

void tTxtFile::GoToMark() {
  Current = SavedLine;
  LineNo = SavedLineNo;
}

void tTxtFile::InsertLine(std::string_view text) {
  if (!Current) return;
  strrec* rec = new strrec;
  rec->text.assign(text);
  rec->prev = Current;
  rec->next = Current->next;
  if (Current->next)
    Current->next->prev = rec;
  else
    Tail = rec;
  Current->next = rec;
  Current = rec;
  ++Count;
  ++LineNo;
}

// Takes a line out of the chain and frees it; the caller moves the cursor.
void tTxtFile::Unlink(strrec* rec) {
  rec->prev->next = rec->next;
  if (rec->next)
    rec->next->prev = rec->prev;
  else
    Tail = rec->prev;
  delete rec;
  --Count;
}

void tTxtFile::DeleteLine() {
  if (!Current) return;
  if (!Current->prev) {  // the head record is never deleted: step onto line 1
    Current = Current->next;
    ++LineNo;
    return;
  }
  strrec* rec = Current;
  if (rec->next) {
    Current = rec->next;
  } else {
    Current = rec->prev;
    --LineNo;
  }
  Unlink(rec);
}

void tTxtFile::DeleteLineBack() {
  if (!Current) return;
  if (!Current->prev) {
    Current = Current->next;
    ++LineNo;
    return;
  }
  strrec* rec = Current;
  Current = rec->prev;
  --LineNo;
  Unlink(rec);
}

void tTxtFile::DeleteLines(int32_t n) {
  int32_t deleted = 0;
  for (;;) {
    if (!Current) return;
    if (Current == Head) {
      Current = Current->next;
      ++LineNo;
      continue;
    }
    if (deleted >= n) return;
    strrec* rec = Current;
    ++deleted;
    if (rec->next) {
      Current = rec->next;
      Unlink(rec);
    } else {
      Current = rec->prev;
      --LineNo;
      Unlink(rec);
      return;
    }
  }
}

void tTxtFile::DeleteToEnd() {
  while (Current) {
    strrec* rec = Current;
    --Count;
    if (!rec->prev && !rec->next) {  // the only record
      delete rec;
      Head = Tail = Current = nullptr;
      Count = 0;
      return;
    }
    if (!rec->prev) {  // the head record, with lines after it
      Current = rec->next;
      Current->prev = nullptr;
      Head = Current;
      delete rec;
      continue;
    }
    if (!rec->next) {  // the last line: an empty line takes its place
      strrec* before = rec->prev;
      delete rec;
      strrec* empty = new strrec;
      empty->prev = before;
      before->next = empty;
      Tail = Current = empty;
      ++Count;
      return;
    }
    rec->prev->next = rec->next;
    rec->next->prev = rec->prev;
    Current = rec->next;
    delete rec;
  }
}

void tTxtFile::InsertDocument(tTxtFile& other) {
  other.GoTop();
  while (other.NextLine()) InsertLine(other.LineRef());
}
