// POSIX-only pages: a socket, which has a name in the directory yet cannot be opened for
// reading (for root too), and symbolic links that lead out of the help directory.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "InjectedFault.h"
#include "StampDirectory.h"
#include "Stamper.h"
#include "TestUtil.h"

TEST(StampPagePosix, APageThatCannotBeReadIsReportedAndLeftAlone) {
  tScopedTempDir dir;
  const std::string path = dir.Path() + "p.htm";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) GTEST_SKIP() << "path too long for a socket";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  tFakeConsole console;
  StampPage(dir.Path(), "p.htm", {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
  close(fd);
  EXPECT_EQ(console.Out, path + " cannot be read.\n");
  EXPECT_EQ(ListNames(dir.Path()), "p.htm");
}

TEST(StampPagePosix, SymbolicLinksOutOfTheHelpDirectoryAreNotFollowed) {
  tScopedTempDir root;
  const std::string help = root.Path() + "help/";
  mkdir(help.c_str(), 0755);
  mkdir((root.Path() + "outside").c_str(), 0755);
  WriteFileBytes(root.Path() + "outside/x.htm", "<body>\n");
  ASSERT_EQ(symlink("../outside/x.htm", (help + "x.htm").c_str()), 0);
  ASSERT_EQ(symlink("../outside", (help + "sub").c_str()), 0);
  ASSERT_EQ(symlink("../outside/none.htm", (help + "gone.htm").c_str()), 0);
  mkdir((help + "real").c_str(), 0755);
  WriteFileBytes(help + "real/in.htm", "<body>\n");
  ASSERT_EQ(symlink("real/in.htm", (help + "alias.htm").c_str()), 0);
  ASSERT_EQ(symlink("../help/real", (help + "docs").c_str()), 0);  // out and back in

  tFakeConsole console;
  for (const char* href : {"x.htm", "sub/x.htm", "gone.htm", "alias.htm", "docs/in.htm"})
    StampPage(help, href, {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
  EXPECT_EQ(console.Out,
            "x.htm is outside the help directory.\n"
            "sub/x.htm is outside the help directory.\n" +
                help + "gone.htm does not exist.\n" +
                "docs/in.htm is outside the help directory.\n");
  EXPECT_EQ(ReadFileBytes(root.Path() + "outside/x.htm"), "<body>\n");
  // A link that stays inside is followed: the page it names is stamped, in its folder, and
  // the link stays.
  EXPECT_NE(ReadFileBytes(help + "real/in.htm").find("n.htm"), std::string::npos);
  EXPECT_EQ(ListNames(help + "real"), "in.htm");
  struct stat st;
  ASSERT_EQ(lstat((help + "alias.htm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The page is swapped for a link to a file outside after it was opened and before it is
// saved: the save replaces the link, never the file it points to.
TEST(StampPagePosix, ALinkSwappedInBeforeTheSaveIsNotFollowed) {
  tScopedTempDir root;
  const std::string help = root.Path() + "help/";
  mkdir(help.c_str(), 0755);
  WriteFileBytes(root.Path() + "outside.htm", "<body>\n");
  WriteFileBytes(help + "p.htm", "<body>\n");
  plat::tInjectedFault swap([&] {
    unlink((help + "p.htm").c_str());
    symlink("../outside.htm", (help + "p.htm").c_str());
  });
  tFakeConsole console;
  StampPage(help, "p.htm", {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(ReadFileBytes(root.Path() + "outside.htm"), "<body>\n");
  struct stat st;
  ASSERT_EQ(lstat((help + "p.htm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(ReadFileBytes(help + "p.htm").find("n.htm"), std::string::npos);
  EXPECT_EQ(ListNames(help), "p.htm");
}

// A -restamp run on a current page leaves its file as it is: the same inode, not a copy.
TEST(StampPagePosix, RestampKeepsTheInodeOfACurrentPage) {
  tScopedTempDir dir;
  tFakeConsole console;
  const std::string path = dir.Path() + "p.htm";
  const navtextrec english = {"Next Topic", "Previous Topic"};
  WriteFileBytes(path, "<body>\r\n");
  StampPage(dir.Path(), "p.htm", {"n.htm", "N"}, {}, english);
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  stampoptionrec restamp;
  restamp.Restamp = true;
  tProblems problems;
  tStampRun run(dir.Path(), restamp, problems);
  StampPage(dir.Path(), "p.htm", {"n.htm", "N"}, {}, english, run);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(console.Out, "");
}
