// The document's chain, cursor and single-line edits.
#include "TxtFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>

#include "Console.h"
#include "Platform.h"

namespace {
// Record blocks and text chunks grow from small (a scratch document of a few lines) to
// these sizes (a page of hundreds of megabytes), so both kinds stay cheap.
constexpr size_t kFirstRecBlock = 16;
constexpr size_t kMaxRecBlock = 65536;
constexpr size_t kFirstChunk = 4096;
constexpr size_t kMaxChunk = size_t{16} << 20;
// Texts are gathered anew once the bytes of deleted and replaced texts exceed the bytes in
// use by this much.
constexpr size_t kCompactSlack = size_t{1} << 20;
// Blocks of this size and more, which only a document of some megabytes gets, come from the
// platform's large blocks: a page of hundreds of megabytes then costs few page faults, and
// a small page keeps the heap.
constexpr size_t kLargeBlock = size_t{2} << 20;

}  // namespace

tStoreBlock::tStoreBlock(size_t size) : size_(size) {
  if (size < kLargeBlock) {
    bytes_ = new char[size];
  } else {
    bytes_ = static_cast<char*>(plat::AllocateLargeBlock(size));
    if (!bytes_) throw std::bad_alloc();
  }
}

tStoreBlock::~tStoreBlock() {
  if (size_ < kLargeBlock)
    delete[] bytes_;
  else
    plat::FreeLargeBlock(bytes_, size_);
}

tStoreBlock::tStoreBlock(tStoreBlock&& other) noexcept : bytes_(other.bytes_), size_(other.size_) {
  other.bytes_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const tLineText& text) {
  return out << text.View();
}

tTxtFile::tTxtFile() {
  Clear();
}

tTxtFile::~tTxtFile() = default;  // the store owns every record and text

// --- The store ---------------------------------------------------------------------------
//
// A walk along the chain is fastest when the records lie in chain order, so a new record is
// one of the few records given back last (an edit that deletes lines usually inserts others
// close by), else the record given back longest ago, else one from the newest block, in
// address order. Records given back by a walk that deletes as it goes are thus used again
// in the order of that walk, and a document that keeps deleting and inserting stays bounded.

strrec* tTxtFile::NewRec() {
  strrec* rec;
  if (recentCount_ > 0) {
    rec = recent_[recentTop_];
    recentTop_ = (recentTop_ + kRecentRecs - 1) % kRecentRecs;
    --recentCount_;
  } else if (olderRecs_) {
    rec = olderRecs_;
    olderRecs_ = rec->next;
  } else {
    if (recLeft_ == 0) {
      recBlockSize_ =
          recBlockSize_ == 0 ? kFirstRecBlock : std::min(recBlockSize_ * 2, kMaxRecBlock);
      recNext_ = reinterpret_cast<strrec*>(NewBlock(recBlocks_, recBlockSize_ * sizeof(strrec)));
      recLeft_ = recBlockSize_;
    }
    rec = recNext_++;
    --recLeft_;
  }
  return new (rec) strrec();
}

void tTxtFile::FreeRec(strrec* rec) {
  DropText(rec->text.Length);
  recentTop_ = (recentTop_ + 1) % kRecentRecs;
  if (recentCount_ == kRecentRecs) {
    // The oldest of the recent records, in the slot taken now, joins the older ones.
    strrec* oldest = recent_[recentTop_];
    oldest->next = nullptr;
    if (olderRecs_)
      olderLast_->next = oldest;
    else
      olderRecs_ = oldest;
    olderLast_ = oldest;
  } else {
    ++recentCount_;
  }
  recent_[recentTop_] = rec;
}

void tTxtFile::DropText(size_t size) {
  textBytes_ -= size;
}

char* tTxtFile::NewBlock(std::vector<tStoreBlock>& blocks, size_t size) {
  blocks.emplace_back(size);
  return blocks.back().Bytes();
}

void tTxtFile::NewChunk(size_t needed) {
  chunkSize_ = chunkSize_ == 0 ? kFirstChunk : std::min(chunkSize_ * 2, kMaxChunk);
  if (chunkSize_ < needed) chunkSize_ = needed + needed / 2;
  chunkNext_ = NewBlock(chunks_, chunkSize_);
  chunkLeft_ = chunkSize_;
}

char* tTxtFile::StoreBytes(size_t size) {
  storeBytes_ += size;
  if (size > chunkLeft_) {
    // A long line gets a chunk of its own, and the chunk in use stays open for the rest.
    if (size >= kMaxChunk / 4) return NewBlock(chunks_, size);
    NewChunk(size);
  }
  char* bytes = chunkNext_;
  chunkNext_ += size;
  chunkLeft_ -= size;
  return bytes;
}

char* tTxtFile::ReadSpace(char*& partial, size_t have, size_t want) {
  if (want > chunkLeft_) {
    NewChunk(have + want);
    if (have > 0) std::memcpy(chunkNext_, partial, have);
    partial = chunkNext_;
    chunkNext_ += have;
    chunkLeft_ -= have;
  }
  return chunkNext_;
}

void tTxtFile::KeepRead(char* end) {
  const size_t size = static_cast<size_t>(end - chunkNext_);
  storeBytes_ += size;
  chunkNext_ = end;
  chunkLeft_ -= size;
}

void tTxtFile::SetText(strrec* rec, std::string_view text) {
  DropText(rec->text.Length);
  // A text no longer than the one it replaces takes its place; memmove, since the new
  // text may be a part of the old.
  if (text.size() <= rec->text.Length) {
    if (!text.empty()) std::memmove(rec->text.Bytes, text.data(), text.size());
    rec->text.Length = text.size();
    textBytes_ += text.size();
    return;
  }
  if (storeBytes_ > 2 * textBytes_ + kCompactSlack) {
    // The text may lie in the store that is about to be gathered anew.
    const std::string copy(text);
    rec->text = tLineText();
    CompactTexts();
    rec->text.Bytes = StoreBytes(copy.size());
    std::memcpy(rec->text.Bytes, copy.data(), copy.size());
  } else {
    rec->text.Bytes = StoreBytes(text.size());
    std::memcpy(rec->text.Bytes, text.data(), text.size());
  }
  rec->text.Length = text.size();
  textBytes_ += text.size();
}

void tTxtFile::CompactTexts() {
  // Copies every text in use into new chunks, in chain order, and frees the old ones with
  // the bytes of deleted and replaced texts in them.
  std::vector<tStoreBlock> old;
  old.swap(chunks_);
  chunkSize_ = 0;
  chunkNext_ = nullptr;
  chunkLeft_ = 0;
  storeBytes_ = 0;
  for (strrec* rec = Head; rec; rec = rec->next) {
    if (rec->text.Length == 0) continue;
    char* bytes = StoreBytes(rec->text.Length);
    std::memcpy(bytes, rec->text.Bytes, rec->text.Length);
    rec->text.Bytes = bytes;
  }
}

void tTxtFile::ReleaseStore() {
  recBlocks_.clear();
  recBlockSize_ = 0;
  recNext_ = nullptr;
  recLeft_ = 0;
  recentCount_ = 0;
  olderRecs_ = olderLast_ = nullptr;
  chunks_.clear();
  chunkSize_ = 0;
  chunkNext_ = nullptr;
  chunkLeft_ = 0;
  textBytes_ = 0;
  storeBytes_ = 0;
}

void tTxtFile::Clear() {
  // Freeing the store frees every record, the head record included, in one go.
  ReleaseStore();
  Head = Tail = Current = NewRec();
  FileName = "Untitled.Txt";
  Spot = {};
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

void tTxtFile::SetLine(std::string_view text) {
  if (!Current) return;
  SetText(Current, text);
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
  strrec* rec = NewRec();
  SetText(rec, text);
  LinkAfterCurrent(rec);
}

void tTxtFile::InsertStored(char* bytes, size_t size) {
  strrec* rec = NewRec();
  rec->text.Bytes = bytes;
  rec->text.Length = size;
  textBytes_ += size;
  LinkAfterCurrent(rec);
}

void tTxtFile::LinkAfterCurrent(strrec* rec) {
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
  FreeRec(rec);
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
      FreeRec(rec);
      Head = Tail = Current = nullptr;
      Count = 0;
      return;
    }
    if (!rec->prev) {  // the head record, with lines after it
      Current = rec->next;
      Current->prev = nullptr;
      Head = Current;
      FreeRec(rec);
      continue;
    }
    if (!rec->next) {  // the last line: an empty line takes its place
      strrec* before = rec->prev;
      FreeRec(rec);
      strrec* empty = NewRec();
      empty->prev = before;
      before->next = empty;
      Tail = Current = empty;
      ++Count;
      return;
    }
    rec->prev->next = rec->next;
    rec->next->prev = rec->prev;
    Current = rec->next;
    FreeRec(rec);
  }
}

void tTxtFile::SplitLine(size_t at) {
  // The new line takes the tail of the same bytes, so both texts stay where they are;
  // SetText writes a text no longer than its old one in place, so the two never overlap.
  tLineText& text = Current->text;
  const tLineText rest{text.Bytes + at, text.Length - at};
  text.Length = at;
  strrec* rec = NewRec();
  rec->text = rest;
  LinkAfterCurrent(rec);
  Modified = true;
}

tLineRun tTxtFile::CutLines(int32_t n) {
  tLineRun run{Current, Current, n};
  for (int32_t i = 1; i < n; ++i) run.Last = run.Last->next;
  Current = run.First->prev;
  Current->next = run.Last->next;
  if (run.Last->next)
    run.Last->next->prev = Current;
  else
    Tail = Current;
  run.First->prev = run.Last->next = nullptr;
  Count -= n;
  --LineNo;
  return run;
}

void tTxtFile::PasteLines(const tLineRun& run) {
  run.First->prev = Current;
  run.Last->next = Current->next;
  if (Current->next)
    Current->next->prev = run.Last;
  else
    Tail = run.Last;
  Current->next = run.First;
  Current = run.Last;
  Count += run.Count;
  LineNo += run.Count;
}

void tTxtFile::InsertDocument(tTxtFile& other) {
  other.GoTop();
  while (other.NextLine()) InsertLine(other.LineRef());
}
