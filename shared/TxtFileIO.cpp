// Loading a document from a file and saving it back with CR LF line ends.
#include <cstring>
#include <memory>
#include <string_view>

#include "Errors.h"
#include "OutputFile.h"
#include "Platform.h"
#include "TxtFile.h"

namespace {
constexpr long kReadBlock = 64000;
}

bool tTxtFile::Load(const std::string& fileName) {
  Clear();
  FileName = fileName;
  LoadedAsSaved = false;
  plat::tInputFile in;
  if (!in.Open(fileName)) return false;

  // The blocks are read one after the other straight into the text store, so a line's
  // text stays where it was read: its bytes up to the LF, without one CR directly before
  // the LF. A line split over two blocks, or a CR at the end of a block, needs no care.
  char* line = nullptr;  // the line in hand: its bytes so far are the last read
  size_t have = 0;
  bool ok = true;
  bool asSaved = true;
  for (;;) {
    char* block = ReadSpace(line, have, static_cast<size_t>(kReadBlock));
    if (have == 0) line = block;
    const long n = in.Read(block, kReadBlock);
    if (n < 0) ok = false;
    if (n <= 0) break;
    KeepRead(static_cast<size_t>(n));
    char* const end = block + n;
    for (char* p = block; (p = static_cast<char*>(std::memchr(p, '\n', end - p)));) {
      size_t len = static_cast<size_t>(p - line);
      if (len > 0 && line[len - 1] == '\r') {
        --len;
      } else {
        asSaved = false;
      }
      InsertStored(line, len);
      line = ++p;
    }
    have = static_cast<size_t>(end - line);
  }
  in.Close();
  // After a failed read the text in hand may be cut short: keep it out of the document.
  if (ok && have > 0) {
    asSaved = false;
    if (line[have - 1] == '\r') --have;  // a CR that ends the file
    if (have > 0) InsertStored(line, have);
  }

  if (Count > 0) {
    GoLast();
    if (Current->text == std::string_view("\x1A", 1)) {
      DeleteLine();
      asSaved = false;
    }
  }
  Modified = false;
  LoadedAsSaved = ok && asSaved;
  return ok;
}

void tTxtFile::Save() {
  if (Head) {
    SetMark();
    std::unique_ptr<tOutputFile_File> out;
    try {
      out = std::make_unique<tOutputFile_File>(FileName);
    } catch (const tFatalError&) {
      out = std::make_unique<tOutputFile_File>(FileName);  // one more attempt
    }
    for (strrec* rec = Head->next; rec; rec = rec->next) out->WriteLine(rec->text);
    out->Commit();
    GoToMark();
  }
  Modified = false;
}
