// Loading a document from a file and saving it back with CR LF line ends.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "Errors.h"
#include "FileLines.h"
#include "OutputFile.h"
#include "Platform.h"
#include "TxtFile.h"
#include "WholeFile.h"

bool tTxtFile::Load(const std::string& fileName, uint64_t maxBytes) {
  Clear();
  FileName = fileName;
  plat::tInputFile in;
  return in.Open(fileName) && ReadLines(in, maxBytes);
}

plat::tOpenResult tTxtFile::LoadBeneath(const plat::tDirectory& dir, const std::string& relPath,
                                        uint64_t maxBytes) {
  Clear();
  FileName = dir.Path() + relPath;
  plat::tInputFile in;
  plat::tFileSpot spot;
  const plat::tOpenResult opened = in.OpenBeneath(dir, relPath, spot);
  if (opened != plat::tOpenResult::Opened) return opened;
  if (!ReadLines(in, maxBytes)) return plat::tOpenResult::Unreadable;
  Spot = std::move(spot);
  return opened;
}

bool tTxtFile::ReadLines(plat::tInputFile& in, uint64_t maxBytes) {
  // A file bigger than a page may be, or than the memory holds, is never taken in part: the
  // document is emptied (its name kept) and the error ends the run.
  try {
    return TooLargeIfOutOfMemory(FileName, [&] { return ReadAllLines(in, maxBytes); });
  } catch (const tFatalError&) {
    const std::string name = FileName;
    Clear();
    FileName = name;
    throw;
  }
}

bool tTxtFile::ReadAllLines(plat::tInputFile& in, uint64_t maxBytes) {
  // The whole file is read straight into the text store, and each line's bytes are then
  // moved down over the line ends before it, so the store holds the texts one after the
  // other without their line ends.
  char* bytes = nullptr;
  const std::optional<std::string_view> read =
      ReadWholeFile(in, FileName, maxBytes, [&](size_t have, size_t want) {
        if (have > 0) KeepRead(bytes + have);  // the bytes read so far are taken
        char* const room = ReadSpace(bytes, have, want);
        if (have == 0) bytes = room;
        return bytes;
      });
  in.Close();
  // After a failed read the bytes in hand may be cut short: none of them become lines, and
  // their room goes back to the store.
  if (!read) {
    KeepRead(bytes);
    return false;
  }
  KeepRead(bytes + read->size());
  Form = TextFormOf(*read);
  if (IsUtf16(Form)) {
    // The lines are the text in UTF-8, which may take more room than the file: the bytes
    // read go back to the store, and each line is copied in.
    std::string text;
    DecodeUtf16(*read, Form, text);
    KeepRead(bytes);
    ForEachFileLine(text, [&](std::string_view line) {
      if (count_ == INT32_MAX) throw TooLarge(FileName);
      InsertLine(line);
    });
    return true;
  }
  char* to = bytes;
  ForEachFileLine(*read, [&](std::string_view line) {
    // Lines are counted in 32 bits.
    if (count_ == INT32_MAX) throw TooLarge(FileName);
    if (to != line.data()) std::memmove(to, line.data(), line.size());
    InsertStored(to, line.size());
    to += line.size();
  });
  KeepRead(to);  // the line ends' room goes back to the store
  return true;
}

void tTxtFile::Save() {
  // Only a document loaded beneath a directory knows where its file is for sure.
  if (!Spot.Dir)
    throw tFatalError("Cannot write file \"" + FileName +
                      "\". It was not loaded beneath a folder.");
  if (head_) {
    SetMark();
    auto out = std::make_unique<tOutputFile_File>(Spot);
    if (IsUtf16(Form)) {
      std::string text;
      for (strrec* rec = head_->next; rec; rec = rec->next) {
        text.append(rec->text.View());
        text += "\r\n";
      }
      const std::string bytes = EncodeUtf16(text, Form);
      out->WriteBlock(bytes.data(), bytes.size());
    } else {
      for (strrec* rec = head_->next; rec; rec = rec->next) out->WriteLine(rec->text);
    }
    out->Commit();
    GoToMark();
  }
}
