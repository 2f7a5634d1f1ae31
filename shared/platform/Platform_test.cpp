/*
 * Checks the platform layer through its public calls, with expectations that hold on Windows and
 * on POSIX; the few that differ stand behind kWindows. Path tests compare texts only, while the
 * listing, reading and lock tests work on real files in a temporary directory of their own, so no
 * test depends on another's order. The lock tests let several lock objects in one process play the
 * part of separate runs, which works only because a lock belongs to its object and not to the
 * process.
 */
#include "Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "CmdLine.h"
#include "TestUtil.h"

static const bool kWindows = plat::kPathSep == '\\';

// Turns "/"-separated test paths into the platform's.
static std::string P(std::string path) {
  // On POSIX this replaces "/" by itself and changes nothing; on Windows "/a/b/" becomes "\a\b\".
  std::replace(path.begin(), path.end(), '/', plat::kPathSep);
  return path;
}

TEST(Platform, DirPart) {
  EXPECT_EQ(plat::DirPart(P("/a/b/c.htm")), P("/a/b/"));
  EXPECT_EQ(plat::DirPart(P("/a/b/")), P("/a/b/"));
  EXPECT_EQ(plat::DirPart("name.htm"), "");
  if (kWindows) {
    EXPECT_EQ(plat::DirPart("c:name.htm"), "c:");
    // Either separator counts on Windows, and the last one of any kind ends the directory part.
    EXPECT_EQ(plat::DirPart("c:\\x/y.htm"), "c:\\x/");
  }
}

TEST(Platform, WithTrailingSep) {
  EXPECT_EQ(plat::WithTrailingSep(P("/a/help")), P("/a/help/"));
  EXPECT_EQ(plat::WithTrailingSep(P("/a/help/")), P("/a/help/"));
  // Not passed through P: on Windows too a final "/" is a separator already, and no "\" may be
  // added after it.
  EXPECT_EQ(plat::WithTrailingSep("/a/help/"), "/a/help/");
  EXPECT_EQ(plat::WithTrailingSep(""), P("/"));
  if (kWindows) {
    EXPECT_EQ(plat::WithTrailingSep("c:\\help/"), "c:\\help/");
    // The drive's root, as the directory argument "c:" always meant.
    EXPECT_EQ(plat::WithTrailingSep("c:"), "c:\\");
  }
}

TEST(Platform, AbsolutePath) {
  std::string cwd = std::filesystem::current_path().string();
  // Nothing here makes these folders, so the path is resolved as text: "." goes, "sub/.." cancels
  // out, and the final separator stays, which the DirPart check below relies on.
  std::string abs = plat::AbsolutePath(P("docs/./sub/../help/"));
  EXPECT_EQ(abs, cwd + P("/docs/help/"));
  EXPECT_EQ(plat::DirPart(abs), abs);
  if (!kWindows) {
    EXPECT_EQ(plat::AbsolutePath("/a//b/../c"), "/a/c");
    // A ".." at the root has nowhere to go and stays at the root.
    EXPECT_EQ(plat::AbsolutePath("/../.."), "/");
  }
}

TEST(Platform, ListingAndExistence) {
  tScopedTempDir dir;
  for (const char* name : {"bookshelf.html", "a.htm", "b.html", "noext"})
    WriteFileBytes(dir.Path() + name, "x");
  // A folder named like a page: masks list it with the files, but FileExists must refuse it.
  std::filesystem::create_directory(dir.Path() + "sub.html");

  // Makes a listing comparable: "." and ".." go, and the names are sorted, since their order is up
  // to the file system. Each name is followed by a space, so no match at all gives "".
  auto list = [&](const std::string& mask) {
    std::vector<std::string> names = plat::ListDirectory(dir.Path() + mask);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n == "." || n == ".."; }),
                names.end());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  };
  // "*.*" means every name, as on Windows, so "noext" matches without a dot.
  EXPECT_EQ(list("*.*"), "a.htm b.html bookshelf.html noext sub.html ");
  EXPECT_EQ(list("*.html"), "b.html bookshelf.html sub.html ");
  EXPECT_EQ(list("?.htm"), "a.htm ");
  EXPECT_EQ(list("bookshelf.html"), "bookshelf.html ");
  EXPECT_EQ(list("nothing*"), "");
  EXPECT_TRUE(plat::ListDirectory(dir.Path() + P("missing/*.*")).empty());

  EXPECT_TRUE(plat::FileExists(dir.Path() + "a.htm"));
  EXPECT_FALSE(plat::FileExists(dir.Path() + "sub.html"));
  EXPECT_FALSE(plat::FileExists(dir.Path() + "missing"));
}

TEST(Platform, CommandLineSurvivesTokenizing) {
  if (kWindows) GTEST_SKIP() << "Windows passes the command line as typed";
  // Eleven arguments go in and ten tokens are expected: the empty one is lost when the line is
  // split. The one made of two quote characters is text, not an empty argument, and must survive.
  std::vector<std::string> args = {
      "/usr/bin/prog", "-path",     "My Docs, old; new", "it's", "say \"hi\"", "",
      "a'b\"c",        "tab\there", "\"quoted\"",        "\"\"", "\"'\""};
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must stay unchanged while `argv` is in
  // use.
  for (std::string& a : args) argv.push_back(a.data());
  tTokenList tokens;
  SplitParams(plat::RawCommandLine(static_cast<int>(argv.size()), argv.data()), tokens);
  tTokenList expected = {"/usr/bin/prog", "-path",     "My Docs, old; new", "it's", "say \"hi\"",
                         "a'b\"c",        "tab\there", "\"quoted\"",        "\"\"", "\"'\""};
  EXPECT_EQ(tokens, expected);
}

TEST(Platform, InputFileReadsBlocks) {
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "f", "abcdef");
  plat::tInputFile in;
  ASSERT_TRUE(in.Open(dir.Path() + "f"));
  char buf[4];
  EXPECT_EQ(in.Read(buf, 4), 4);
  // Six bytes read in blocks of four come as 4, then 2; 0 marks the end, not an error.
  EXPECT_EQ(in.Read(buf, 4), 2);
  EXPECT_EQ(in.Read(buf, 4), 0);
  EXPECT_FALSE(in.Open(dir.Path() + "missing"));
}

TEST(Platform, LargeBlockIsZeroedAndWritable) {
  const size_t size = size_t{4} << 20;
  char* block = static_cast<char*>(plat::AllocateLargeBlock(size));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 0);
  // The last byte shows that the block is usable over its full 4 MiB.
  EXPECT_EQ(block[size - 1], 0);
  block[0] = 'a';
  block[size - 1] = 'z';
  EXPECT_EQ(block[0] + block[size - 1], 'a' + 'z');
  plat::FreeLargeBlock(block, size);
  plat::FreeLargeBlock(nullptr, size);  // like delete of nullptr: nothing
}

// Output that goes to a file (or a pipe) keeps its bytes, names in UTF-8 included, on both
// platforms; only a Windows console window gets the text in UTF-16.
TEST(WriteStream, ToAFileTheBytesAreKept) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string text = "\xE8\xA1\xA8\xE7\xA4\xBA.htm does not exist.\r\n";
  EXPECT_TRUE(plat::WriteStream(file, text));
  std::rewind(file);
  char back[64] = {};
  // The buffer is larger than the 28 bytes of text, so an added byte, such as a second CR, would
  // show in the count.
  EXPECT_EQ(std::fread(back, 1, sizeof back, file), text.size());
  EXPECT_EQ(std::string(back, text.size()), text);
  std::fclose(file);
}

// Runs that write hold a directory alone, checks share it; the lock leaves nothing behind,
// and a file of the user's own that has the name of the Windows lock file stays as it is.
TEST(DirectoryLock, ExclusiveAloneSharedTogether) {
  using L = plat::tDirectoryLock;
  const struct {
    const char* name;
    L::tMode held, asked;
    L::tResult result;
  } cases[] = {
      {"exclusive beside exclusive", L::Exclusive, L::Exclusive, L::Busy},
      {"shared beside exclusive", L::Exclusive, L::Shared, L::Busy},
      {"exclusive beside shared", L::Shared, L::Exclusive, L::Busy},
      {"shared beside shared", L::Shared, L::Shared, L::Taken},
  };
  for (const bool usersOwn : {false, true}) {
    SCOPED_TRACE(usersOwn ? "with the user's own .helptools.lock" : "in an empty directory");
    tScopedTempDir dir;
    if (usersOwn) WriteFileBytes(dir.Path() + ".helptools.lock", "mine");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Declared outside the inner block so that it outlives `first`, whose destructor gives the
      // lock up; the same request must then succeed, whatever was refused before.
      L second;
      {
        L first;
        ASSERT_EQ(first.Try(dir.Path(), c.held), L::Taken);
        EXPECT_EQ(second.Try(dir.Path(), c.asked), c.result);
      }
      EXPECT_EQ(second.Try(dir.Path(), c.asked), L::Taken);
    }
    EXPECT_EQ(ListNames(dir.Path()), usersOwn ? ".helptools.lock" : "");
    if (usersOwn) {
      EXPECT_EQ(ReadFileBytes(dir.Path() + ".helptools.lock"), "mine");
    }
  }
}

TEST(DirectoryLock, AMissingDirectoryCannotBeLocked) {
  tScopedTempDir dir;
  plat::tDirectoryLock lock;
  // Unavailable, not Busy: Busy would tell a caller that waiting may help.
  EXPECT_EQ(lock.Try(dir.Path() + P("missing/"), plat::tDirectoryLock::Exclusive),
            plat::tDirectoryLock::Unavailable);
}

TEST(DirectoryLock, AWaitEndsWhenTheHolderLetsGo) {
  using L = plat::tDirectoryLock;
  tScopedTempDir dir;
  // On the heap, so that reset() can let the lock go in the middle of the test.
  auto holder = std::make_unique<L>();
  ASSERT_EQ(holder->Try(dir.Path(), L::Exclusive), L::Taken);
  L waiter;
  // This refused Try must come before Wait, which is given no directory or mode and asks again for
  // those of the last Try.
  ASSERT_EQ(waiter.Try(dir.Path(), L::Shared), L::Busy);
  std::atomic<bool> taken = false;
  // Nobody asks this flag to stop, so the wait can end well only by getting the lock.
  const plat::tStopFlag stop;
  std::thread wait([&] { taken = waiter.Wait(stop) == L::Taken; });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken);
  holder.reset();
  wait.join();
  EXPECT_TRUE(taken);
}
