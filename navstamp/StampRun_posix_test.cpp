// POSIX-only pages: a socket, which has a name in the directory yet cannot be opened for
// reading (for root too), and symbolic links that lead out of the help directory.
#ifdef __linux__
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ButtonFiles.h"
#include "Errors.h"
#include "InjectedFault.h"
#include "StampAlone.h"
#include "StampDirectory.h"
#include "StampRun.h"
#include "TempName.h"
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

  tTestContext ctx(console);
  StampPageAlone(ctx, dir.Path(), "p.htm", {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
  close(fd);
  EXPECT_EQ(console.Out, path + " cannot be read.\n");
  EXPECT_EQ(ListNames(dir.Path()), "p.htm");
}

// What stands at an image's name decides what a run does there, and a check reports exactly
// that: nothing for a file or a link (one that leads nowhere too), a problem for a folder,
// which would end the run.
TEST(ButtonImagesPosix, TheCheckReportsWhatTheRunWouldDo) {
  struct tImageCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* runError;  // empty: the run leaves the entry alone
    const char* checkReport;
  };
  const tImageCase cases[] = {
      {"a file", [](const std::string& p) { WriteFileBytes(p, "mine"); }, "", ""},
      {"a link that leads nowhere",
       [](const std::string& p) { ASSERT_EQ(symlink("gone", p.c_str()), 0); }, "", ""},
      {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
       "Cannot replace file", "Cannot replace file"},
  };
  for (const tImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    c.make(dir.Path() + "573.png");
    const plat::tDirectory help(dir.Path());
    tFakeConsole console;
    tTestContext ctx(console);
    tProblems problems(ctx, false);
    ReportImagesToWrite(help, problems);
    const std::string folderText = plat::FolderInPlaceText(help, "573.png");
    std::string runError;
    try {
      WriteButtonImages(help);
    } catch (const tFatalError& e) {
      runError = e.what();
    }
    EXPECT_EQ(runError.substr(0, std::strlen(c.runError)), c.runError);
    if (*c.runError) {
      EXPECT_EQ(runError, folderText);
    }
    // The other image is absent: the check names it, and the run writes it unless it ended.
    std::string expected = dir.Path() + "574.png does not exist.\n";
    if (*c.checkReport) expected = folderText + "\n" + expected;
    EXPECT_EQ(console.Out, expected);
    EXPECT_EQ(problems.Total(), *c.checkReport ? 2 : 1);
  }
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

  tTestContext ctx(console);
  for (const char* href : {"x.htm", "sub/x.htm", "gone.htm", "alias.htm", "docs/in.htm"})
    StampPageAlone(ctx, help, href, {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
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
  tTestContext ctx(console);
  ctx.Fault = &swap;
  StampPageAlone(ctx, help, "p.htm", {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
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
  tTestContext ctx(console);
  const std::string path = dir.Path() + "p.htm";
  const tNavText english = {"Next Topic", "Previous Topic"};
  WriteFileBytes(path, "<body>\r\n");
  StampPageAlone(ctx, dir.Path(), "p.htm", {"n.htm", "N"}, {}, english);
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  tStampOptions restamp;
  restamp.Restamp = true;
  tProblems problems(ctx);
  tStampRun run(ctx, dir.Path(), restamp, problems);
  run.StampPage("p.htm", {"n.htm", "N"}, {}, english);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(console.Out, "");
}

// A page in a folder that is a link out of the help directory is refused, and the clean-up
// of leftovers does not enter that folder either.
TEST(StampDirectoryPosix, LeftoversAreNotLookedForInAFolderOutside) {
  tScopedTempDir root;
  const std::string help = root.Path() + "help/";
  mkdir(help.c_str(), 0755);
  mkdir((root.Path() + "outside").c_str(), 0755);
  const std::string leftover = TempNameFor("d.htm", 4242);
  WriteFileBytes(root.Path() + "outside/d.htm", "<body>\n");
  WriteFileBytes(root.Path() + "outside/" + leftover, "theirs");
  ASSERT_EQ(symlink("../outside", (help + "linkdir").c_str()), 0);
  WriteFileBytes(help + "a.htm", "<body>\n");
  WriteFileBytes(help + "toc.htm",
                 "<ul id=\"expand\">\n<a href=\"a.htm\">A</a>\n"
                 "<a href=\"linkdir/d.htm\">D</a>\n");
  tFakeConsole console;
  tTestContext ctx(console);
  StampDirectory(ctx, help, {"Next Topic", "Previous Topic"});
  EXPECT_EQ(console.Out, "Loading toc.htm\nlinkdir/d.htm is outside the help directory.\n");
  EXPECT_EQ(ListNames(root.Path() + "outside"), leftover + " d.htm");
  EXPECT_EQ(ReadFileBytes(root.Path() + "outside/d.htm"), "<body>\n");
}

// A new file that cannot be made (the help directory is gone by then) fails at once, and is
// not tried a second time.
TEST(StampPagePosix, AFailedStartIsTriedOnce) {
  tScopedTempDir root;
  const std::string help = root.Path() + "help/";
  mkdir(help.c_str(), 0755);
  WriteFileBytes(help + "p.htm", "<body>\n");
  int starts = 0;
  plat::tInjectedFault gone([&] {
    ++starts;
    unlink((help + "p.htm").c_str());
    rmdir(help.c_str());
  });
  tFakeConsole console;
  tTestContext ctx(console);
  ctx.Fault = &gone;
  try {
    StampPageAlone(ctx, help, "p.htm", {"n.htm", "N"}, {}, {"Next Topic", "Previous Topic"});
    ADD_FAILURE() << "no error";
  } catch (const tFatalError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + help + "p.htm\".", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(starts, 1);
}

#if defined(__linux__) && defined(SYS_openat2)
// The walk one segment at a time that stands in for openat2 where the kernel lacks it: a
// child process whose openat2 fails with ENOSYS (a seccomp filter, as an old kernel would
// answer) runs the cases of links in and out of the help directory through it.
namespace {

bool DenyOpenat2() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

void LinksInAndOut() {
  tScopedTempDir root;
  const std::string help = root.Path() + "help/";
  const std::string out = root.Path() + "outside/";
  mkdir(help.c_str(), 0755);
  mkdir(out.c_str(), 0755);
  mkdir((help + "real").c_str(), 0755);
  WriteFileBytes(out + "x.htm", "<body>\n");
  const std::string leftover = TempNameFor("x.htm", 4242);
  WriteFileBytes(out + leftover, "theirs");
  WriteFileBytes(help + "real/in.htm", "<body>\n");
  WriteFileBytes(help + "real/" + TempNameFor("in.htm", 4242), "ours");
  WriteFileBytes(help + "a.htm", "<body>\n");
  symlink("../outside/x.htm", (help + "x.htm").c_str());
  symlink("../outside", (help + "sub").c_str());
  symlink("real/in.htm", (help + "alias.htm").c_str());
  symlink("../help/real", (help + "docs").c_str());
  symlink("../outside/573.png", (help + "573.png").c_str());
  WriteFileBytes(help + "toc.htm",
                 "<ul id=\"expand\">\n<a href=\"a.htm\">A</a>\n<a href=\"x.htm\">X</a>\n"
                 "<a href=\"sub/x.htm\">S</a>\n<a href=\"real/../alias.htm\">L</a>\n"
                 "<a href=\"docs/in.htm\">D</a>\n<a href=\"real/in.htm\">R</a>\n");
  tFakeConsole console;
  tTestContext ctx(console);
  StampDirectory(ctx, help, {"Next Topic", "Previous Topic"});
  EXPECT_EQ(console.Out,
            "Loading toc.htm\nx.htm is outside the help directory.\n"
            "sub/x.htm is outside the help directory.\n"
            "docs/in.htm is outside the help directory.\n");
  EXPECT_EQ(ListNames(out), leftover + " x.htm");
  EXPECT_EQ(ReadFileBytes(out + "x.htm"), "<body>\n");
  EXPECT_EQ(ListNames(help + "real"), "in.htm");  // the leftover went, through the walk
  EXPECT_NE(ReadFileBytes(help + "real/in.htm").find("574.png"), std::string::npos);
  struct stat st;
  EXPECT_TRUE(lstat((help + "alias.htm").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_TRUE(lstat((help + "573.png").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

}  // namespace

TEST(StampDirectoryPosix, LinksInAndOutWithOpenat2) {
  LinksInAndOut();
}

TEST(StampDirectoryPosixDeathTest, LinksInAndOutWithoutOpenat2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!DenyOpenat2()) {
          std::fprintf(stderr, "no seccomp filter: %s\n", std::strerror(errno));
          std::exit(3);
        }
        open_how how{};
        how.flags = O_RDONLY;
        const bool denied =
            syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how) < 0 && errno == ENOSYS;
        if (!denied) std::exit(4);
        LinksInAndOut();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif
