#include "OutputFile.h"

#include <cstring>

#include "Errors.h"

void tOutputFile::WriteBlock(const char* data, size_t count) {
  if (count >= kBufSize) {
    Flush();
    WriteDirect(data, count);
    return;
  }
  while (count > 0) {
    const size_t n = count < BufFree ? count : BufFree;
    std::memcpy(OutBuf + BufUsed, data, n);
    BufUsed += n;
    BufFree -= n;
    data += n;
    count -= n;
    if (BufFree == 0) Flush();
  }
}

void tOutputFile::WriteLine(std::string_view text) {
  // Short lines are joined with their line end in the buffer directly; only a line too
  // long for that goes through one joined copy, and a line of more than 16 MiB through none.
  if (text.size() + 2 < kBufSize && text.size() + 2 <= BufFree) {
    if (!text.empty()) std::memcpy(OutBuf + BufUsed, text.data(), text.size());
    OutBuf[BufUsed + text.size()] = '\r';
    OutBuf[BufUsed + text.size() + 1] = '\n';
    BufUsed += text.size() + 2;
    BufFree -= text.size() + 2;
    if (BufFree == 0) Flush();
    return;
  }
  // A very long line goes out as it is, then its line end: no copy of it is made.
  constexpr size_t kMaxJoined = size_t{1} << 24;
  if (text.size() > kMaxJoined) {
    WriteBlock(text.data(), text.size());
    WriteBlock("\r\n", 2);
    return;
  }
  std::string joined;
  joined.reserve(text.size() + 2);
  joined.append(text);
  joined += "\r\n";
  WriteBlock(joined.data(), joined.size());
}

tOutputFile_File::tOutputFile_File(const plat::tFileSpot& spot)
    : OutStream(std::make_unique<plat::tReplacementFile>(spot)) {}

tOutputFile_File::~tOutputFile_File() = default;

void tOutputFile_File::Flush() {
  if (BufUsed > 0) {
    const size_t used = BufUsed;
    // The buffer is empty afterwards whatever happens, as callers expect.
    BufUsed = 0;
    BufFree = kBufSize;
    OutStream->Write(OutBuf, used);
  }
}

void tOutputFile_File::WriteDirect(const char* data, size_t count) {
  OutStream->Write(data, count);
}

void tOutputFile_File::Commit() {
  Flush();
  OutStream->Commit();
}
