// The Win32 backend's own failure paths when a page is replaced: a write that fails at once
// or after part of the page, a failed close, a refused move. A read-only, hidden, system page
// has its attributes cleared for the move; when the move fails they must come back.
#include <windows.h>

#include <gtest/gtest.h>

#include "Errors.h"
#include "Platform.h"
#include "TestUtil.h"
#include "TxtFile.h"

TEST(ReplacementFileWin32, EveryFailureKeepsThePageAndItsAttributesAndSaysWhy) {
  using F = plat::tInjectedFault;
  const tSaveFault cases[] = {
      {"write fails at once", F::Write, ERROR_DISK_FULL, 0, "Cannot write file"},
      {"write fails after a part", F::Write, ERROR_DISK_FULL, 70000, "Cannot write file"},
      {"close fails", F::Close, ERROR_ACCESS_DENIED, 0, "Cannot write file"},
      {"move refused", F::Rename, ERROR_ACCESS_DENIED, 0, "Cannot replace file"},
      {"page held open elsewhere", F::Rename, ERROR_SHARING_VIOLATION, 0, "Cannot replace file"},
  };
  const DWORD kAttrs = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  tScopedTempDir dir;
  const std::string path = dir.Path() + "page.htm";
  std::string old;
  for (int i = 0; i < 50000; ++i) old += "a line\n";
  for (const tSaveFault& c : cases) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(path, old);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), kAttrs));
    const DWORD before = GetFileAttributesA(path.c_str());
    ASSERT_EQ(before & kAttrs, kAttrs);
    tTxtFile d;
    ASSERT_TRUE(d.Load(path));
    d.InsertLine("new");
    EXPECT_EQ(SaveFailure(d, c), ExpectedSaveError(c, path)) << c.Name;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), before) << c.Name;
    EXPECT_TRUE(ReadFileBytes(path) == old) << c.Name;
    EXPECT_EQ(ListNames(dir.Path()), "page.htm") << c.Name;
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}
