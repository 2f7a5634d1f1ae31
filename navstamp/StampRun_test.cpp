#include "StampRun.h"
#include "ButtonFiles.h"
#include "StampDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Errors.h"
#include "FileLines.h"
#include "InjectedFault.h"
#include "NavTableGolden.h"
#include "OutputFile.h"
#include "PageReader.h"
#include "Platform.h"
#include "StampAlone.h"
#include "StrUtil.h"
#include "TempName.h"
#include "TestUtil.h"
#include "TextForm.h"

namespace {

using namespace std::string_literals;
using namespace golden;
using Lines = std::vector<std::string>;

std::string Join(const Lines& lines, const char* lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

const tNavText kEnglish = {"Next Topic", "Previous Topic"};

const bool kWindows = plat::kPathSep == '\\';

// Turns "/"-separated test paths into the platform's.
std::string P(std::string path) {
  std::replace(path.begin(), path.end(), '/', plat::kPathSep);
  return path;
}

TEST(NavigationTable, CellLineMatchesTheDocumentedExample) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  WriteFileBytes(dir.Path() + "p.htm", "<body>\n<p>\n");
  StampPageAlone(ctx, dir.Path(), "p.htm", {}, {"a.htm", "Topic A"}, kEnglish);
  const Lines expected = {
      "<body>",
      kTableStart,
      kRowStart,
      kCellStart,
      "<p class=\"bodytext\"><a href=\"a.htm\" target=\"_self\"><img src=\"574.png\" "
      "alt=\"Previous Topic: Topic A\" height=\"16px\" width=\"16px\" vspace=\"0\" "
      "hspace=\"0\" align=\"bottom\" border=\"0\"></a></p></td>",
      kRowEnd,
      kTableEnd,
      "<p>"};
  EXPECT_EQ(ReadFileBytes(dir.Path() + "p.htm"), Join(expected, "\r\n"));
}

TEST(StampPage, PutsTheTableInItsPlace) {
  const Lines table = {kTableStart, kRowStart, "</tr>", kTableEnd};
  struct tCase {
    const char* name;
    Lines page;
    std::string href;
    size_t after;  // the number of page lines before the table
  };
  const tCase cases[] = {
      {"after the body line",
       {"<html>", "<head></head>", "<body class=\"x\">", "<p>1</p>"},
       "p.htm",
       3},
      {"after the line following breadcrumbs",
       {"<html>", "<body>", "<div class=\"breadcrumbs\">", "<p>path</p>", "<p>text</p>"},
       "p.htm",
       4},
      {"after a breadcrumbs line that ends the page",
       {"<body>", "<p class=\"breadcrumbs\">"},
       "p.htm",
       2},
      {"first body line counts", {"<body>", "<p>", "<body>", "<p>"}, "p.htm", 1},
      {"no body: before the last line", {"<html>", "<p>1</p>", "</html>"}, "p.htm", 2},
      {"body on the last line: before it", {"<html>", "<body>"}, "p.htm", 1},
      {"an empty page", {}, "p.htm", 0},
      {"before the anchor", {"<body>", "<p>", "<a name=\"s1\"></a>", "<p>"}, "p.htm#s1", 2},
      {"an anchor does not match a longer name",
       {"<body>", "<a name=\"s10\"></a>", "<p>", "<a name=\"s1\">"},
       "p.htm#s1",
       3},
      {"an anchor on line 1", {"<a name=\"top\">", "<body>"}, "p.htm#top", 0},
      {"an anchor that is not there: at the top of the body", {"<body>", "<p>"}, "p.htm#gone", 1},
      {"an anchor in upper case", {"<BODY>", "<A NAME=\"s1\"></A>"}, "p.htm#s1", 1},
      {"an HTML5 anchor: the element's id",
       {"<body>", "<p data-id=\"welcome\">", "<section id=\"welcome\">", "<h1>Welcome</h1>"},
       "index.html#welcome",
       2},
      {"an id in any case and quotes, its tag begun a line before",
       {"<body>", "<p>", "<div class=\"x\"", "  ID='s1'>"},
       "p.htm#s1",
       2},
      {"an <a name> before an id", {"<body>", "<p id=\"s1\">", "<a name=\"s1\">"}, "p.htm#s1", 2},
      {"an id's text outside a tag is no anchor", {"<body>", "<p>id=\"s1\"</p>"}, "p.htm#s1", 1},
      {"no anchor and no body: before the last line",
       {"<html>", "<p>", "</html>"},
       "p.htm#gone",
       2},
      {"a body tag in upper case", {"<HTML>", "<BODY BGCOLOR=\"#FFFFFF\">", "<P>"}, "p.htm", 2},
      {"a body tag that ends on a later line", {"<body", " class=\"x\">", "<p>"}, "p.htm", 2},
      {"blanks after the body tag", {"<body> \t", "<p>"}, "p.htm", 1},
      {"a body tag without its end", {"<body", "<p"}, "p.htm", 1},
      {"a page in a folder", {"<body>", "<p>"}, "sub/p.htm", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    std::filesystem::create_directory(dir.Path() + "sub");
    const std::string path = dir.Path() + c.href.substr(0, c.href.find('#'));
    WriteFileBytes(path, Join(c.page, "\n"));
    StampPageAlone(ctx, dir.Path(), c.href, {}, {}, kEnglish);
    Lines expected = c.page;
    expected.insert(expected.begin() + c.after, table.begin(), table.end());
    EXPECT_EQ(ReadFileBytes(path), Join(expected, "\r\n"));
    EXPECT_EQ(console.Out, "");
  }
}

TEST(StampPage, KeepsCrLfAndBytesOfThePage) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  WriteFileBytes(dir.Path() + "p.htm", "<body>\r\n\xFF\x01 x\r\nlast"s);
  StampPageAlone(ctx, dir.Path(), "p.htm", {}, {}, kEnglish);
  EXPECT_EQ(ReadFileBytes(dir.Path() + "p.htm"),
            std::string("<body>\r\n") + kTableStart + "\r\n" + kRowStart +
                "\r\n</tr>\r\n</table>\r\n\xFF\x01 x\r\nlast\r\n"s);
}

TEST(StampPage, LeavesPagesItCannotOrMustNotEdit) {
  struct tCase {
    const char* name;
    std::string href;
    std::string message;  // "@" stands for the help directory
  };
  const tCase cases[] = {
      {"missing page", "lost.htm", "@lost.htm does not exist."},
      {"missing page with anchor", "lost.htm#s1", "@lost.htm does not exist."},
      {"a directory is no page", "sub", "@sub does not exist."},
      {"empty link", "", "@ does not exist."},
      {"climbs out", "../p.htm", "../p.htm is outside the help directory."},
      {"climbs out of a folder", "sub/../../p.htm#a",
       "sub/../../p.htm#a is outside the help directory."},
      {"absolute", "/p.htm", "/p.htm is outside the help directory."},
      {"decodes to a climb out", "%2E%2E/p.htm", "%2E%2E/p.htm is outside the help directory."},
      {"missing under both names", "lo%73t.htm?q=1", "@lo%73t.htm does not exist."},
      {"NUL bytes without a UTF-16 mark", "bin.htm", "@bin.htm is not a text file."},
      {"UTF-16 without its mark", "le.htm", "@le.htm is not a text file."},
  };
  const std::string binary = "<body>\r\n\0\x01\r\n"s;
  const std::string unmarked = EncodeUtf16("<body>\r\n", tTextForm::Utf16Le).substr(2);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    std::filesystem::create_directory(dir.Path() + "sub");
    WriteFileBytes(dir.Path() + "bin.htm", binary);
    WriteFileBytes(dir.Path() + "le.htm", unmarked);
    std::string message = c.message;
    if (message[0] == '@') message = dir.Path() + message.substr(1);
    StampPageAlone(ctx, dir.Path(), c.href, {"n.htm", "N"}, {"p.htm", "P"}, kEnglish);
    EXPECT_EQ(console.Out, message + "\n");
    EXPECT_EQ(ListNames(dir.Path()), "bin.htm le.htm sub");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "bin.htm"), binary);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "le.htm"), unmarked);
  }
}

TEST(StampPage, StaysInsideTheHelpDirectory) {
  struct tCase {
    const char* pageFile;
    bool outside;
  };
  const tCase cases[] = {
      {"p.htm", false},
      {"sub/p.htm", false},
      {"sub\\p.htm", false},
      {"./p.htm", false},
      {"sub/../p.htm", false},
      {"a/b/../../p.htm", false},
      {"sub//p.htm", false},
      {"..p.htm", false},
      {"p..htm", false},
      {"", false},
      {"../x.htm", true},
      {"..\\x.htm", true},
      {"sub/../../x.htm", true},
      {"sub\\..\\..\\x.htm", true},
      {"a/./../../x.htm", true},
      {"..", true},
      {"/etc/x", true},
      {"\\x", true},
      {"\\\\server\\x", true},
      // A drive means something only on Windows; on POSIX these are names like any other.
      {"c:\\x", kWindows},
      {"c:x", kWindows},
      {"C:/x", kWindows},
      {"p:.htm", kWindows},
      {"sub/p:.htm", false},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(IsOutsideHelpDir(c.pageFile), c.outside) << c.pageFile;
  }
}

// A page whose name has the most the file system takes is stamped: its temporary file's name
// is cut to fit (255 bytes on POSIX, 255 UTF-16 units on Windows), and a leftover of that
// form is cleared by the next run.
TEST(StampPage, APageWithTheLongestNameIsStamped) {
  std::vector<std::string> names = {std::string(251, 'p') + ".htm"};
  // 83 Japanese characters, 249 bytes (Windows counts 83 units, within the limit anyway).
  if (!kWindows) {
    std::string japanese;
    for (int i = 0; i < 83; ++i) japanese += "\xE6\x97\xA5";
    names.push_back(japanese + ".htm");
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    // Windows: the temporary name at 255 units is tested in TempName_test; a page of such a
    // name in this folder needs a full path past MAX_PATH (260), which is the long-path work.
    if (kWindows && dir.Path().size() + name.size() >= 260) {
      GTEST_SKIP() << "a full path past MAX_PATH: " << dir.Path().size() + name.size();
    }
    ASSERT_EQ(plat::NameLength(name), kWindows ? 255u : name.size());
    WriteFileBytes(dir.Path() + name, "<body>\n");
    const std::string leftover = TempNameFor(name, 4242);
    WriteFileBytes(dir.Path() + leftover, "half");
    WriteFileBytes(dir.Path() + "toc.htm",
                   "<ul id=\"expand\">\n<a href=\"" + name + "\">P</a>\n<a href=\"n.htm\">N</a>\n");
    StampDirectory(ctx, dir.Path(), kEnglish);
    EXPECT_EQ(console.Out, "Loading toc.htm\n" + dir.Path() + "n.htm does not exist.\n");
    EXPECT_NE(ReadFileBytes(dir.Path() + name).find("n.htm"), std::string::npos);
    std::vector<std::string> expected = {"573.png", "574.png", name, "toc.htm"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListNames(dir.Path()), Join(expected, " ").substr(0, Join(expected, " ").size() - 1));
  }
}

// "p:.htm" is a legal name on POSIX and a page like any other there; on Windows it names the
// drive p:, outside the help directory.
TEST(StampPage, ANameWithAColonIsAPageOnPosix) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  if (kWindows) {
    EXPECT_FALSE(StampPageAlone(ctx, dir.Path(), "p:.htm", {"n.htm", "N"}, {}, kEnglish));
    EXPECT_EQ(console.Out, "p:.htm is outside the help directory.\n");
    return;
  }
  WriteFileBytes(dir.Path() + "p:.htm", "<body>\n");
  EXPECT_TRUE(StampPageAlone(ctx, dir.Path(), "p:.htm", {"n.htm", "N"}, {}, kEnglish));
  EXPECT_EQ(console.Out, "");
  EXPECT_NE(ReadFileBytes(dir.Path() + "p:.htm").find("n.htm"), std::string::npos);
}

TEST(StampPage, ASaveThatFailsKeepsThePage) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  WriteFileBytes(dir.Path() + "p.htm", "<body>\n<p>\n");
  plat::tInjectedFault fault(plat::tInjectedFault::Rename, plat::kErrorAccessDenied);
  ctx.Fault = &fault;
  EXPECT_THROW(StampPageAlone(ctx, dir.Path(), "p.htm", {}, {}, kEnglish), tFatalError);
  EXPECT_EQ(ReadFileBytes(dir.Path() + "p.htm"), "<body>\n<p>\n");
  EXPECT_EQ(ListNames(dir.Path()), "p.htm");
}

std::string SourceImage(const char* name) {
  return ReadFileBytes(std::string(NAVSTAMP_SOURCE_DIR) + "/" + name);
}

// Pages of every size, one after the other through one reader: each read whole, in saved
// form, and a page already in that form read to a 4 KiB boundary with the table's room
// right before it, also after the buffer grew for a bigger page.
TEST(PageReader, ReadsEachPageWholeAtABoundaryWithRoomBeforeIt) {
  tScopedTempDir dir;
  const plat::tDirectory helpDir(dir.Path());
  const tTestContext ctx;
  tProblems problems(ctx, false);
  tPageReader reader(helpDir, kMaxPageBytes, problems);
  const std::string line = "<p>text</p>\r\n";
  std::string big;
  while (big.size() < 40000) big += line;
  for (const std::string& bytes : {line, big, "a\nb\n"s, line + line}) {
    WriteFileBytes(dir.Path() + "p.htm", bytes);
    const std::optional<tOpenedPage> page = reader.Open("p.htm", nullptr);
    ASSERT_TRUE(page);
    std::string scratch;
    EXPECT_EQ(page->Text, SavedForm(bytes, scratch));
    if (!page->AsSaved) continue;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page->Text.data()) % 4096, 0u);
    EXPECT_EQ(page->Room.data() + page->Room.size(), page->Text.data());
    EXPECT_GT(page->Room.size(), 0u);
  }
  EXPECT_EQ(problems.Total(), 0);
}

TEST(WriteButtonImages, WritesTheImagesByteForByte) {
  tScopedTempDir dir;
  WriteButtonImages(plat::tDirectory(dir.Path()));
  const std::string next = ReadFileBytes(dir.Path() + "573.png");
  EXPECT_EQ(next, SourceImage("573.png"));
  EXPECT_EQ(ReadFileBytes(dir.Path() + "574.png"), SourceImage("574.png"));
  EXPECT_EQ(next.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(next, SourceImage("574.png"));
}

TEST(WriteButtonImages, LeavesExistingFilesAlone) {
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "573.png", "mine");
  WriteButtonImages(plat::tDirectory(dir.Path()));
  EXPECT_EQ(ReadFileBytes(dir.Path() + "573.png"), "mine");
  EXPECT_EQ(ReadFileBytes(dir.Path() + "574.png"), SourceImage("574.png"));
}

TEST(WriteButtonImages, AFailedWriteNamesTheFile) {
  tScopedTempDir dir;
  try {
    plat::tInjectedFault fault(plat::tInjectedFault::Write, plat::kErrorDiskFull, 10);
    WriteButtonImages(plat::tDirectory(dir.Path(), plat::tNewFiles::UnnamedUntilComplete, &fault));
    ADD_FAILURE() << "no error";
  } catch (const tFatalError& e) {
    EXPECT_NE(std::string(e.what()).find("573.png"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ListNames(dir.Path()), "");
}

// A file put in an image's place after the look for it and before the image is in place:
// the file stays as it is, the other image is written, and no temporary file stays.
TEST(WriteButtonImages, AFileThatAppearsMeanwhileIsLeftAlone) {
  tScopedTempDir dir;
  int starts = 0;
  plat::tInjectedFault appear([&] {
    if (starts++ == 0) WriteFileBytes(dir.Path() + "573.png", "mine");
  });
  WriteButtonImages(plat::tDirectory(dir.Path(), plat::tNewFiles::UnnamedUntilComplete, &appear));
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ReadFileBytes(dir.Path() + "573.png"), "mine");
  EXPECT_EQ(ReadFileBytes(dir.Path() + "574.png"), SourceImage("574.png"));
  EXPECT_EQ(ListNames(dir.Path()), "573.png 574.png");
}

// A toc entry whose folder is written percent-encoded: the leftovers of a killed run go from
// the folder the page really is in.
TEST(StampDirectory, ClearsTheFolderThePageIsFoundIn) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  std::filesystem::create_directories(dir.Path() + "d x");
  WriteFileBytes(dir.Path() + "d x/p.htm", "<body>\n");
  const std::string leftover = TempNameFor("p.htm", 4242);
  WriteFileBytes(dir.Path() + "d x/" + leftover, "half");
  WriteFileBytes(dir.Path() + "a.htm", "<body>\n");
  WriteFileBytes(dir.Path() + "toc.htm",
                 "<ul id=\"expand\">\n<a href=\"a.htm\">A</a>\n"
                 "<a href=\"d%20x/p.htm\">P</a>\n");
  StampDirectory(ctx, dir.Path(), kEnglish);
  EXPECT_EQ(console.Out, "Loading toc.htm\n");
  EXPECT_EQ(ListNames(dir.Path() + "d x"), "p.htm");
  EXPECT_NE(ReadFileBytes(dir.Path() + "d x/p.htm").find("a.htm"), std::string::npos);
}

// A run that writes a page in a folder below holds that folder's lock while it writes there:
// while another run holds it (a run on the folder as a help set of its own), the page waits,
// with the wait line, and is read once the other run is done.
TEST(StampDirectory, WaitsForTheLockOfAFolderBelow) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  std::filesystem::create_directories(dir.Path() + "sub");
  WriteFileBytes(dir.Path() + "a.htm", "<body>\n");
  WriteFileBytes(dir.Path() + "sub/b.htm", "<body>\n");
  WriteFileBytes(dir.Path() + "toc.htm",
                 "<ul id=\"expand\">\n<a href=\"a.htm\">A</a>\n<a href=\"sub/b.htm\">B</a>\n");
  auto other = std::make_unique<plat::tDirectoryLock>();
  ASSERT_EQ(other->Try(dir.Path() + P("sub/"), plat::tDirectoryLock::Exclusive),
            plat::tDirectoryLock::Taken);
  std::thread run([&] { StampDirectory(ctx, dir.Path(), kEnglish); });
  // Watched by its size: a reader holding the page open could make the run's rename fail
  // on Windows.
  std::error_code error;
  for (int i = 0; i < 200 && std::filesystem::file_size(dir.Path() + "a.htm", error) == 7; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ReadFileBytes(dir.Path() + "sub/b.htm"), "<body>\n");
  // The other run replaces the page, as a save does, and ends.
  WriteFileBytes(dir.Path() + "sub/new.htm", "<body>\n<p>other</p>\n");
  std::filesystem::rename(dir.Path() + "sub/new.htm", dir.Path() + "sub/b.htm");
  other.reset();
  run.join();
  EXPECT_EQ(console.Err,
            "Waiting for another run in \"" + dir.Path() + P("sub/") + "\" to finish.\n");
  const std::string b = ReadFileBytes(dir.Path() + "sub/b.htm");
  EXPECT_NE(b.find("<p>other</p>"), std::string::npos);
  EXPECT_NE(b.find("a.htm"), std::string::npos);
}

// A page bigger than the program holds (the limit lowered for the test) ends the run with
// the page named and untouched: never a short file.
TEST(StampPage, APageTooLargeToHoldEndsTheRunAndIsLeftAlone) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  const std::string page = "<body>\n" + std::string(200, 'x') + "\n";
  WriteFileBytes(dir.Path() + "p.htm", page);
  for (bool restamp : {false, true}) {
    tStampOptions options;
    options.Restamp = restamp;
    ctx.MaxPageBytes = 100;
    tProblems problems(ctx);
    tStampRun run(ctx, dir.Path(), options, problems);
    try {
      run.StampPage("p.htm", {"n.htm", "N"}, {}, kEnglish);
      ADD_FAILURE() << "no error";
    } catch (const tFatalError& e) {
      EXPECT_EQ(std::string(e.what()), dir.Path() + "p.htm is too large.");
    }
  }
  EXPECT_EQ(ReadFileBytes(dir.Path() + "p.htm"), page);
  EXPECT_EQ(ListNames(dir.Path()), "p.htm");
  EXPECT_EQ(console.Out, "");
  // At the limit, the page is stamped.
  ctx.MaxPageBytes = page.size();
  tProblems problems(ctx);
  tStampRun(ctx, dir.Path(), {}, problems).StampPage("p.htm", {"n.htm", "N"}, {}, kEnglish);
  EXPECT_NE(ReadFileBytes(dir.Path() + "p.htm").find("n.htm"), std::string::npos);
}

struct tWalkCase {
  const char* name;
  Lines entries;         // the topic lines of the toc
  Lines pages;           // the pages that exist
  Lines expected;        // per page, the links of its tables from the top
  std::string messages;  // after "Loading toc.htm"; "@" is the help directory
};

std::string Link(const std::string& href, const std::string& title) {
  return "<a href=\"" + href + "\">" + title + "</a>";
}

// The neighbours a page links to, from the tables in it.
std::string Neighbours(const std::string& page) {
  std::string result;
  size_t pos = 0;
  while ((pos = page.find("<a href=\"", pos)) != std::string::npos) {
    pos += 9;
    const std::string href = page.substr(pos, page.find('"', pos) - pos);
    const bool next = page.find("573.png", pos) < page.find("\r\n", pos);
    result += (next ? " next=" : " prev=") + href;
  }
  return result;
}

TEST(StampDirectory, WalksTheTopicsInOrder) {
  const tWalkCase cases[] = {
      {"three topics",
       {Link("a.htm", "A"), Link("b.htm", "B"), Link("c.htm", "C")},
       {"a.htm", "b.htm", "c.htm"},
       {"a.htm: next=b.htm", "b.htm: prev=a.htm next=c.htm", "c.htm: prev=b.htm"},
       ""},
      {"anchored entries are skipped, except the first",
       {Link("a.htm#top", "A"), Link("a.htm#s1", "A1"), Link("b.htm", "B"), Link("b.htm#s2", "B2")},
       {"a.htm", "b.htm"},
       {"a.htm: next=b.htm", "b.htm: prev=a.htm#top"},
       ""},
      {"a missing page still is a neighbour",
       {Link("a.htm", "A"), Link("lost.htm", "L"), Link("c.htm", "C")},
       {"a.htm", "c.htm"},
       {"a.htm: next=lost.htm", "c.htm: prev=lost.htm"},
       "@lost.htm does not exist.\n"},
      {"an unreadable line is a topic without a page",
       {Link("a.htm", "A"), "<tr>", Link("c.htm", "C")},
       {"a.htm", "c.htm"},
       {"a.htm:", "c.htm:"},
       "@ does not exist.\n"},
      {"a page listed twice gets two tables",
       {Link("a.htm", "A"), Link("b.htm", "B"), Link("a.htm", "A")},
       {"a.htm", "b.htm"},
       {"a.htm: prev=b.htm next=b.htm", "b.htm: prev=a.htm next=a.htm"},
       ""},
      {"a single topic", {Link("a.htm", "A")}, {"a.htm"}, {"a.htm:"}, ""},
      {"entries as other generators write them",
       {Link("My%20Page.htm", "M"), Link("s.htm?q=x&amp;l=en", "S"),
        Link("http://example.com/", "Web"), Link("e.htm", ""), Link("d%20x/f.htm", "F"),
        Link("d%20x/g.htm", "G")},
       {"My Page.htm", "s.htm", "e.htm", "d x/f.htm", "d x/g.htm"},
       {"My Page.htm: next=s.htm?q=x&amp;l=en",
        "s.htm: prev=My%20Page.htm next=http://example.com/",
        "e.htm: prev=http://example.com/ next=d%20x/f.htm", "d x/f.htm: prev=../e.htm next=g.htm",
        "d x/g.htm: prev=f.htm"},
       ""},
  };
  for (const tWalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    WriteFileBytes(dir.Path() + "toc.htm", "<ul id=\"expand\">\n" + Join(c.entries, "\n"));
    for (const std::string& page : c.pages) {
      std::filesystem::create_directories(std::filesystem::path(dir.Path() + page).parent_path());
      WriteFileBytes(dir.Path() + page, "<body>\n<p>\n");
    }
    StampDirectory(ctx, dir.Path(), kEnglish);
    Lines actual;
    for (const std::string& page : c.pages) {
      actual.push_back(page + ":" + Neighbours(ReadFileBytes(dir.Path() + page)));
    }
    EXPECT_EQ(actual, c.expected);
    std::string messages = c.messages;
    if (!messages.empty() && messages[0] == '@') messages = dir.Path() + messages.substr(1);
    EXPECT_EQ(console.Out, "Loading toc.htm\n" + messages);
  }
}

TEST(StampDirectory, ALinkOutOfTheSetIsNoPageToStamp) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  WriteFileBytes(dir.Path() + "toc.htm", "<ul id=\"expand\">\n" + Link("a.htm", "A") + "\n" +
                                             Link("mailto:help@example.com", "Mail") + "\n" +
                                             Link("b.htm", "B") + "\n");
  for (const char* page : {"a.htm", "b.htm"}) WriteFileBytes(dir.Path() + page, "<body>\n");
  const tStampTally tally = StampDirectory(ctx, dir.Path(), kEnglish);
  EXPECT_EQ(tally.Stamped, 2);
  EXPECT_EQ(tally.Skipped, 0);
  EXPECT_EQ(console.Out, "Loading toc.htm\n");
}

TEST(StampPage, SplitsTheLineWhereContentFollowsTheBodyTag) {
  const std::string table =
      "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\r\n"
      "<tr valign=\"top\">\r\n</tr>\r\n</table>\r\n";
  struct tCase {
    const char* name;
    std::string page, before, after;  // the table goes between `before` and `after`
  };
  const tCase cases[] = {
      {"content on the body line", "<html><body class=\"c\"><div>x</div>\n</html>\n",
       "<html><body class=\"c\">\r\n", "<div>x</div>\r\n</html>\r\n"},
      {"a minified page", "<!DOCTYPE html><html><body><p>x</p></body></html>",
       "<!DOCTYPE html><html><body>\r\n", "<p>x</p></body></html>\r\n"},
      {"a tag over two lines, content after it", "<body\nclass=\"x\"><p>y</p>\n",
       "<body\r\nclass=\"x\">\r\n", "<p>y</p>\r\n"},
      {"breadcrumbs after the split", "<BODY><p class=\"breadcrumbs\">a</p>\n<p>b</p>\n<p>c</p>\n",
       "<BODY>\r\n<p class=\"breadcrumbs\">a</p>\r\n<p>b</p>\r\n", "<p>c</p>\r\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    WriteFileBytes(dir.Path() + "p.htm", c.page);
    StampPageAlone(ctx, dir.Path(), "p.htm", {}, {}, kEnglish);
    const std::string stamped = ReadFileBytes(dir.Path() + "p.htm");
    EXPECT_EQ(stamped, c.before + table + c.after);
    // A restamp takes the table out and puts it back in the same place.
    tStampOptions restamp;
    restamp.Restamp = true;
    tProblems problems(ctx);
    tStampRun run(ctx, dir.Path(), restamp, problems);
    run.StampPage("p.htm", {}, {}, kEnglish);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "p.htm"), stamped);
  }
}

// A stamped page's button with the image `image`, as a browser would follow it.
struct tButton {
  std::string Href, Src;
};

bool FindButton(const std::string& page, const std::string& image, tButton& button) {
  const auto attribute = [](const std::string& line, const std::string& name) {
    const size_t start = line.find(name + "=\"");
    if (start == std::string::npos) return std::string();
    const size_t value = start + name.size() + 2;
    return line.substr(value, line.find('"', value) - value);
  };
  size_t start = 0;
  while (start < page.size()) {
    const size_t end = std::min(page.find("\r\n", start), page.size());
    const std::string line = page.substr(start, end - start);
    const std::string src = attribute(line, "<img src");
    if (src == image || src.ends_with("/" + image)) {
      button = {attribute(line, "<a href"), src};
      return true;
    }
    start = end + 2;
  }
  return false;
}

// Follows the next buttons from the first page to the last and the previous buttons back,
// on disk: every link and image must lead to the file the table of contents means.
TEST(StampDirectory, EveryLinkOfANestedSetLeadsThroughItInOrder) {
  namespace fs = std::filesystem;
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  const Lines entries = {
      Link("guide/start.htm#top", "Start"),     Link("guide/start.htm#more", "More"),
      Link("guide/deep/inner.htm", "Inner"),    Link("overview.htm", "Overview"),
      Link("guide/./deep//other.htm", "Other"), Link("ref/x/../last.htm", "Last")};
  const Lines pages = {"guide/start.htm", "guide/deep/inner.htm", "overview.htm",
                       "guide/deep/other.htm", "ref/last.htm"};
  WriteFileBytes(dir.Path() + "toc.htm", "<ul id=\"expand\">\n" + Join(entries, "\n"));
  fs::create_directories(dir.Path() + "guide/deep");
  fs::create_directories(dir.Path() + "ref/x");
  for (const std::string& page : pages) {
    WriteFileBytes(dir.Path() + page, "<body>\n<a name=\"top\"></a>\n<p>\n");
  }
  StampDirectory(ctx, dir.Path(), kEnglish);
  ASSERT_EQ(console.Out, "Loading toc.htm\n");

  const auto follow = [&](size_t from, const char* image, size_t to) {
    SCOPED_TRACE(pages[from] + " " + image);
    const std::string text = ReadFileBytes(dir.Path() + pages[from]);
    tButton button;
    if (!FindButton(text, image, button)) return false;
    const fs::path folder = fs::path(dir.Path() + pages[from]).parent_path();
    const size_t hash = std::min(button.Href.find('#'), button.Href.size());
    const fs::path target = folder / button.Href.substr(0, hash);
    EXPECT_TRUE(fs::exists(target)) << button.Href;
    EXPECT_TRUE(to < pages.size() && fs::exists(target) &&
                fs::equivalent(target, dir.Path() + pages[to]))
        << button.Href;
    if (hash < button.Href.size()) {
      EXPECT_NE(ReadFileBytes(target.string()).find("<a name=\"" + button.Href.substr(hash + 1)),
                std::string::npos)
          << button.Href;
    }
    const fs::path src = folder / button.Src;
    EXPECT_TRUE(fs::exists(src) && fs::equivalent(src, dir.Path() + image)) << button.Src;
    return true;
  };
  size_t page = 0;
  while (follow(page, "573.png", page + 1)) ++page;
  EXPECT_EQ(page, pages.size() - 1);
  while (page > 0 && follow(page, "574.png", page - 1)) --page;
  EXPECT_EQ(page, 0u);
  tButton none;
  EXPECT_FALSE(FindButton(ReadFileBytes(dir.Path() + pages[0]), "574.png", none));
}

// Asked to stop, a run ends between two pages: the page being written is finished, the rest
// keep their old bytes, and the line says how far it got. Asked during the last page, the
// walk ends as usual. A check, which writes nothing, needs nothing finished.
TEST(StampDirectory, AStopEndsTheWalkBetweenPages) {
  const struct {
    const char* name;
    tStampOptions options;
    int stopAtSave;  // the save during which the stop comes; 0: before the run
    int stamped;
    const char* line;
  } cases[] = {
      {"during the second page",
       {},
       4,
       2,
       "Stopped after 2 of 3 pages; run again with -restamp to finish."},
      {"during the last page", {}, 5, 3, ""},
      {"before the run",
       {},
       0,
       0,
       "Stopped after 0 of 3 pages; run again with -restamp to finish."},
      {"a check", {.Check = true}, 0, 0, "Stopped after 0 of 3 pages."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    // Five entries, one of them an anchor of a page listed before and one a link out of the
    // set: three pages to stamp, which the stop's line counts.
    WriteFileBytes(
        dir.Path() + "toc.htm",
        "<ul id=\"expand\">\n" + Join({Link("a.htm", "A"), Link("a.htm#x", "X"), Link("b.htm", "B"),
                                       Link("http://example.org/", "Out"), Link("c.htm", "C")},
                                      "\n"));
    for (const char* page : {"a.htm", "b.htm", "c.htm"}) {
      WriteFileBytes(dir.Path() + page, "<body>\n<p>\n");
    }
    int saves = 0;  // the two images first, then the pages
    plat::tInjectedFault pause([&] {
      if (++saves == c.stopAtSave) ctx.StopFlag.Ask(15);
    });
    ctx.Fault = &pause;
    if (c.stopAtSave == 0) ctx.StopFlag.Ask(2);
    std::string line;
    try {
      StampDirectory(ctx, dir.Path(), kEnglish, c.options);
    } catch (const tStopped& e) {
      line = e.what();
      EXPECT_EQ(e.Signal, c.stopAtSave == 0 ? 2 : 15);
    }
    EXPECT_EQ(line, c.line);
    int stamped = 0;
    for (const char* page : {"a.htm", "b.htm", "c.htm"}) {
      const std::string text = ReadFileBytes(dir.Path() + page);
      if (text != "<body>\n<p>\n") ++stamped;
      EXPECT_TRUE(text == "<body>\n<p>\n" || Neighbours(text) != "") << page;
    }
    EXPECT_EQ(stamped, c.stamped);
    const std::string images = c.options.Check ? "" : "573.png 574.png ";
    EXPECT_EQ(ListNames(dir.Path()), images + "a.htm b.htm c.htm toc.htm");
  }
}

TEST(StampDirectory, WritesTheImagesEvenWithoutAToc) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  StampDirectory(ctx, dir.Path(), kEnglish);
  EXPECT_EQ(console.Out, "Error: No toc.htm file found in " + dir.Path() + "\n");
  EXPECT_EQ(ListNames(dir.Path()), "573.png 574.png");
}

// A contents line that is neither a link nor table markup is reported, and one line of
// input is read so that the user can take note; at the end of input the walk goes on.
TEST(StampDirectory, ReportsAContentsLineItCannotReadAndWaits) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    if (answered) console.Input = {"ignored answer", "never read"};
    // The line is shown as it is left once its leading script link is cut off.
    WriteFileBytes(dir.Path() + "toc.htm", "<ul id=\"expand\">\n" + Link("a.htm", "A") +
                                               "\n<a href='javascript:x()'>X</a><b>junk</b>\n" +
                                               Link("c.htm", "C"));
    for (const char* page : {"a.htm", "c.htm"}) WriteFileBytes(dir.Path() + page, "<body>\n");
    StampDirectory(ctx, dir.Path(), kEnglish);
    EXPECT_EQ(console.Out, "Loading toc.htm\nnot <a href=>: \"<b>junk</b>\"\n" + dir.Path() +
                               " does not exist.\n");
    EXPECT_EQ(console.Reads, 1);
  }
}

// A -restamp run writes only the pages it changes: one that would come out byte for byte
// as it is keeps its file and its modification time.
TEST(StampPage, RestampLeavesACurrentPageAlone) {
  namespace fs = std::filesystem;
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  const std::string path = dir.Path() + "p.htm";
  const TopicLink next{"n.htm", "N"}, prev{"a.htm", "A"};
  tStampOptions restamp;
  restamp.Restamp = true;
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(48);
  struct tCase {
    const char* name;
    std::string before;  // the page before the -restamp run, stamped by a plain run first
    TopicLink next;
    bool written;
  };
  const tCase cases[] = {
      {"current", "<body>\r\n<p>\r\n", next, false},
      {"another neighbour", "<body>\r\n<p>\r\n", {"m.htm", "M"}, true},
      {"other line ends", "<body>\n<p>\n", next, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, "<body>\r\n<p>\r\n");
    StampPageAlone(ctx, dir.Path(), "p.htm", next, prev, kEnglish);
    std::string stamped = ReadFileBytes(path);
    if (c.before.find("\r\n") == std::string::npos) {
      for (size_t at; (at = stamped.find("\r\n")) != std::string::npos;) stamped.erase(at, 1);
    }
    WriteFileBytes(path, stamped);
    fs::last_write_time(path, past);
    // As the file system keeps it: Windows keeps times to 100 ns, not to the clock's tick.
    const fs::file_time_type kept = fs::last_write_time(path);
    tProblems problems(ctx);
    tStampRun run(ctx, dir.Path(), restamp, problems);
    EXPECT_EQ(run.StampPage("p.htm", c.next, prev, kEnglish),
              c.written ? tStampOutcome::Stamped : tStampOutcome::Current);
    EXPECT_EQ(fs::last_write_time(path) != kept, c.written);
    EXPECT_EQ(ReadFileBytes(path) != stamped, c.written);
    EXPECT_EQ(ListNames(dir.Path()), "p.htm");
  }
  EXPECT_EQ(console.Out, "");
}

// A set whose pages are in UTF-16 comes out as its UTF-8 twin does, encoded in each page's
// own form; titles from a toc.htm in a single-byte code page reach such pages as their
// characters (ISO 8859-1 and Windows-1252, the ANSI code page the tests run in, agree on
// these). A -restamp run then leaves every page as it is, and a check finds nothing to do.
TEST(StampDirectory, AUtf16SetComesOutAsItsUtf8Twin) {
  const Lines pages = {"a.htm", "b.htm", "sub/c.htm", "d.htm"};
  const auto toc = [](const std::string& title) {
    return "<ul id=\"expand\">\n" + Link("a.htm", title) + "\n" + Link("b.htm", "B") + "\n" +
           Link("sub/c.htm", "C") + "\n" + Link("d.htm#top", "D") + "\n";
  };
  const std::string page = "<html>\n<body>\n<p>\xE8\xA1\xA8\xED\xA0\xBD</p>\n<a name=\"top\">\n";
  const tTextForm forms[] = {tTextForm::Utf16Le, tTextForm::Utf16Be, tTextForm::Utf16Le,
                             tTextForm::Utf16Be};
  tScopedTempDir twin, set;
  tFakeConsole console;
  tTestContext ctx(console);
  WriteFileBytes(twin.Path() + "toc.htm", toc("\xC3\xA9t\xC3\xA9"));
  WriteFileBytes(set.Path() + "toc.htm", toc("\xE9t\xE9"));
  for (size_t i = 0; i < pages.size(); ++i) {
    for (const tScopedTempDir* dir : {&twin, &set}) {
      std::filesystem::create_directories(dir->Path() + "sub");
    }
    WriteFileBytes(twin.Path() + pages[i], page);
    WriteFileBytes(set.Path() + pages[i], EncodeUtf16(page, forms[i]));
  }
  StampDirectory(ctx, twin.Path(), kEnglish);
  StampDirectory(ctx, set.Path(), kEnglish);
  std::vector<std::string> stamped;
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i]);
    stamped.push_back(ReadFileBytes(set.Path() + pages[i]));
    EXPECT_EQ(stamped[i], EncodeUtf16(ReadFileBytes(twin.Path() + pages[i]), forms[i]));
  }
  tStampOptions restamp;
  restamp.Restamp = true;
  EXPECT_EQ(StampDirectory(ctx, set.Path(), kEnglish, restamp).Problems, 0);
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(ReadFileBytes(set.Path() + pages[i]), stamped[i]) << pages[i];
  }
  tStampOptions check;
  check.Check = true;
  console.Out.clear();
  const tStampTally checked = StampDirectory(ctx, set.Path(), kEnglish, check);
  EXPECT_EQ(checked.Problems, 0) << console.Out;
  EXPECT_EQ(checked.Stamped, 0) << console.Out;  // the pages a -restamp run would change
}

// Shift-JIS names whose second bytes have the value of "\\": "表示.htm" (95 5C 8E A6) at the
// top and "ソフト/説明.htm" (83 5C ...) in a folder, in a help directory with an ASCII name
// and in one with a Japanese name. Only the real folders count for the table's links and
// image paths, and the links keep the bytes toc.htm has. Runs where the system's code page
// is Shift-JIS (ctest's "japanese" run of these tests: the Windows build under Wine with
// LANG=ja_JP.UTF-8); skipped elsewhere.
TEST(StampDirectory, NamesInADoubleByteCodePage) {
  namespace fs = std::filesystem;
  if (!plat::IsTrailByte("\x95\x5C", 1)) GTEST_SKIP() << "the system's code page is not Shift-JIS";
  const std::string top = "\x95\x5C\x8E\xA6.htm", sub = "\x83\x5C\x83\x74\x83\x67",
                    inSub = sub + "/\x90\xE0\x96\xBE.htm";
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A name as the file system holds it: Windows in Unicode, POSIX the bytes themselves.
  const auto onDisk = [](const std::string& name) {
    if (plat::kPathSep == '/') return fs::path(name);
    const std::string utf8 = plat::TextAsUtf8(name);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  };
  for (const std::string folder : {"", "\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97"}) {
    SCOPED_TRACE(folder.empty() ? "help directory in ASCII"
                                : "help directory with a Japanese name");
    tScopedTempDir temp;
    tFakeConsole console;
    tTestContext ctx(console);
    const std::string helpDir = temp.Path() + folder + (folder.empty() ? "" : "/");
    const fs::path help = fs::path(temp.Path()) / onDisk(folder);
    fs::create_directories(help / onDisk(sub));
    std::ofstream(help / "toc.htm", std::ios::binary) << "<ul id=\"expand\">\n" + Link(top, "T") +
                                                             "\n" + Link(inSub, "S") + "\n" +
                                                             Link("a.htm", "A") + "\n";
    const fs::path pages[] = {help / onDisk(top), help / onDisk(inSub), help / "a.htm"};
    for (const fs::path& page : pages) std::ofstream(page, std::ios::binary) << "<body>\n";
    const tStampTally tally = StampDirectory(ctx, helpDir, kEnglish);
    EXPECT_EQ(console.Out, "Loading toc.htm\n");
    EXPECT_EQ(tally.Stamped, 3);
    const std::string stamped[] = {read(pages[0]), read(pages[1]), read(pages[2])};
    EXPECT_EQ(Neighbours(stamped[0]), " next=" + inSub);
    EXPECT_EQ(Neighbours(stamped[1]), " prev=../" + top + " next=../a.htm");
    EXPECT_EQ(Neighbours(stamped[2]), " prev=" + inSub);
    EXPECT_EQ(stamped[0].find("src=\"../"), std::string::npos);
    EXPECT_NE(stamped[1].find("src=\"../574.png\""), std::string::npos);
    EXPECT_NE(stamped[1].find("src=\"../573.png\""), std::string::npos);
    tStampOptions check;
    check.Check = true;
    console.Out.clear();
    EXPECT_EQ(StampDirectory(ctx, helpDir, kEnglish, check).Stamped, 0) << console.Out;
  }
}

// A help set deeper than the 260 characters of a Windows path by default is worked on as any
// other: its pages are stamped, in its folders too, and a link out of it is still refused.
TEST(StampDirectory, AHelpSetDeeperThanAShortPath) {
  namespace fs = std::filesystem;
  tScopedTempDir temp;
  tFakeConsole console;
  tTestContext ctx(console);
  std::string helpDir = temp.Path();
  for (int i = 0; i < 6; ++i)
    helpDir += std::string(50, static_cast<char>('a' + i)) + plat::kPathSep;
  // On Windows the test makes the folders by their long form, which has no length limit.
  const std::string made =
      plat::kPathSep == '\\' ? "\\\\?\\" + plat::AbsolutePath(helpDir) : helpDir;
  fs::create_directories(made + "sub");
  WriteFileBytes(made + "toc.htm", "<ul id=\"expand\">\n" + Link("a.htm", "A") + "\n" +
                                       Link("sub/b.htm", "B") + "\n" + Link("../out.htm", "O") +
                                       "\n");
  WriteFileBytes(made + "a.htm", "<body>\n");
  WriteFileBytes(made + "sub" + plat::kPathSep + "b.htm", "<body>\n");
  const tStampTally tally = StampDirectory(ctx, helpDir, kEnglish);
  EXPECT_EQ(console.Out, "Loading toc.htm\n../out.htm is outside the help directory.\n");
  EXPECT_EQ(tally.Stamped, 2);
  EXPECT_EQ(Neighbours(ReadFileBytes(made + "a.htm")), " next=sub/b.htm");
  EXPECT_EQ(Neighbours(ReadFileBytes(made + "sub" + plat::kPathSep + "b.htm")),
            " prev=../a.htm next=../out.htm");
  EXPECT_TRUE(PathExists(made + "573.png"));
  // The temporary folder's clean-up takes no long paths on Windows: the deep tree goes here,
  // by its long form, one entry at a time.
  const std::function<void(const fs::path&)> remove = [&remove](const fs::path& path) {
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec)) {
        remove(it->path());
      } else {
        fs::remove(it->path(), ec);
      }
    }
    fs::remove(path, ec);
  };
  remove((plat::kPathSep == '\\' ? "\\\\?\\" + plat::AbsolutePath(temp.Path()) : temp.Path()) +
         std::string(50, 'a'));
}

// Where names differ only in case, Windows has one file: a -restamp run and a check take
// "P.htm" and "p.htm" for one page listed twice, which keeps its two tables.
TEST(StampDirectory, NamesThatDifferInCaseAreOnePageOnWindows) {
  if (plat::kPathSep != '\\') GTEST_SKIP() << "POSIX names that differ in case are two files";
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  WriteFileBytes(dir.Path() + "toc.htm",
                 "<ul id=\"expand\">\n" +
                     Join({Link("P.htm", "P"), Link("b.htm", "B"), Link("p.htm", "P")}, "\n"));
  for (const char* page : {"P.htm", "b.htm"}) WriteFileBytes(dir.Path() + page, "<body>\n<p>\n");
  StampDirectory(ctx, dir.Path(), kEnglish);
  const std::string stamped = ReadFileBytes(dir.Path() + "P.htm");
  EXPECT_EQ(Neighbours(stamped), " prev=b.htm next=b.htm");
  tStampOptions check;
  check.Check = true;
  check.WaitForEnter = false;
  EXPECT_EQ(StampDirectory(ctx, dir.Path(), kEnglish, check).Stamped, 0);
  tStampOptions restamp;
  restamp.Restamp = true;
  restamp.WaitForEnter = false;
  StampDirectory(ctx, dir.Path(), kEnglish, restamp);
  EXPECT_EQ(ReadFileBytes(dir.Path() + "P.htm"), stamped);
  EXPECT_EQ(ListNames(dir.Path()), "573.png 574.png P.htm b.htm toc.htm");
}

}  // namespace
