// POSIX-only pages: a socket, which has a name in the directory yet cannot be opened for
// reading (for root too), and symbolic links that lead out of the help directory.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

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
  WriteFileBytes(help + "in.htm", "<body>\n");
  ASSERT_EQ(symlink("in.htm", (help + "alias.htm").c_str()), 0);

  tFakeConsole console;
  for (const char* href : {"x.htm", "sub/x.htm", "alias.htm"})
    StampPage(help, href, {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
  EXPECT_EQ(console.Out,
            "x.htm is outside the help directory.\n"
            "sub/x.htm is outside the help directory.\n");
  EXPECT_EQ(ReadFileBytes(root.Path() + "outside/x.htm"), "<body>\n");
  // A link that stays inside is followed: the page it names is stamped, the link stays.
  EXPECT_NE(ReadFileBytes(help + "in.htm").find("n.htm"), std::string::npos);
  struct stat st;
  ASSERT_EQ(lstat((help + "alias.htm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}
