#include "OutputFile.h"

#include <gtest/gtest.h>

#include "Errors.h"
#include "InjectedFault.h"
#include "TestUtil.h"

namespace {

// Records each block the buffer hands on, as "F<n>" for a flush and "D<n>" for a direct
// write, and the bytes in order.
class tRecordingSink : public tOutputFile {
 public:
  void Flush() override {
    if (BufUsed > 0) {
      Calls += "F" + std::to_string(BufUsed) + " ";
      Bytes.append(OutBuf, BufUsed);
    }
    BufUsed = 0;
    BufFree = kBufSize;
  }
  void WriteDirect(const char* data, size_t count) override {
    Calls += "D" + std::to_string(count) + " ";
    if (KeepBytes) Bytes.append(data, count);
  }
  std::string Calls, Bytes;
  bool KeepBytes = true;
};

}  // namespace

TEST(OutputFile, BufferBoundaries) {
  const size_t K = tOutputFile::kBufSize;
  {
    tRecordingSink s;
    std::string a(K - 1, 'a');
    s.WriteBlock(a.data(), K - 1);
    EXPECT_EQ(s.Calls, "");
    s.WriteBlock("b", 1);  // fills the buffer: flushed at once
    EXPECT_EQ(s.Calls, "F65536 ");
    EXPECT_EQ(s.BufUsed, 0);
    EXPECT_EQ(s.BufFree, K);
    s.WriteBlock("", 0);
    s.Flush();
    EXPECT_EQ(s.Calls, "F65536 ");
  }
  {
    // A line of 65,534 bytes makes a 65,536-byte block: what was buffered goes first, then
    // the block directly.
    tRecordingSink s;
    s.WriteLine("head");
    s.WriteLine(std::string(K - 2, 'x'));
    EXPECT_EQ(s.Calls, "F6 D65536 ");
    EXPECT_EQ(s.Bytes, "head\r\n" + std::string(K - 2, 'x') + "\r\n");
  }
  {
    // A block that does not fit is split: the buffer is filled, flushed, and refilled.
    tRecordingSink s;
    std::string a(40000, 'a');
    s.WriteBlock(a.data(), 40000);
    s.WriteBlock(a.data(), 40000);
    EXPECT_EQ(s.Calls, "F65536 ");
    EXPECT_EQ(s.BufUsed, 80000 - K);
    EXPECT_EQ(s.BufUsed + s.BufFree, K);
  }
  {
    tRecordingSink s;
    s.WriteLine("a\r\n");
    s.WriteLine("");
    s.Flush();
    EXPECT_EQ(s.Bytes, "a\r\n\r\n\r\n");
  }
}

TEST(OutputFile, FileIsWrittenOnlyOnCommit) {
  tScopedTempDir dir;
  const plat::tDirectory folder(dir.Path());
  std::string path = dir.Path() + "f.txt";
  WriteFileBytes(path, "old");
  const plat::tFileSpot spot = SpotOf(folder, "f.txt");
  {
    tOutputFile_File f(spot);
    f.WriteLine("one");
    f.WriteLine("two");
    EXPECT_EQ(ReadFileBytes(path), "old");
    f.Commit();
  }
  EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo\r\n");
  {
    tOutputFile_File f(spot);
    f.WriteLine(std::string(100000, 'z'));
  }  // dropped without Commit: the old bytes stay, the new file is gone
  EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo\r\n");
  EXPECT_EQ(ListNames(dir.Path()), "f.txt");
  {
    tOutputFile_File f(spot);
    f.Commit();
  }
  EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(OutputFile, FullDiskIsNeverSilent) {
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "f.txt", "old");
  plat::tInjectedFault fault(plat::tInjectedFault::Write, plat::kErrorDiskFull, 10);
  const plat::tDirectory folder(dir.Path(), plat::tNewFiles::UnnamedUntilComplete, &fault);
  tOutputFile_File f(SpotOf(folder, "f.txt"));
  f.WriteLine("short");
  EXPECT_THROW(
      {
        f.WriteLine("longer than what is left");
        f.Commit();
      },
      tFatalError);
}

// A block of more than 2^31 bytes goes to the sink whole, its size in 64 bits: never cut to
// 32 bits, which once wrote nothing of it. The sink only counts, so no such block is needed.
TEST(OutputFile, ABlockOver2GiBGoesOutWhole) {
  tRecordingSink s;
  s.KeepBytes = false;
  const char byte = 'x';
  const size_t huge = (size_t{1} << 31) + 1000;
  s.WriteBlock("ab", 2);
  s.WriteBlock(&byte, huge);
  EXPECT_EQ(s.Calls, "F2 D" + std::to_string(huge) + " ");
  const size_t over4GiB = (size_t{1} << 32) + 7;
  s.WriteBlock(&byte, over4GiB);
  EXPECT_EQ(s.Calls, "F2 D" + std::to_string(huge) + " D" + std::to_string(over4GiB) + " ");
}

TEST(OutputFile, ALineOver2GiBGoesOutWholeWithItsLineEnd) {
  tRecordingSink s;
  s.KeepBytes = false;
  const char byte = 'x';
  const size_t huge = (size_t{1} << 31) + 1000;
  s.WriteLine(std::string_view(&byte, huge));
  s.Flush();
  EXPECT_EQ(s.Calls, "D" + std::to_string(huge) + " F2 ");
}
