#include <gtest/gtest.h>

#include <filesystem>

#include "Errors.h"
#include "InjectedFault.h"
#include "OutputFile.h"
#include "Platform.h"
#include "TestUtil.h"
#include "TxtFile.h"

using Lines = std::vector<std::string>;

// What a file's bytes load as, and what saving that document writes.
TEST(TxtFileLoad, LinesFromBytes) {
  struct tCase {
    std::string bytes;
    Lines lines;
    std::string saved;
  } cases[] = {
      {"", {}, ""},
      {"\n", {""}, "\r\n"},
      {"text\n", {"text"}, "text\r\n"},
      {"text\r\n", {"text"}, "text\r\n"},
      {"text\r", {"text"}, "text\r\n"},
      {"text", {"text"}, "text\r\n"},
      {"text\r\n\r\n", {"text", ""}, "text\r\n\r\n"},
      {"a\n\rb\n", {"a", "\rb"}, "a\r\n\rb\r\n"},
      {"a\r\r\nb", {"a\r", "b"}, "a\r\r\nb\r\n"},
      {"a\rb", {"a\rb"}, "a\rb\r\n"},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}, std::string("a\0b\r\nc\r\n", 8)},
      {"a\n\x1a", {"a"}, "a\r\n"},
      {"a\n\x1a\n", {"a"}, "a\r\n"},
      {"a\nb\x1a", {"a", "b\x1a"}, "a\r\nb\x1a\r\n"},
      {"\x1a\na", {"\x1a", "a"}, "\x1a\r\na\r\n"},
      {"\x1a", {}, ""},
  };
  tScopedTempDir dir;
  const plat::tDirectory folder(dir.Path());
  std::string path = dir.Path() + "page.htm";
  for (const tCase& c : cases) {
    WriteFileBytes(path, c.bytes);
    tTxtFile d;
    EXPECT_EQ(d.LoadBeneath(folder, "page.htm"), plat::tOpenResult::Opened);
    EXPECT_EQ(DocLines(d), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.Count(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(d.LineNo(), d.Count());  // on the last line, or the head record
    EXPECT_EQ(d.FileName, path);
    d.Save();
    EXPECT_EQ(ReadFileBytes(path), c.saved) << testing::PrintToString(c.bytes);
  }
}

// A UTF-16 file loads as the lines of its text in UTF-8 and is saved as the UTF-8 twin is,
// CR LF line ends included, encoded in UTF-16 with the file's own mark.
TEST(TxtFileLoad, Utf16File) {
  const std::string twin = "<html>\n<body>\r\n\xE8\xA1\xA8\xE7\xA4\xBA\n";
  const Lines lines = {"<html>", "<body>", "\xE8\xA1\xA8\xE7\xA4\xBA"};
  tScopedTempDir dir;
  const plat::tDirectory folder(dir.Path());
  const std::string path = dir.Path() + "page.htm";
  for (tTextForm form : {tTextForm::Utf16Le, tTextForm::Utf16Be}) {
    WriteFileBytes(path, EncodeUtf16(twin, form));
    tTxtFile d;
    EXPECT_EQ(d.LoadBeneath(folder, "page.htm"), plat::tOpenResult::Opened);
    EXPECT_EQ(d.Form, form);
    EXPECT_EQ(DocLines(d), lines);
    EXPECT_EQ(d.LineNo(), 3);
    d.Save();
    EXPECT_EQ(ReadFileBytes(path),
              EncodeUtf16("<html>\r\n<body>\r\n\xE8\xA1\xA8\xE7\xA4\xBA\r\n", form));
    d.Clear();
    EXPECT_EQ(d.Form, tTextForm::Bytes);
  }
  // NUL bytes without a mark still load as they are; the form tells the caller.
  WriteFileBytes(path, std::string("a\0b\n", 4));
  tTxtFile d;
  EXPECT_TRUE(d.Load(path));
  EXPECT_EQ(d.Form, tTextForm::NotText);
}

// The 64000-byte read blocks must not show in the result.
TEST(TxtFileLoad, BlockBoundaries) {
  const size_t kBlock = 64000;
  struct tCase {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF split over the boundary",
       std::string(kBlock - 1, 'a') + "\r\nb",
       {std::string(kBlock - 1, 'a'), "b"}},
      {"lone CR as the last byte of a block",
       std::string(kBlock - 1, 'a') + "\rb\n",
       {std::string(kBlock - 1, 'a') + "\rb"}},
      {"CR ending the file at the boundary",
       std::string(kBlock - 1, 'a') + "\r",
       {std::string(kBlock - 1, 'a')}},
      {"two CRs, the second at the boundary",
       std::string(kBlock - 2, 'a') + "\r\r\nb",
       {std::string(kBlock - 2, 'a') + "\r", "b"}},
      {"LF as the first byte of a block",
       std::string(kBlock, 'a') + "\nb",
       {std::string(kBlock, 'a'), "b"}},
      {"a line over three blocks",
       std::string(3 * kBlock + 5, 'x') + "\r\nend\r\n",
       {std::string(3 * kBlock + 5, 'x'), "end"}},
  };
  tScopedTempDir dir;
  std::string path = dir.Path() + "big.htm";
  for (const tCase& c : cases) {
    WriteFileBytes(path, c.bytes);
    tTxtFile d;
    EXPECT_TRUE(d.Load(path));
    EXPECT_TRUE(DocLines(d) == c.lines) << c.name;
  }
}

TEST(TxtFileLoad, MissingOrUnreadableFile) {
  tScopedTempDir dir;
  tTxtFile d;
  FillDoc(d, {"old"});
  std::string missing = dir.Path() + "missing.htm";
  EXPECT_FALSE(d.Load(missing));
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.LineNo(), 0);
  EXPECT_EQ(d.FileName, missing);
  EXPECT_FALSE(PathExists(missing));
  // A directory opens (on POSIX) but cannot be read: also a failure.
  std::filesystem::create_directory(dir.Path() + "sub");
  EXPECT_FALSE(d.Load(dir.Path() + "sub"));
  EXPECT_EQ(d.Count(), 0);
}

TEST(TxtFileSave, KeepsCursorAndReplacesMark) {
  tScopedTempDir dir;
  const plat::tDirectory folder(dir.Path());
  WriteFileBytes(dir.Path() + "out.htm", "L1\nL2\nL3\n");
  tTxtFile d;
  ASSERT_EQ(d.LoadBeneath(folder, "out.htm"), plat::tOpenResult::Opened);
  d.GoTop();
  d.NextLine();
  d.SetMark();
  d.NextLine();
  d.SetLine("changed");
  d.Save();
  EXPECT_EQ(d.LineNo(), 2);
  EXPECT_EQ(d.GetLine(), "changed");
  d.GoToMark();  // the mark now holds the cursor as Save found it
  EXPECT_EQ(d.LineNo(), 2);
  EXPECT_EQ(ReadFileBytes(d.FileName), "L1\r\nchanged\r\nL3\r\n");
  EXPECT_EQ(ListNames(dir.Path()), "out.htm");
}

TEST(TxtFileSave, DocumentWithoutHeadRecordWritesNothing) {
  tScopedTempDir dir;
  std::string path = dir.Path() + "keep.htm";
  WriteFileBytes(path, "old\n");
  const plat::tDirectory folder(dir.Path());
  tTxtFile d;
  d.LoadBeneath(folder, "keep.htm");
  d.GoTop();
  d.DeleteToEnd();
  d.Save();
  EXPECT_EQ(ReadFileBytes(path), "old\n");
}

TEST(TxtFileSave, ReadOnlyPageIsReplacedAndWritableAfterwards) {
  namespace fs = std::filesystem;
  tScopedTempDir dir;
  std::string path = dir.Path() + "ro.htm";
  WriteFileBytes(path, "old\n");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const plat::tDirectory folder(dir.Path());
  tTxtFile d;
  ASSERT_EQ(d.LoadBeneath(folder, "ro.htm"), plat::tOpenResult::Opened);
  d.InsertLine("new");
  d.Save();
  EXPECT_EQ(ReadFileBytes(path), "old\r\nnew\r\n");
  fs::perms p = fs::status(path).permissions();
  EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(p & fs::perms::owner_read, fs::perms::none);
  EXPECT_EQ(ListNames(dir.Path()), "ro.htm");
}

// Every way a save can fail leaves the page's old bytes and no stray file, and says which
// file failed and why, with the system's own text.
TEST(TxtFileSave, FailureNeverLosesThePage) {
  using F = plat::tInjectedFault;
  const tSaveFault cases[] = {
      {"disk full at once", F::Write, plat::kErrorDiskFull, 0, "Cannot write file"},
      {"disk full in the second block", F::Write, plat::kErrorDiskFull, 70000, "Cannot write file"},
      {"disk full at the last bytes", F::Write, plat::kErrorDiskFull, 7 + 200000 * 6 - 3,
       "Cannot write file"},
      {"closing refused", F::Close, plat::kErrorAccessDenied, 0, "Cannot write file"},
      {"creating refused", F::Start, plat::kErrorAccessDenied, 0, "Cannot create file"},
      {"replacing refused", F::Rename, plat::kErrorAccessDenied, 0, "Cannot replace file"},
  };
  tScopedTempDir dir;
  std::string path = dir.Path() + "page.htm";
  std::string old;
  for (int i = 0; i < 200000; ++i) old += "line\n";  // 1 MB, saved as 1.4 MB
  for (const tSaveFault& c : cases) {
    plat::tInjectedFault fault = c.Injected();
    const plat::tDirectory folder(dir.Path(), plat::tNewFiles::UnnamedUntilComplete, &fault);
    WriteFileBytes(path, old);
    tTxtFile d;
    ASSERT_EQ(d.LoadBeneath(folder, "page.htm"), plat::tOpenResult::Opened);
    d.GoTop();
    d.InsertLine("stamp");
    EXPECT_EQ(SaveFailure(d), ExpectedSaveError(c, path)) << c.Name;
    EXPECT_TRUE(ReadFileBytes(path) == old) << c.Name;  // (too large for a readable diff)
    EXPECT_EQ(ListNames(dir.Path()), "page.htm") << c.Name;
  }
}

// Only a document loaded beneath a folder is saved: one read by path alone, or made in
// memory, would be written wherever its name leads. It is refused and nothing is written.
TEST(TxtFileSave, RefusesADocumentNotLoadedBeneathAFolder) {
  tScopedTempDir dir;
  const std::string path = dir.Path() + "page.htm";
  WriteFileBytes(path, "old\n");
  tTxtFile read, made;
  ASSERT_TRUE(read.Load(path));
  FillDoc(made, {"a"});
  made.FileName = path;
  for (tTxtFile* d : {&read, &made}) {
    d->InsertLine("new");
    EXPECT_THROW(d->Save(), tFatalError);
  }
  EXPECT_EQ(ReadFileBytes(path), "old\n");
  EXPECT_EQ(ListNames(dir.Path()), "page.htm");
}
