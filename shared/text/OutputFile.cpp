#include "OutputFile.h"

#include <cstring>

#include "Errors.h"

void tOutputFile::WriteBlock(const char* data, int32_t count) {
  if (count >= kBufSize) {
    Flush();
    WriteDirect(data, count);
    return;
  }
  while (count > 0) {
    int32_t n = count < BufFree ? count : BufFree;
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
  // long for that goes through one joined copy.
  if (text.size() + 2 < static_cast<size_t>(kBufSize) &&
      text.size() + 2 <= static_cast<size_t>(BufFree)) {
    if (!text.empty()) std::memcpy(OutBuf + BufUsed, text.data(), text.size());
    OutBuf[BufUsed + text.size()] = '\r';
    OutBuf[BufUsed + text.size() + 1] = '\n';
    BufUsed += static_cast<int32_t>(text.size() + 2);
    BufFree -= static_cast<int32_t>(text.size() + 2);
    if (BufFree == 0) Flush();
    return;
  }
  std::string joined;
  joined.reserve(text.size() + 2);
  joined.append(text);
  joined += "\r\n";
  WriteBlock(joined.data(), static_cast<int32_t>(joined.size()));
}

tOutputFile_File::tOutputFile_File(const std::string& fileName)
    : OutStream(std::make_unique<plat::tReplacementFile>(fileName)) {}

tOutputFile_File::tOutputFile_File(const plat::tFileSpot& spot)
    : OutStream(std::make_unique<plat::tReplacementFile>(spot)) {}

tOutputFile_File::~tOutputFile_File() = default;

std::unique_ptr<tOutputFile_File> tOutputFile_File::Replacing(const plat::tFileSpot& spot,
                                                              const std::string& fileName) {
  auto create = [&] {
    return spot.Dir ? std::make_unique<tOutputFile_File>(spot)
                    : std::make_unique<tOutputFile_File>(fileName);
  };
  try {
    return create();
  } catch (const tFatalError&) {
    return create();
  }
}

void tOutputFile_File::Flush() {
  if (BufUsed > 0) {
    int32_t used = BufUsed;
    // The buffer is empty afterwards whatever happens, as callers expect.
    BufUsed = 0;
    BufFree = kBufSize;
    OutStream->Write(OutBuf, static_cast<size_t>(used));
  }
}

void tOutputFile_File::WriteDirect(const char* data, int32_t count) {
  OutStream->Write(data, static_cast<size_t>(count));
}

void tOutputFile_File::Commit() {
  Flush();
  OutStream->Commit();
}
