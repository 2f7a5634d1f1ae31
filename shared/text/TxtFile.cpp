// The document's chain, cursor and single-line edits.
#include "TxtFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>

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

strrec* tTxtFile::NewRec() {
  strrec* rec = freeRecs_;
  if (rec) {
    freeRecs_ = rec->next;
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
  rec->next = freeRecs_;
  freeRecs_ = rec;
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
  const ptrdiff_t size = end - chunkNext_;
  storeBytes_ = static_cast<size_t>(static_cast<ptrdiff_t>(storeBytes_) + size);
  chunkLeft_ = static_cast<size_t>(static_cast<ptrdiff_t>(chunkLeft_) - size);
  chunkNext_ = end;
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
  for (strrec* rec = head_; rec; rec = rec->next) {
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
  freeRecs_ = nullptr;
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
  head_ = tail_ = current_ = NewRec();
  FileName = "Untitled.Txt";
  Spot = {};
  Form = tTextForm::Bytes;
  count_ = 0;
  lineNo_ = 0;
}

std::string tTxtFile::GetLine() const {
  if (!current_) return std::string();
  return current_->text;
}

void tTxtFile::SetLine(std::string_view text) {
  if (!current_) return;
  SetText(current_, text);
}

void tTxtFile::GoTop() {
  if (!head_) return;
  current_ = head_;
  lineNo_ = 0;
}

void tTxtFile::GoLast() {
  current_ = tail_;
  lineNo_ = count_;
}

bool tTxtFile::NextLine() {
  if (!current_ || !current_->next) return false;
  current_ = current_->next;
  ++lineNo_;
  return true;
}

bool tTxtFile::PrevLine() {
  if (lineNo_ <= 0 || !current_ || !current_->prev) return false;
  current_ = current_->prev;
  --lineNo_;
  return true;
}

bool tTxtFile::SkipForward(int32_t n) {
  if (!current_) return false;
  for (int32_t made = 0; made != n; ++made) {
    if (!current_->next) return false;
    current_ = current_->next;
    ++lineNo_;
  }
  return true;
}

bool tTxtFile::SkipBack(int32_t n) {
  if (!current_) return false;
  int32_t made = 0;
  bool result;
  for (;;) {
    if (current_ == head_) {
      result = false;
      break;
    }
    if (made >= n) {
      result = true;
      break;
    }
    current_ = current_->prev;
    ++made;
  }
  lineNo_ -= made;
  return result;
}

bool tTxtFile::BackTwo() {
  if (lineNo_ <= 0 || !current_) return false;
  if (lineNo_ == 1) {
    current_ = head_;
    lineNo_ = 0;
  } else {
    current_ = current_->prev->prev;
    lineNo_ -= 2;
  }
  return true;
}

void tTxtFile::SetMark() {
  mark_ = current_;
  markLineNo_ = lineNo_;
}

void tTxtFile::GoToMark() {
  current_ = mark_;
  lineNo_ = markLineNo_;
}

void tTxtFile::InsertLine(std::string_view text) {
  if (!current_) return;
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
  rec->prev = current_;
  rec->next = current_->next;
  if (current_->next)
    current_->next->prev = rec;
  else
    tail_ = rec;
  current_->next = rec;
  current_ = rec;
  ++count_;
  ++lineNo_;
}

// Takes a line out of the chain and frees it; the caller moves the cursor.
void tTxtFile::Unlink(strrec* rec) {
  rec->prev->next = rec->next;
  if (rec->next)
    rec->next->prev = rec->prev;
  else
    tail_ = rec->prev;
  FreeRec(rec);
  --count_;
}

void tTxtFile::DeleteLine() {
  if (!current_) return;
  if (!current_->prev) {  // the head record is never deleted: step onto line 1
    current_ = current_->next;
    ++lineNo_;
    return;
  }
  strrec* rec = current_;
  if (rec->next) {
    current_ = rec->next;
  } else {
    current_ = rec->prev;
    --lineNo_;
  }
  Unlink(rec);
}

void tTxtFile::DeleteLineBack() {
  if (!current_) return;
  if (!current_->prev) {
    current_ = current_->next;
    ++lineNo_;
    return;
  }
  strrec* rec = current_;
  current_ = rec->prev;
  --lineNo_;
  Unlink(rec);
}

void tTxtFile::DeleteLines(int32_t n) {
  int32_t deleted = 0;
  for (;;) {
    if (!current_) return;
    if (current_ == head_) {
      current_ = current_->next;
      ++lineNo_;
      continue;
    }
    if (deleted >= n) return;
    strrec* rec = current_;
    ++deleted;
    if (rec->next) {
      current_ = rec->next;
      Unlink(rec);
    } else {
      current_ = rec->prev;
      --lineNo_;
      Unlink(rec);
      return;
    }
  }
}

void tTxtFile::DeleteToEnd() {
  while (current_) {
    strrec* rec = current_;
    --count_;
    if (!rec->prev && !rec->next) {  // the only record
      FreeRec(rec);
      head_ = tail_ = current_ = nullptr;
      count_ = 0;
      return;
    }
    if (!rec->prev) {  // the head record, with lines after it
      current_ = rec->next;
      current_->prev = nullptr;
      head_ = current_;
      FreeRec(rec);
      continue;
    }
    if (!rec->next) {  // the last line: an empty line takes its place
      strrec* before = rec->prev;
      FreeRec(rec);
      strrec* empty = NewRec();
      empty->prev = before;
      before->next = empty;
      tail_ = current_ = empty;
      ++count_;
      return;
    }
    rec->prev->next = rec->next;
    rec->next->prev = rec->prev;
    current_ = rec->next;
    FreeRec(rec);
  }
}

void tTxtFile::SplitLine(size_t at) {
  // The new line takes the tail of the same bytes, so both texts stay where they are;
  // SetText writes a text no longer than its old one in place, so the two never overlap.
  tLineText& text = current_->text;
  const tLineText rest{text.Bytes + at, text.Length - at};
  text.Length = at;
  strrec* rec = NewRec();
  rec->text = rest;
  LinkAfterCurrent(rec);
}

tLineRun tTxtFile::CutLines(int32_t n) {
  tLineRun run{current_, current_, n};
  for (int32_t i = 1; i < n; ++i) run.Last = run.Last->next;
  current_ = run.First->prev;
  current_->next = run.Last->next;
  if (run.Last->next)
    run.Last->next->prev = current_;
  else
    tail_ = current_;
  run.First->prev = run.Last->next = nullptr;
  count_ -= n;
  --lineNo_;
  return run;
}

void tTxtFile::PasteLines(const tLineRun& run) {
  run.First->prev = current_;
  run.Last->next = current_->next;
  if (current_->next)
    current_->next->prev = run.Last;
  else
    tail_ = run.Last;
  current_->next = run.First;
  current_ = run.Last;
  count_ += run.Count;
  lineNo_ += run.Count;
}

bool tTxtFile::ChainIsSound() const {
  if (!head_) return !tail_ && !current_ && count_ == 0;
  if (head_->prev) return false;
  int32_t count = 0;
  bool currentSeen = current_ == head_ && lineNo_ == 0;
  const strrec* last = head_;
  for (const strrec* rec = head_->next; rec; rec = rec->next) {
    if (rec->prev != last) return false;
    last = rec;
    ++count;
    if (rec == current_) currentSeen = lineNo_ == count;
  }
  return tail_ == last && count_ == count && currentSeen;
}
