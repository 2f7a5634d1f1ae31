// tTxtFile: one text file in memory as a doubly linked chain of lines behind an empty head
// record, walked and edited through a single cursor (the current line).
//
// Position 0 is the head record, which is never saved; lines count from 1. Inserting or
// deleting at the cursor costs the same whatever the size of the document, and LineNo and
// Count are kept step by step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct strrec {
  std::string text;
  strrec* next = nullptr;
  strrec* prev = nullptr;
};

class tTxtFile {
 public:
  tTxtFile();
  virtual ~tTxtFile();
  tTxtFile(const tTxtFile&) = delete;
  tTxtFile& operator=(const tTxtFile&) = delete;

  // Empties the document: a new head record, FileName "Untitled.Txt", Modified false.
  void Clear();

  // The current line's text; at position 0 the head record's. Without a current line it
  // reports "Error: No current line." and returns an empty text.
  std::string GetLine() const;
  // The current line's text without a copy; empty without a current line.
  const std::string& LineRef() const;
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
  void InsertDocument(tTxtFile& other);

  // Replaces the contents with the lines of the file. False when the file could not be
  // opened or a read failed: the document must then not be saved back over the file.
  bool Load(const std::string& fileName);
  // Writes every line followed by CR LF to FileName; the page keeps its old bytes unless
  // every byte was written. Throws tFatalError naming the file and the reason.
  void Save();

  bool FindNext(std::string_view fragment);
  bool FindNextNoCase(std::string_view fragment);
  bool FindPrev(std::string_view fragment);
  int32_t ReplaceAll(std::string_view fragment, std::string_view replacement);
  void RemoveAll(std::string_view fragment);
  void SplitLines(std::string_view fragment);

  bool HasCurrent() const { return Current != nullptr; }

  std::string FileName;
  bool Modified = false;
  strrec* Current = nullptr;
  strrec* Head = nullptr;
  strrec* Tail = nullptr;
  strrec* SavedLine = nullptr;
  int32_t LineNo = 0;
  int32_t SavedLineNo = 0;
  int32_t Count = 0;

 private:
  void Unlink(strrec* rec);
};
