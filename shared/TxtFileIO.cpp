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
  return in.Open(fileName) && ReadLines(in);
}

plat::tOpenResult tTxtFile::LoadBeneath(const plat::tDirectory& dir, const std::string& relPath) {
  Clear();
  FileName = dir.Path() + relPath;
  LoadedAsSaved = false;
  plat::tInputFile in;
  plat::tFileSpot spot;
  const plat::tOpenResult opened = in.OpenBeneath(dir, relPath, spot);
  if (opened != plat::tOpenResult::Opened) return opened;
  if (!ReadLines(in)) return plat::tOpenResult::Unreadable;
  Spot = std::move(spot);
  return opened;
}

bool tTxtFile::ReadLines(plat::tInputFile& in) {
  // The blocks are read one after the other straight into the text store, and each line's
  // bytes are moved down over the line ends before it, so the store holds the texts one
  // after the other without their CR LF: the bytes up to the LF, without one CR directly
  // before the LF. A line split over two blocks, or a CR at the end of a block, needs no
  // care, since the next block is read right after the bytes of the line in hand.
  char* line = nullptr;  // the line in hand: its bytes so far end where the next read goes
  size_t have = 0;
  bool ok = true;
  bool asSaved = true;
  for (;;) {
    char* block = ReadSpace(line, have, static_cast<size_t>(kReadBlock));
    if (have == 0) line = block;
    const long n = in.Read(block, kReadBlock);
    if (n < 0) ok = false;
    if (n <= 0) break;
    char* const end = block + n;
    char* from = line;  // the line's bytes as read
    char* to = line;    // where they go
    for (char* p = block; (p = static_cast<char*>(std::memchr(p, '\n', end - p)));) {
      size_t len = static_cast<size_t>(p - from);
      if (len > 0 && from[len - 1] == '\r') {
        --len;
      } else {
        asSaved = false;
      }
      if (to != from) std::memmove(to, from, len);
      InsertStored(to, len);
      to += len;
      from = ++p;
    }
    have = static_cast<size_t>(end - from);
    if (to != from) std::memmove(to, from, have);
    line = to;
    KeepRead(line + have);
  }
  in.Close();
  // After a failed read the text in hand may be cut short: keep it out of the document.
  if (ok && have > 0) {
    asSaved = false;
    if (line[have - 1] == '\r') --have;  // a CR that ends the file
    if (have > 0) InsertStored(line, have);
  }

  if (count_ > 0) {
    GoLast();
    if (current_->text == std::string_view("\x1A", 1)) {
      DeleteLine();
      asSaved = false;
    }
  }
  LoadedAsSaved = ok && asSaved;
  return ok;
}

void tTxtFile::Save() {
  if (head_) {
    SetMark();
    std::unique_ptr<tOutputFile_File> out = tOutputFile_File::Replacing(Spot, FileName);
    for (strrec* rec = head_->next; rec; rec = rec->next) out->WriteLine(rec->text);
    out->Commit();
    GoToMark();
  }
}
