#include "WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "Errors.h"
#include "FileLines.h"
#include "TestUtil.h"

namespace {

// Memory for ReadWholeFile that counts how often it was asked for: once per read.
struct tCountedRoom {
  std::string Buffer;
  int Calls = 0;
  tReadRoom Room() {
    return [this](size_t have, size_t want) {
      ++Calls;
      if (Buffer.size() < have + want) Buffer.resize(have + want);
      return Buffer.data();
    };
  }
};

// The message of the error that `read` throws; empty when it throws none.
template <class Read>
std::string ErrorOf(Read&& read) {
  try {
    read();
  } catch (const tFatalError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// A file as big as it was when it was opened takes one read, whatever its size.
TEST(ReadWholeFile, AFileComesWholeInOneRead) {
  tScopedTempDir dir;
  for (const std::string& bytes : {std::string(), std::string("x"), std::string(300000, 'b')}) {
    WriteFileBytes(dir.Path() + "f", bytes);
    plat::tInputFile in;
    ASSERT_TRUE(in.Open(dir.Path() + "f"));
    tCountedRoom room;
    const auto read = ReadWholeFile(in, "f", kMaxPageBytes, room.Room());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == bytes) << bytes.size();
    EXPECT_EQ(room.Calls, 1) << bytes.size();
  }
}

// A file that grew between its open and its read is read to its end, unless it grew past
// the limit: then it is too large, as one that big at the open is.
TEST(ReadWholeFile, AFileGrownSinceItWasOpenedIsReadWholeOrTooLarge) {
  tScopedTempDir dir;
  const std::string path = dir.Path() + "f";
  const std::string first(1000, 'a'), more(70000, 'b');
  for (const bool overLimit : {false, true}) {
    WriteFileBytes(path, first);
    plat::tInputFile in;
    ASSERT_TRUE(in.Open(path));
    std::ofstream(path, std::ios::binary | std::ios::app) << more;
    const uint64_t limit = overLimit ? first.size() + more.size() - 1 : first.size() + more.size();
    tCountedRoom room;
    if (overLimit) {
      EXPECT_EQ(ErrorOf([&] { ReadWholeFile(in, path, limit, room.Room()); }),
                path + " is too large.");
    } else {
      const auto read = ReadWholeFile(in, path, limit, room.Room());
      ASSERT_TRUE(read.has_value());
      EXPECT_TRUE(*read == first + more);
    }
  }
}

TEST(ReadWholeFile, AFileOverTheLimitAtItsOpenIsTooLargeAndNotRead) {
  tScopedTempDir dir;
  const std::string path = dir.Path() + "f";
  WriteFileBytes(path, std::string(100, 'x'));
  plat::tInputFile in;
  ASSERT_TRUE(in.Open(path));
  const uint64_t limit = 99;
  tCountedRoom room;
  EXPECT_EQ(ErrorOf([&] { ReadWholeFile(in, path, limit, room.Room()); }), path + " is too large.");
  EXPECT_EQ(room.Calls, 0);
}

// Memory that runs out makes the file too large; any other error keeps its own message.
TEST(ReadWholeFile, OnlyMemoryRunningOutMakesAFileTooLarge) {
  tScopedTempDir dir;
  const std::string path = dir.Path() + "f";
  WriteFileBytes(path, "page");
  const struct {
    const char* name;
    tReadRoom room;
    std::string error;
  } cases[] = {
      {"bad_alloc", [](size_t, size_t) -> char* { throw std::bad_alloc(); },
       path + " is too large."},
      {"length_error", [](size_t, size_t) -> char* { throw std::length_error("long"); },
       path + " is too large."},
      {"fatal error", [](size_t, size_t) -> char* { throw tFatalError("Cannot read."); },
       "Cannot read."},
  };
  for (const auto& c : cases) {
    plat::tInputFile in;
    ASSERT_TRUE(in.Open(path));
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(in, path, kMaxPageBytes, c.room); }), c.error) << c.name;
  }
}
