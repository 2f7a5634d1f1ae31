// A page that exists but cannot be opened: a socket has a name in the directory, yet
// opening it for reading fails, for root too.
#include <sys/socket.h>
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
