// Buffered output to a file: a 64 KiB buffer inside the object, written out in full blocks.
// tOutputFile_File writes a new file beside its target and puts it in the target's place
// only on Commit, so a failed save never leaves a half-written page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform.h"

class tOutputFile {
 public:
  static constexpr size_t kBufSize = 65536;

  virtual ~tOutputFile() = default;
  // Hands the buffered bytes to the sink and empties the buffer.
  virtual void Flush() {}
  // Hands a block straight to the sink, bypassing the buffer.
  virtual void WriteDirect(const char* data, size_t count) {
    (void)data;
    (void)count;
  }

  // Buffers `count` bytes; blocks of 64 KiB or more go straight to the sink after what was
  // buffered before. The buffer is flushed the moment it is full.
  // Sizes are 64 bits: a block of any size the program holds goes out whole.
  void WriteBlock(const char* data, size_t count);
  // `text` followed by CR LF, byte for byte.
  void WriteLine(std::string_view text);

  size_t BufUsed = 0;
  size_t BufFree = kBufSize;
  char OutBuf[kBufSize];

 protected:
  tOutputFile() = default;
};

class tOutputFile_File : public tOutputFile {
 public:
  // Starts a new file that will replace the file found beneath a directory at `spot`, where
  // it was found. Throws tFatalError ("Cannot create file ...") when it cannot be created,
  // at the first try (a leftover temporary file of the same name is no failure: the backend
  // removes it and creates the file).
  explicit tOutputFile_File(const plat::tFileSpot& spot);
  // Without Commit the new file is removed and the target keeps its old bytes.
  ~tOutputFile_File() override;

  void Flush() override;
  void WriteDirect(const char* data, size_t count) override;
  // Writes out the rest of the buffer, closes the file and puts it in the target's place.
  // Throws tFatalError naming the file and the reason.
  void Commit();

 private:
  std::unique_ptr<plat::tReplacementFile> OutStream;
};
