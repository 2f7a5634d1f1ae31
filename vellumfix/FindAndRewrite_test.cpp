#include "FindAndRewrite.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Errors.h"
#include "FileLines.h"
#include "InjectedFault.h"
#include "OutputFile.h"
#include "Platform.h"
#include "TestUtil.h"
#include "TextForm.h"

namespace {

const std::string kPage = "<html>\n<body>\n<table cellpadding=\"2\">\n</table>\n";
const std::string kRewritten = "<html>\r\n<body>\r\n<table cellpadding=\"0\">\r\n</table>\r\n";

void MakeDir(const std::string& path) {
  std::filesystem::create_directory(path);
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(FindAndRewriteBookshelf, RewritesOnlyTheBookshelfPageForEachFormOfLocation) {
  const std::string sep(1, plat::kPathSep);
  const std::vector<std::string> suffixes = {"", sep, sep + "bookshelf.html", sep + "*.html",
                                             sep + "b*f.html"};
  for (const std::string& suffix : suffixes) {
    SCOPED_TRACE("location: <dir>" + suffix);
    tScopedTempDir temp;
    const std::string dir = temp.Path() + "help";
    MakeDir(dir);
    MakeDir(dir + sep + "sub");
    WriteFileBytes(dir + sep + "bookshelf.html", kPage);
    for (const char* other :
         {"index.html", "bookshelf.htm", "bookshelf.html.bak", "sub/bookshelf.html"}) {
      std::string name = other;
      if (name.rfind("sub/", 0) == 0) name = "sub" + sep + name.substr(4);
      WriteFileBytes(dir + sep + name, kPage);
    }

    tFakeConsole console;

    tTestContext ctx(console);
    FindAndRewriteBookshelf(ctx, dir + suffix);

    EXPECT_EQ(console.Out, "");
    EXPECT_EQ(console.Reads, 0);
    EXPECT_EQ(ReadFileBytes(dir + sep + "bookshelf.html"), kRewritten);
    EXPECT_EQ(ReadFileBytes(dir + sep + "index.html"), kPage);
    EXPECT_EQ(ReadFileBytes(dir + sep + "bookshelf.htm"), kPage);
    EXPECT_EQ(ReadFileBytes(dir + sep + "bookshelf.html.bak"), kPage);
    EXPECT_EQ(ReadFileBytes(dir + sep + "sub" + sep + "bookshelf.html"), kPage);
  }
}

TEST(FindAndRewriteBookshelf, NameTestIgnoresCaseAndKeepsTheListedName) {
  tScopedTempDir temp;
  WriteFileBytes(temp.Path() + "BookShelf.HTML", kPage);
  tFakeConsole console;
  tTestContext ctx(console);
  FindAndRewriteBookshelf(ctx, temp.Path());
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(NamesIn(temp.Path()), std::vector<std::string>{"BookShelf.HTML"});
  EXPECT_EQ(ReadFileBytes(temp.Path() + "BookShelf.HTML"), kRewritten);
}

// Every entry whose name is bookshelf.html in any case is rewritten. A case-sensitive file
// system (Linux) keeps the two names below as two pages, and both are rewritten; on Windows
// the second name opens the first page, so there is one.
TEST(FindAndRewriteBookshelf, EveryNameThatIsBookshelfInAnyCaseIsRewritten) {
  tScopedTempDir temp;
  WriteFileBytes(temp.Path() + "bookshelf.html", kPage);
  WriteFileBytes(temp.Path() + "BOOKSHELF.html", kPage);
  const std::vector<std::string> names = NamesIn(temp.Path());
  tFakeConsole console;
  tTestContext ctx(console);
  const tRewriteTally tally = FindAndRewriteBookshelf(ctx, temp.Path());
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(tally.Rewritten, static_cast<int>(names.size()));
  for (const std::string& name : names)
    EXPECT_EQ(ReadFileBytes(temp.Path() + name), kRewritten) << name;
}

TEST(FindAndRewriteBookshelf, EmptyListingIsReportedWithAPause) {
  const std::string sep(1, plat::kPathSep);
  struct tCase {
    std::string location;  // after the temporary directory's path
    std::string shown;
  } cases[] = {
      {"missing", "missing" + sep},
      {"missing" + sep, "missing" + sep},
      // The ending test is case-sensitive: this is taken as a directory.
      {"BOOKSHELF.HTML", "BOOKSHELF.HTML" + sep},
      {"none*.html", "none*.html"},
      {"missing" + sep + "bookshelf.html", "missing" + sep + "bookshelf.html"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.location);
    tScopedTempDir temp;
    WriteFileBytes(temp.Path() + "BOOKSHELF.HTML", kPage);
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input = {"ignored"};
    FindAndRewriteBookshelf(ctx, temp.Path() + c.location);
    EXPECT_EQ(console.Out, "Error: No input file[s] found in " + temp.Path() + c.shown + "\n");
    EXPECT_EQ(console.Reads, 1);
    EXPECT_EQ(ReadFileBytes(temp.Path() + "BOOKSHELF.HTML"), kPage);
  }
}

TEST(FindAndRewriteBookshelf, HiddenPageIsRewritten) {
  // Hidden is a file attribute on Windows; a POSIX name that begins with a dot is something
  // else, and such names are listed like any other.
  if (plat::kPathSep != '\\') GTEST_SKIP() << "no hidden attribute on this platform";
  tScopedTempDir temp;
  const std::string page = temp.Path() + "bookshelf.html";
  WriteFileBytes(page, kPage);
  ASSERT_EQ(std::system(("attrib +h \"" + page + "\"").c_str()), 0);
  tFakeConsole console;
  tTestContext ctx(console);
  FindAndRewriteBookshelf(ctx, temp.Path());
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(ReadFileBytes(page), kRewritten);
}

TEST(FindAndRewriteBookshelf, DirectoryWithoutBookshelfPageIsQuiet) {
  tScopedTempDir temp;
  WriteFileBytes(temp.Path() + "index.html", kPage);
  tFakeConsole console;
  tTestContext ctx(console);
  FindAndRewriteBookshelf(ctx, temp.Path());
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(console.Reads, 0);
  EXPECT_EQ(ReadFileBytes(temp.Path() + "index.html"), kPage);
}

TEST(FindAndRewriteBookshelf, UnreadablePageIsReportedAndLeftAlone) {
  // A directory by the page's name lists like a page but cannot be read as one.
  tScopedTempDir temp;
  const std::string page = temp.Path() + "bookshelf.html";
  MakeDir(page);
  WriteFileBytes(page + plat::kPathSep + "keep.txt", "x");
  tFakeConsole console;
  tTestContext ctx(console);
  FindAndRewriteBookshelf(ctx, temp.Path());
  EXPECT_EQ(console.Out, "Error: Cannot read " + page + "\n");
  EXPECT_EQ(console.Reads, 1);
  EXPECT_TRUE(std::filesystem::is_directory(page));
  EXPECT_EQ(NamesIn(page), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFileBytes(page + plat::kPathSep + "keep.txt"), "x");
}

// A bookshelf page in UTF-16 is rewritten as its UTF-8 twin is, and stays in its form; one
// with NUL bytes and no UTF-16 mark is no text, reported and left alone.
TEST(FindAndRewriteBookshelf, TheFormsOfAPage) {
  struct tCase {
    const char* name;
    std::string before, after;
    std::string message;  // "@" stands for the page's path
  } cases[] = {
      {"UTF-16 LE", EncodeUtf16(kPage, tTextForm::Utf16Le),
       EncodeUtf16(kRewritten, tTextForm::Utf16Le), ""},
      {"UTF-16 BE", EncodeUtf16(kPage, tTextForm::Utf16Be),
       EncodeUtf16(kRewritten, tTextForm::Utf16Be), ""},
      {"UTF-16 without its mark", EncodeUtf16(kPage, tTextForm::Utf16Le).substr(2),
       EncodeUtf16(kPage, tTextForm::Utf16Le).substr(2), "@ is not a text file.\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir temp;
    const std::string page = temp.Path() + "bookshelf.html";
    WriteFileBytes(page, c.before);
    tFakeConsole console;
    tTestContext ctx(console);
    const tRewriteTally tally = FindAndRewriteBookshelf(ctx, temp.Path());
    std::string message = c.message;
    if (!message.empty()) message = page + message.substr(1);
    EXPECT_EQ(console.Out, message);
    EXPECT_EQ(tally.Problems, message.empty() ? 0 : 1);
    EXPECT_EQ(ReadFileBytes(page), c.after);
    EXPECT_EQ(NamesIn(temp.Path()), std::vector<std::string>{"bookshelf.html"});
  }
}

// Asked to stop, the run drops the new page before anything of it is written.
TEST(FindAndRewriteBookshelf, AStopKeepsThePageAsItWas) {
  tScopedTempDir temp;
  WriteFileBytes(temp.Path() + "bookshelf.html", kPage);
  tFakeConsole console;
  tTestContext ctx(console);
  ctx.StopFlag.Ask(1);
  std::string line;
  try {
    FindAndRewriteBookshelf(ctx, temp.Path());
  } catch (const tStopped& e) {
    line = e.what();
    EXPECT_EQ(e.Signal, 1);
  }
  EXPECT_EQ(line,
            "Stopped before " + temp.Path() + "bookshelf.html was rewritten; it is as it was.");
  EXPECT_EQ(ReadFileBytes(temp.Path() + "bookshelf.html"), kPage);
  EXPECT_EQ(NamesIn(temp.Path()), std::vector<std::string>{"bookshelf.html"});
}

TEST(FindAndRewriteBookshelf, FailedSaveEndsTheRunAndKeepsThePage) {
  tScopedTempDir temp;
  WriteFileBytes(temp.Path() + "bookshelf.html", kPage);
  tFakeConsole console;
  tTestContext ctx(console);
  plat::tInjectedFault fault(plat::tInjectedFault::Rename, plat::kErrorAccessDenied);
  ctx.Fault = &fault;
  EXPECT_THROW(FindAndRewriteBookshelf(ctx, temp.Path()), tFatalError);
  EXPECT_EQ(ReadFileBytes(temp.Path() + "bookshelf.html"), kPage);
}

}  // namespace

namespace {

// A page bigger than the program holds (the limit lowered for the test) ends the run with
// the page named and untouched: never a short file, never "1 page rewritten".
TEST(FindAndRewriteBookshelf, APageTooLargeToHoldEndsTheRunAndIsLeftAlone) {
  tScopedTempDir temp;
  tFakeConsole console;
  tTestContext ctx(console);
  const std::string page = kPage + std::string(300, 'x') + "\n";
  WriteFileBytes(temp.Path() + "bookshelf.html", page);
  ctx.MaxPageBytes = page.size() - 1;
  try {
    FindAndRewriteBookshelf(ctx, temp.Path());
    ADD_FAILURE() << "no error";
  } catch (const tFatalError& e) {
    EXPECT_EQ(std::string(e.what()), temp.Path() + "bookshelf.html is too large.");
  }
  EXPECT_EQ(ReadFileBytes(temp.Path() + "bookshelf.html"), page);
  EXPECT_EQ(NamesIn(temp.Path()), std::vector<std::string>{"bookshelf.html"});
  ctx.MaxPageBytes = page.size();
  EXPECT_EQ(FindAndRewriteBookshelf(ctx, temp.Path()).Rewritten, 1);
}

// A page whose blocks a second default run would move again; with `once` the first run
// tidies it as a default run does and marks it, and a second run leaves it as it is.
TEST(FindAndRewriteBookshelf, OnceTidiesAPageOnce) {
  const std::string page =
      "<html>\n<body>\n<table x>\n<tr>\n<td>\n"
      "<p class=\"bookshelfbody\"><a href=\"x.html\">X</a></p>\n"
      "<div id=\"a\">\n<p>a</p>\n</div>\n<div id=\"b\">\n<p>b</p>\n</div>\n"
      "</td>\n</tr>\n</table>\n</body>\n</html>\n";
  tScopedTempDir temp;
  const std::string path = temp.Path() + "bookshelf.html";
  WriteFileBytes(path, page);
  const tTestContext ctx;
  FindAndRewriteBookshelf(ctx, temp.Path(), false);
  const std::string once = ReadFileBytes(path);
  FindAndRewriteBookshelf(ctx, temp.Path(), false);
  ASSERT_NE(ReadFileBytes(path), once) << "a second default run changes nothing here";

  WriteFileBytes(path, page);
  tRewriteTally first = FindAndRewriteBookshelf(ctx, temp.Path(), false, true);
  EXPECT_EQ(ReadFileBytes(path), once + std::string(kTidiedMark) + "\r\n");
  EXPECT_EQ(first.Rewritten, 1);
  EXPECT_EQ(first.Current, 0);
  const std::string marked = ReadFileBytes(path);
  tRewriteTally second = FindAndRewriteBookshelf(ctx, temp.Path(), false, true);
  EXPECT_EQ(ReadFileBytes(path), marked);
  EXPECT_EQ(second.Rewritten, 0);
  EXPECT_EQ(second.Current, 1);
}

}  // namespace
