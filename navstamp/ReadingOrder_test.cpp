#include "ReadingOrder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Errors.h"
#include "TestUtil.h"

namespace {

// The entries that ReadContentsOrder reads from the files `files` (name, bytes), the first
// of them given with -toc and `select`: "href|title" each, or the problems' lines.
std::vector<std::string> EntriesOf(const std::vector<std::pair<std::string, std::string>>& files,
                                   const std::string& select = "") {
  tScopedTempDir dir;
  std::filesystem::create_directories(dir.Path() + "syn");
  for (const auto& [name, bytes] : files) WriteFileBytes(dir.Path() + name, bytes);
  const plat::tDirectory help(dir.Path());
  tFakeConsole console;
  tTestContext ctx(console);
  tProblems problems(ctx, false);
  const auto order = ReadContentsOrder(ctx, help, {files.front().first}, select, problems);
  std::vector<std::string> entries;
  if (!order) {
    entries.push_back(console.Out);
    return entries;
  }
  for (const tTocEntry& e : order->Entries) {
    entries.push_back(e.Read.Link.Href + "|" + e.Read.Link.Title);
  }
  return entries;
}

// One reading order, given in each kind of file: every kind gives the same entries.
TEST(ReadContentsOrder, EveryKindOfFileGivesTheSameOrder) {
  const std::vector<std::string> expected = {"a.htm|A &amp; B", "syn/b.htm|Bee", "c.htm|C"};
  const struct {
    const char* name;
    std::string file, bytes, select;
  } cases[] = {
      {"a contents page", "contents.html",
       "<html><body><nav><a href=\"x.htm\">X</a></nav><div class=\"toc\"><ul>"
       "<li><a href=\"a.htm\">A &amp;\n  B</a><ul><li><a href=\"syn/b.htm\"><b>Bee</b></a>"
       "</ul><li><a href=\"c.htm#top\">C</a><li><a href=\"a.htm#again\">A</a></ul></div>",
       "div.toc"},
      {"an HTML Help contents file", "toc.hhc",
       "<HTML><BODY><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A &amp; "
       "B\"><param name=\"Local\" value=\"a.htm\"></OBJECT><UL><LI><OBJECT "
       "type=\"text/sitemap\"><param name=\"Name\" value=\"Bee\"><param name=\"Local\" "
       "value=\"syn\\b.htm\"></OBJECT></UL><LI><OBJECT type=\"text/sitemap\"><param "
       "name=\"Name\" value=\"C\"><param name=\"Local\" value=\"c.htm\"></OBJECT></UL>",
       ""},
      {"a plain list", "order.txt", "a.htm\tA & B\r\nsyn/b.htm\tBee\r\n\r\nc.htm\t C \r\n", ""},
      {"a list in a folder", "syn/order.txt", "../a.htm\tA & B\nb.htm\tBee\n../c.htm\tC\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntriesOf({{c.file, c.bytes}}, c.select), expected);
  }
}

// Where a target leads: from the contents file's folder, into the help directory, each page
// once; what names no page of the set is no entry.
TEST(ReadContentsOrder, TargetsAreTakenFromTheFileFolder) {
  const struct {
    const char* href;
    const char* entry;  // "" for none
  } cases[] = {
      {"struct.Abi.html", "syn/struct.Abi.html"},
      {"../index.html", "index.html"},
      {"./x/../y.html#part", "syn/y.html"},
      {"page.html?v=2", "syn/page.html?v=2"},
      {"  spaced.html ", "syn/spaced.html"},
      {"../../out.html", ""},
      {"/abs.html", ""},
      {"https://example.org/a.html", ""},
      {"mailto:a@b", ""},
      {"#here", ""},
      {"folder/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    const std::string page = "<html><body><a href=\"" + std::string(c.href) +
                             "\">T</a><a href=\"last.html\">L</a></body></html>";
    std::vector<std::string> expected;
    if (*c.entry) expected.push_back(std::string(c.entry) + "|T");
    expected.push_back("syn/last.html|L");
    EXPECT_EQ(EntriesOf({{"syn/all.html", page}}), expected);
  }
}

TEST(ReadContentsOrder, ProblemsAreReported) {
  EXPECT_EQ(EntriesOf({{"c.html", "<html><a href=\"http://x/\">X</a>"}}),
            std::vector<std::string>{"Loading c.html\nNo topics found in c.html\n"});
  EXPECT_EQ(EntriesOf({{"c.html", "<html><a href=\"a.htm\">A</a>"}}, "div..x"),
            std::vector<std::string>{
                "Loading c.html\nError: -select \"div..x\" is no CSS selector list.\n"});
}

}  // namespace

namespace {

// The file the reading order comes from is held to the run's page limit, toc.htm and a -toc
// file alike: over it, the run ends naming the file; at it, the file is read.
TEST(ReadingOrder, TheContentsFileIsHeldToTheRunsLimit) {
  const std::string toc = "<ul id=\"expand\">\n<li><a href=\"a.htm\">A</a></li>\n</ul>\n";
  for (const uint64_t limit : {toc.size() - 1, toc.size()}) {
    for (const bool tocFile : {false, true}) {
      SCOPED_TRACE(std::to_string(limit) + (tocFile ? " -toc" : " toc.htm"));
      tScopedTempDir dir;
      const std::string name = tocFile ? "order.htm" : "toc.htm";
      WriteFileBytes(dir.Path() + name, toc);
      const plat::tDirectory help(dir.Path());
      tTestContext ctx;
      ctx.MaxPageBytes = limit;
      tProblems problems(ctx, false);
      std::string error;
      try {
        const auto order = tocFile ? ReadContentsOrder(ctx, help, {name}, "", problems)
                                   : ReadTocOrder(ctx, dir.Path(), problems);
        EXPECT_TRUE(order && order->Pages == 1);
      } catch (const tFatalError& e) {
        error = e.what();
      }
      EXPECT_EQ(error, limit < toc.size() ? dir.Path() + name + " is too large." : "");
    }
  }
}

}  // namespace
