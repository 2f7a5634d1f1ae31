// What both backends promise for files beneath a directory, run by both builds (the Windows
// one under Wine): a link out of the directory is refused and one inside is followed, only
// regular files are read, a file is made only where no entry is and never through a link,
// the new file of a save carries a temporary name, and a failed save leaves the old page as
// it was, says why with the page's full path, and leaves no other file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Errors.h"
#include "InjectedFault.h"
#include "Platform.h"
#include "TempName.h"
#include "TestUtil.h"
#include "TxtFile.h"

// Made by each backend's test file: a FIFO at `path`, false where a folder holds none
// (Windows keeps its named pipes apart from the file system); a symbolic link `link` to
// `target` (relative to the link's folder, "/"-separated), with an empty result, or why none
// could be made; whether `path` is a symbolic link itself.
bool MakeFifo(const std::string& path);
// With `asEntry`, the link must show as an entry of its own, also where it leads nowhere
// (under Wine a Linux link shows as what it leads to, and not at all when that is nothing).
std::string MakeLink(const std::string& target, const std::string& link, bool folder,
                     bool asEntry = false);
bool IsLink(const std::string& path);
// What only one platform keeps of a file beside its bytes. MakeReadOnly makes the file at
// `path` read-only as the platform keeps it (POSIX: mode 0440, and, for root, another owner;
// Windows: the read-only, hidden and system attributes), MakeWritable lets the test write it
// again. KeptOf tells what the platform keeps of it (POSIX: mode and owner; Windows: its
// attributes), to compare before and after a save that failed. SavedWritableAndKept tells
// whether a save left a read-only file writable with the rest kept (POSIX: mode 0640, the
// same owner; Windows: hidden and system, not read-only): empty when so, else what is amiss.
void MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);
std::string KeptOf(const std::string& path);
std::string SavedWritableAndKept(const std::string& path);
// Removes the links MakeLink made that the test's own clean-up cannot (under Wine, the Linux
// links, which Wine cannot remove once they lead nowhere).
void RemoveLinks();

namespace {

namespace fs = std::filesystem;
using R = plat::tOpenResult;
const bool kWindows = plat::kPathSep == '\\';

// Turns "/"-separated test paths into the platform's.
std::string P(std::string path) {
  std::replace(path.begin(), path.end(), '/', plat::kPathSep);
  return path;
}

// A help directory "help/" with a page "real/in.htm", beside a folder "outside/" that holds
// "x.htm".
class tBeneath : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Help + P("real"));
    fs::create_directories(Outside);
    WriteFileBytes(Help + P("real/in.htm"), "in\n");
    WriteFileBytes(Outside + "x.htm", "out\n");
  }
  void TearDown() override { RemoveLinks(); }
  tScopedTempDir root;
  const std::string Help = root.Path() + P("help/");
  const std::string Outside = root.Path() + P("outside/");
};

TEST_F(tBeneath, LinksOutAreRefusedAndLinksInsideFollowed) {
  const struct {
    const char* Name;
    const char* Link;
    const char* Target;
    bool Folder;
    const char* Open;
    R Result;
    const char* Spot;  // where the page is, links resolved
  } cases[] = {
      {"a page that leads out", "x.htm", "../outside/x.htm", false, "x.htm", R::Outside, ""},
      {"a folder that leads out", "sub", "../outside", true, "sub/x.htm", R::Outside, ""},
      {"a link out to nothing", "gone.htm", "../outside/none.htm", false, "gone.htm", R::NoFile,
       ""},
      {"a page inside", "alias.htm", "real/in.htm", false, "alias.htm", R::Opened, "real/in.htm"},
      {"a folder inside", "docs", "real", true, "docs/in.htm", R::Opened, "real/in.htm"},
  };
  for (const auto& c : cases) {
    const std::string why = MakeLink(c.Target, Help + c.Link, c.Folder);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  const plat::tDirectory dir(Help, plat::tNewFiles::NamedFromStart);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    plat::tInputFile in;
    plat::tFileSpot spot;
    ASSERT_EQ(in.OpenBeneath(dir, P(c.Open), spot), c.Result);
    if (c.Result != R::Opened) continue;
    EXPECT_EQ(spot.Path, P(c.Spot));
    in.Close();
    // The save goes where the page really is; the link stays.
    plat::tReplacementFile out(spot);
    out.Write("new\n", 4);
    out.Commit();
    EXPECT_EQ(ReadFileBytes(Help + P(c.Spot)), "new\n");
    EXPECT_TRUE(IsLink(Help + c.Link));
    WriteFileBytes(Help + P(c.Spot), "in\n");
  }
  EXPECT_EQ(ListNames(Outside), "x.htm");
  EXPECT_EQ(ReadFileBytes(Outside + "x.htm"), "out\n");
  EXPECT_EQ(ListNames(Help + "real"), "in.htm");
}

// The page's folder is swapped for a link out after the page was opened and before its
// save: the new page goes nowhere, least of all outside.
TEST_F(tBeneath, AFolderSwappedForALinkOutIsNotSavedThrough) {
  const plat::tDirectory dir(Help, plat::tNewFiles::NamedFromStart);
  plat::tInputFile in;
  plat::tFileSpot spot;
  ASSERT_EQ(in.OpenBeneath(dir, P("real/in.htm"), spot), R::Opened);
  in.Close();
  fs::rename(Help + "real", Help + "old");
  const std::string why = MakeLink("../outside", Help + "real", true);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_THROW(plat::tReplacementFile out(spot), tFatalError);
  EXPECT_EQ(ListNames(Outside), "x.htm");
  EXPECT_EQ(ListNames(Help + "old"), "in.htm");
}

// Neither open takes a folder, a device or a FIFO for a page: a folder is missing as a page,
// the others cannot be read, and a FIFO with no writer never blocks.
TEST_F(tBeneath, OnlyRegularFilesAreRead) {
  const auto folder = [](const std::string& path) { return fs::create_directory(path); };
  const auto nothing = [](const std::string&) { return kWindows; };  // the name is the device
  const struct {
    const char* Name;
    const char* Page;
    bool (*Make)(const std::string&);
    R Result;
  } cases[] = {
      {"a folder named like a page", "dir.htm", folder, R::NoFile},
      {"a FIFO", "fifo.htm", MakeFifo, R::Unreadable},
      {"a device name with an extension", "con.htm", nothing, R::Unreadable},
      {"a device name", "NUL", nothing, R::Unreadable},
  };
  const plat::tDirectory dir(Help);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Make(Help + c.Page)) continue;  // nothing of the kind on this system
    plat::tInputFile in;
    plat::tFileSpot spot;
    EXPECT_EQ(in.OpenBeneath(dir, c.Page, spot), c.Result);
    EXPECT_FALSE(in.Open(Help + c.Page));
  }
}

// The button images: made only where no entry of the name is, never through a link, and no
// temporary file stays.
TEST_F(tBeneath, AFileIsMadeOnlyWhereNoEntryIs) {
  const auto none = [](const std::string&) { return std::string(); };
  const auto file = [](const std::string& path) {
    WriteFileBytes(path, "theirs");
    return std::string();
  };
  const auto linkOut = [](const std::string& path) {
    return MakeLink("../outside/573.png", path, false, true);
  };
  const auto linkToFile = [](const std::string& path) {
    return MakeLink("../outside/x.htm", path, false, true);
  };
  const auto folderOut = [](const std::string& path) {
    return MakeLink("../outside", path, true, true);
  };
  const struct {
    const char* Name;
    std::string (*Before)(const std::string&);     // what is there first
    std::string (*Meanwhile)(const std::string&);  // what appears before the file is in place
    bool Made;
    const char* Content;
  } cases[] = {
      {"nothing there", none, none, true, "png"},
      {"a file there", file, none, false, "theirs"},
      {"a file appears meanwhile", none, file, false, "theirs"},
      {"a link out to nothing", linkOut, none, false, nullptr},
      {"a link out to a file", linkToFile, none, false, "out\n"},
      {"a link out appears meanwhile", none, linkOut, false, nullptr},
      {"a link out to a folder", folderOut, none, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string image = Help + "573.png";
    fs::remove(image);
    const std::string why = c.Before(image);
    if (!why.empty()) GTEST_SKIP() << why;
    std::string late;
    bool made = false;
    {
      plat::tInjectedFault appear([&] { late = c.Meanwhile(image); });
      const plat::tDirectory dir(Help, plat::tNewFiles::UnnamedUntilComplete, &appear);
      made = plat::CreateFileIfAbsent(dir, "573.png", "png");
    }
    if (!late.empty()) GTEST_SKIP() << late;
    EXPECT_EQ(made, c.Made);
    if (c.Content) {
      EXPECT_EQ(ReadFileBytes(image), c.Content);
    }
    EXPECT_EQ(ListNames(Help), "573.png real");
    EXPECT_EQ(ListNames(Outside), "x.htm");
    EXPECT_EQ(ReadFileBytes(Outside + "x.htm"), "out\n");
  }
}

TEST_F(tBeneath, AFolderInTheFilesPlaceIsAnError) {
  fs::create_directory(Help + "573.png");
  const plat::tDirectory dir(Help);
  try {
    plat::CreateFileIfAbsent(dir, "573.png", "png");
    ADD_FAILURE() << "no error";
  } catch (const tFatalError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(
                  "Cannot replace file \"" + plat::AbsolutePath(Help + "573.png") + "\".", 0),
              0u)
        << e.what();
  }
  EXPECT_EQ(ListNames(Help), "573.png real");
}

// While it is written, a page's new file lies beside it under a name that the clean-up of a
// killed run knows; once the page is saved, or the save given up, it is gone.
TEST_F(tBeneath, TheNewFileCarriesATemporaryName) {
  const plat::tDirectory dir(Help, plat::tNewFiles::NamedFromStart);
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "saved" : "given up");
    WriteFileBytes(Help + P("real/in.htm"), "in\n");
    plat::tInputFile in;
    plat::tFileSpot spot;
    ASSERT_EQ(in.OpenBeneath(dir, P("real/in.htm"), spot), R::Opened);
    in.Close();
    {
      plat::tReplacementFile out(spot);
      out.Write("new\n", 4);
      const std::string names = ListNames(Help + "real");
      const std::string temp = names.substr(0, names.find(' '));
      EXPECT_EQ(names, temp + " in.htm");
      EXPECT_TRUE(IsTempName(temp)) << temp;
      EXPECT_EQ(temp.rfind(".in.htm.", 0), 0u) << temp;
      if (commit) out.Commit();
    }
    EXPECT_EQ(ListNames(Help + "real"), "in.htm");
    EXPECT_EQ(ReadFileBytes(Help + P("real/in.htm")), commit ? "new\n" : "in\n");
  }
  // What a killed run left goes; a file of the user's that only looks alike stays.
  const std::string leftover = TempNameFor("in.htm", 4242);
  WriteFileBytes(Help + P("real/") + leftover, "ours");
  WriteFileBytes(Help + P("real/.in.htm.4242-0000000000000000.tmp"), "theirs");
  RemoveLeftoverTempFiles(dir, P("real/"));
  EXPECT_EQ(ListNames(Help + "real"), ".in.htm.4242-0000000000000000.tmp in.htm");
}

// A read-only page saved through the directory, in the help directory and in a folder below
// it, becomes writable and keeps the rest of what protected it.
TEST_F(tBeneath, AReadOnlyPageIsSavedWritable) {
  const plat::tDirectory dir(Help, plat::tNewFiles::NamedFromStart);
  for (const std::string folder : {"", "real/"}) {
    const std::string page = P(folder + "ro.htm");
    SCOPED_TRACE(page);
    WriteFileBytes(Help + page, "old\n");
    MakeReadOnly(Help + page);
    tTxtFile d;
    ASSERT_EQ(d.LoadBeneath(dir, page), R::Opened);
    d.InsertLine("new");
    d.Save();
    EXPECT_EQ(ReadFileBytes(Help + page), "old\r\nnew\r\n");
    EXPECT_EQ(SavedWritableAndKept(Help + page), "");
    EXPECT_EQ(ListNames(Help + folder), folder.empty() ? "real ro.htm" : "in.htm ro.htm");
  }
}

// The current directory moved to `dir` while the object lives.
class tScopedCurrentDir {
 public:
  explicit tScopedCurrentDir(const std::string& dir) : saved_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~tScopedCurrentDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// A save through the directory that fails at any step, with or without a name for its new
// file from the start, leaves the old read-only page as it was (its bytes, and its mode and
// owner or its attributes), in the help directory and in a folder below it, and no other
// file. The directory is named relative to the current one: the message names the page by
// its full path all the same.
TEST_F(tBeneath, AFailedSaveLeavesTheOldPageAlone) {
  using F = plat::tInjectedFault;
  const tSaveFault cases[] = {
      {"start refused", F::Start, plat::kErrorAccessDenied, 0, "Cannot create file"},
      {"write fails at once", F::Write, plat::kErrorDiskFull, 0, "Cannot write file"},
      {"write fails after a part", F::Write, plat::kErrorDiskFull, 70000, "Cannot write file"},
      {"close fails", F::Close, plat::kErrorAccessDenied, 0, "Cannot write file"},
      {"rename refused", F::Rename, plat::kErrorAccessDenied, 0, "Cannot replace file"},
  };
  std::string old;
  for (int i = 0; i < 50000; ++i) old += "a line\r\n";
  const tScopedCurrentDir cwd(root.Path());
  for (const auto newFiles :
       {plat::tNewFiles::UnnamedUntilComplete, plat::tNewFiles::NamedFromStart}) {
    for (const std::string folder : {"", "real/"}) {
      const std::string page = P(folder + "page.htm");
      for (const tSaveFault& c : cases) {
        plat::tInjectedFault fault = c.Injected();
        const plat::tDirectory dir(P("help/"), newFiles, &fault);
        SCOPED_TRACE(page + ": " + c.Name +
                     (newFiles == plat::tNewFiles::NamedFromStart ? ", named from the start" : ""));
        WriteFileBytes(Help + page, old);
        MakeReadOnly(Help + page);
        const std::string kept = KeptOf(Help + page);
        tTxtFile d;
        ASSERT_EQ(d.LoadBeneath(dir, page), R::Opened);
        d.InsertLine("new");
        EXPECT_EQ(SaveFailure(d), ExpectedSaveError(c, P("help/") + page));
        EXPECT_TRUE(ReadFileBytes(Help + page) == old);
        EXPECT_EQ(KeptOf(Help + page), kept);
        EXPECT_EQ(ListNames(Help + folder), folder.empty() ? "page.htm real" : "in.htm page.htm");
        MakeWritable(Help + page);
      }
    }
  }
}

}  // namespace
