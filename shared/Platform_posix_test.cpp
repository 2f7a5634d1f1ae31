// The POSIX backend's own failure paths when a page is replaced: a write that fails at once
// or after part of the page, a failed close, a refused rename, each with the system's error.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "Errors.h"
#include "Platform.h"
#include "TestUtil.h"
#include "TxtFile.h"

TEST(ReplacementFilePosix, EveryFailureKeepsThePageAndItsModeAndSaysWhy) {
  using F = plat::tInjectedFault;
  const tSaveFault cases[] = {
      {"write fails at once", F::Write, ENOSPC, 0, "Cannot write file"},
      {"write fails after a part", F::Write, EIO, 70000, "Cannot write file"},
      {"close fails", F::Close, EIO, 0, "Cannot write file"},
      {"rename refused", F::Rename, EACCES, 0, "Cannot replace file"},
  };
  tScopedTempDir dir;
  const std::string path = dir.Path() + "page.htm";
  // Saved by a name relative to the current directory: the message still gives it in full.
  const std::string relative = std::filesystem::relative(path).string();
  std::string old;
  for (int i = 0; i < 50000; ++i) old += "a line\n";
  for (const tSaveFault& c : cases) {
    WriteFileBytes(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0440), 0);
    tTxtFile d;
    ASSERT_TRUE(d.Load(relative));
    d.InsertLine("new");
    EXPECT_EQ(SaveFailure(d, c), ExpectedSaveError(c, path)) << c.Name;
    EXPECT_TRUE(ReadFileBytes(path) == old) << c.Name;
    EXPECT_EQ(ListNames(dir.Path()), "page.htm") << c.Name;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0440u) << c.Name;
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  }
}
