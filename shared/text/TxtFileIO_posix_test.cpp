// POSIX-only file cases: a real full disk (a file-size limit makes the write fail as a full
// disk does) and a symbolic link. A FIFO is in PlatformContract_test.cpp.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Errors.h"
#include "TestUtil.h"
#include "TxtFile.h"

TEST(TxtFileSavePosix, FileSizeLimitLeavesPageUntouched) {
  tScopedTempDir dir;
  std::string path = dir.Path() + "page.htm";
  std::string old;
  for (int i = 0; i < 50000; ++i) old += "a line of the page\n";  // 950 KB, saved larger
  WriteFileBytes(path, old);
  const plat::tDirectory folder(dir.Path());
  tTxtFile d;
  ASSERT_EQ(d.LoadBeneath(folder, "page.htm"), plat::tOpenResult::Opened);

  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 300000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool threw = false;
  std::string message;
  try {
    d.Save();
  } catch (const tFatalError& e) {
    threw = true;
    message = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(threw);
  EXPECT_NE(message.find("page.htm"), std::string::npos) << message;
  EXPECT_TRUE(ReadFileBytes(path) == old);
  EXPECT_EQ(ListNames(dir.Path()), "page.htm");
}

// Saving a page that is a symbolic link within the folder edits the file it points to and
// keeps the link.
TEST(TxtFileSavePosix, SymbolicLinkIsFollowed) {
  tScopedTempDir dir;
  mkdir((dir.Path() + "real").c_str(), 0755);
  WriteFileBytes(dir.Path() + "real/page.htm", "old\n");
  ASSERT_EQ(symlink("real/page.htm", (dir.Path() + "link.htm").c_str()), 0);
  const plat::tDirectory folder(dir.Path());
  tTxtFile d;
  ASSERT_EQ(d.LoadBeneath(folder, "link.htm"), plat::tOpenResult::Opened);
  d.InsertLine("new");
  d.Save();
  struct stat st;
  ASSERT_EQ(lstat((dir.Path() + "link.htm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFileBytes(dir.Path() + "real/page.htm"), "old\r\nnew\r\n");
  EXPECT_EQ(ListNames(dir.Path() + "real"), "page.htm");
}
