// tTxtFile: one text file in memory as a doubly linked chain of lines behind an empty head
// record, walked and edited through a single cursor (the current line).
//
// Position 0 is the head record, which is never saved; lines count from 1. Inserting or
// deleting at the cursor costs the same whatever the size of the document, and LineNo and
// Count are kept step by step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileLines.h"
#include "Platform.h"
#include "TextForm.h"

// A line's bytes. They live in the text store of the document that holds the line, so a
// line costs its record and its bytes and no allocation of its own.
struct tLineText {
  char* Bytes = nullptr;
  size_t Length = 0;

  std::string_view View() const { return {Bytes, Length}; }
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(Bytes, Length); }
  friend bool operator==(const tLineText& a, std::string_view b) { return a.View() == b; }
};
std::ostream& operator<<(std::ostream& out, const tLineText& text);

// One line of a document and its place in the chain. Only the document changes it; others
// read a line's text and walk to its neighbours.
class strrec {
 public:
  std::string_view Text() const { return text.View(); }
  const strrec* Next() const { return next; }
  const strrec* Prev() const { return prev; }

 private:
  friend class tTxtFile;
  tLineText text;
  strrec* next = nullptr;
  strrec* prev = nullptr;
};

// Lines taken out of a document's chain by CutLines, still owned by that document's store,
// until PasteLines puts them back into the same document. Opaque to others.
struct tLineRun {
  strrec* First = nullptr;
  strrec* Last = nullptr;
  int32_t Count = 0;
};

// One block of a document's store: from the heap while it is small, and from the platform's
// large blocks once the document has grown to need big ones (see TxtFile.cpp).
class tStoreBlock {
 public:
  explicit tStoreBlock(size_t size);
  ~tStoreBlock();
  tStoreBlock(tStoreBlock&& other) noexcept;
  tStoreBlock(const tStoreBlock&) = delete;
  tStoreBlock& operator=(const tStoreBlock&) = delete;
  tStoreBlock& operator=(tStoreBlock&&) = delete;
  char* Bytes() const { return bytes_; }

 private:
  char* bytes_;
  size_t size_;
};

class tTxtFile {
 public:
  tTxtFile();
  virtual ~tTxtFile();
  tTxtFile(const tTxtFile&) = delete;
  tTxtFile& operator=(const tTxtFile&) = delete;

  // Empties the document: a new head record, FileName "Untitled.Txt".
  void Clear();

  // The current line's text; at position 0 the head record's. Empty without a current line
  // (HasCurrent tells), which no caller in the programs reaches.
  std::string GetLine() const;
  // The current line's text without a copy; empty without a current line. Valid until the
  // document is next changed.
  std::string_view LineRef() const { return current_ ? current_->text.View() : std::string_view(); }
  void SetLine(std::string_view text);

  void GoTop();
  void GoLast();
  bool NextLine();
  bool PrevLine();
  bool SkipForward(int32_t n);
  bool SkipBack(int32_t n);
  bool BackTwo();
  void SetMark();
  void GoToMark();

  void InsertLine(std::string_view text);
  void DeleteLine();
  void DeleteLineBack();
  void DeleteLines(int32_t n);
  void DeleteToEnd();
  // Breaks the current line after its first `at` bytes: the rest becomes a new line after
  // it, which becomes current. The bytes are not copied.
  void SplitLine(size_t at);
  // Takes the current line and the n - 1 lines after it out of the chain (there must be that
  // many), without copying them; the line before them becomes current.
  tLineRun CutLines(int32_t n);
  // Links lines cut from this document in after the current line, in their order; the last
  // of them becomes current, as if each had been inserted with InsertLine.
  void PasteLines(const tLineRun& run);

  // Replaces the contents with the lines of the file, to be read only (Save refuses it).
  // False when the file could not be opened or a read failed. A file of more than
  // `maxBytes`, or more than the memory holds, throws TooLarge.
  bool Load(const std::string& fileName, uint64_t maxBytes = kMaxPageBytes);
  // The same for the file `relPath` beneath `dir` (FileName: the directory's path and
  // `relPath`), which Save then replaces where it was found. A failed read gives
  // Unreadable; anything but Opened must not be saved.
  plat::tOpenResult LoadBeneath(const plat::tDirectory& dir, const std::string& relPath,
                                uint64_t maxBytes = kMaxPageBytes);
  // Writes every line followed by CR LF over the file that LoadBeneath found, in UTF-16 when
  // the file was read so; the page keeps its old bytes unless every byte was written. Throws
  // tFatalError naming the file and the reason, also for a document that LoadBeneath did
  // not load.
  void Save();

  bool FindNext(std::string_view fragment);
  bool FindPrev(std::string_view fragment);
  int32_t ReplaceAll(std::string_view fragment, std::string_view replacement);
  // ReplaceAll on the current line alone.
  int32_t ReplaceInLine(std::string_view fragment, std::string_view replacement);
  void RemoveAll(std::string_view fragment);

  bool HasCurrent() const { return current_ != nullptr; }
  // The cursor's line (the head record at position 0), to tell lines apart or read on from.
  const strrec* Current() const { return current_; }
  // The first line, null when there is none: the lines in order, without the cursor.
  const strrec* FirstLine() const { return head_ ? head_->next : nullptr; }
  // The cursor's position: 0 at the head record, lines from 1.
  int32_t LineNo() const { return lineNo_; }
  // The number of lines.
  int32_t Count() const { return count_; }
  // True when every link has its counterpart, the last line is the tail, and the count and
  // the cursor's position agree with the chain: what every operation keeps.
  bool ChainIsSound() const;

  std::string FileName;
  // Where LoadBeneath found the file; no directory after Load and Clear.
  plat::tFileSpot Spot;
  // The form the file was read in (Bytes after Clear). A UTF-16 file's lines are its text
  // in UTF-8; a file that is NotText is loaded as bytes, but must not be worked on.
  tTextForm Form = tTextForm::Bytes;

 private:
  void Unlink(strrec* rec);
  int32_t ReplaceIn(strrec* rec, std::string_view fragment, std::string_view replacement);
  // Throws TooLarge for a file bigger than `maxBytes` or the memory; whatever it throws,
  // the document is emptied first (its name kept).
  bool ReadLines(plat::tInputFile& in, uint64_t maxBytes);
  bool ReadAllLines(plat::tInputFile& in, uint64_t maxBytes);

  // The store behind the lines. Records come from blocks, and those of deleted lines are
  // used again; texts are copied into chunks that are freed all at once by Clear and the
  // destructor, or gathered anew when deleted and replaced texts take more room than the
  // texts in use. See TxtFile.cpp.
  strrec* NewRec();
  void FreeRec(strrec* rec);
  void LinkAfterCurrent(strrec* rec);
  // A new line after the cursor whose text is `size` bytes already in the store.
  void InsertStored(char* bytes, size_t size);
  void SetText(strrec* rec, std::string_view text);
  void DropText(size_t size);
  char* StoreBytes(size_t size);
  void NewChunk(size_t needed);
  void CompactTexts();
  // Load reads straight into the store: ReadSpace gives room for `want` bytes right after
  // the `have` bytes at `partial` (the line read so far, the last bytes taken), moving
  // them to a new chunk when needed; KeepRead takes the bytes up to `end` from that room
  // (or, with `end` before the bytes taken, gives those past it back).
  char* ReadSpace(char*& partial, size_t have, size_t want);
  void KeepRead(char* end);
  void ReleaseStore();

  char* NewBlock(std::vector<tStoreBlock>& blocks, size_t size);

  strrec* current_ = nullptr;
  strrec* head_ = nullptr;
  strrec* tail_ = nullptr;
  strrec* mark_ = nullptr;
  int32_t lineNo_ = 0;
  int32_t markLineNo_ = 0;
  int32_t count_ = 0;

  // Records come from an arena of blocks; those of deleted lines wait in a free list,
  // linked through `next`, until they are used again.
  std::vector<tStoreBlock> recBlocks_;
  size_t recBlockSize_ = 0;
  strrec* recNext_ = nullptr;  // the newest block's records not yet handed out
  size_t recLeft_ = 0;
  strrec* freeRecs_ = nullptr;
  std::vector<tStoreBlock> chunks_;
  size_t chunkSize_ = 0;
  char* chunkNext_ = nullptr;
  size_t chunkLeft_ = 0;
  size_t textBytes_ = 0;   // bytes of the texts in use
  size_t storeBytes_ = 0;  // bytes handed out from the chunks since they were gathered
};
