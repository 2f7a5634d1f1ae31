/*
 * Checks how a table of contents is cut down to its topic lines and how one such line is split
 * into link and title. A reading case writes its bytes as toc.htm in a fresh temporary folder,
 * loads them through ReadTopicLines, and compares the console output before the document, which is
 * null when loading fails. The ParseTocLink cases need no file or console, since that function
 * works on the string alone.
 */
#include "TocReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestUtil.h"
#include "TextForm.h"

namespace {

using Lines = std::vector<std::string>;

std::string JoinLf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

Lines DocumentLines(tTxtFile& doc) {
  Lines lines;
  doc.GoTop();
  while (doc.NextLine()) lines.push_back(doc.GetLine());
  return lines;
}

const char kScript[] = "<script type=\"text/javascript\">";

struct tTocCase {
  const char* name;
  Lines toc;
  Lines topics;         // empty: no document expected
  std::string message;  // printed after "Loading toc.htm"
};

TEST(ReadTopicLines, CutsTheTocDownToItsTopicLines) {
  // Adjacent strings without a comma are one line, so in the first case the script link and the
  // topic link share it. List markup is cut as plain text: an empty list item leaves nothing and
  // its line goes, while an item holding one blank leaves a blank line, which stays unless only
  // blank lines follow. An id attribute goes only with a blank before it and a closing quote.
  const tTocCase cases[] = {
      {"example set",
       {"<html><head><title>Contents</title></head>", "<body>",
        "<ul id=\"expand1\" class=\"tree\">",
        "<li class=\"subnodes\"><a href='javascript:toggle(1)'><img src=\"plus.gif\"></a>"
        "<a href=\"intro.htm\" id=\"e1\">Introduction</a>",
        "<ul id=\"expand2\">", "<li><a href=\"a.htm\" title=\"A tip\">Topic A</a></li>", "</ul>",
        "</li>", "</ul>", kScript, "function toggle(n) {}", "</script>", "</body></html>"},
       {"<a href='javascript:toggle(1)'><img src=\"plus.gif\"></a><a href=\"intro.htm\">"
        "Introduction</a>",
        "<a href=\"a.htm\" title=\"A tip\">Topic A</a>"},
       ""},
      {"no script line: only trailing blank lines go",
       {"<ul id=\"expand\">", "<a href=\"a.htm\">A</a>", "", "<a href=\"b.htm\">B</a>", " ", "\t",
        ""},
       {"<a href=\"a.htm\">A</a>", "", "<a href=\"b.htm\">B</a>"},
       ""},
      {"the line right after the marker is not searched for the script",
       {"<ul id=\"expand\">", "<script x>", "<a href=\"a.htm\">A</a>"},
       {"<script x>", "<a href=\"a.htm\">A</a>"},
       ""},
      {"list markup cut out, lines that are only markup deleted",
       {"<ul id=\"expand\">", "<li></li>", "<li> </li>", "<ul>", "<li>X</li>", "</ul>", kScript},
       {" ", "X"},
       ""},
      {"a blank left by markup is dropped at the end",
       {"<ul id=\"expand\">", "<li>X</li>", "<li> </li>", kScript},
       {"X"},
       ""},
      {"nested list openers dropped with whatever they hold",
       {"<ul id=\"expand\">", "<ul id=\"e2\">", "<ul id=\"e3\"><a href=\"gone.htm\">G</a>",
        "<a href=\"a.htm\">A</a>", "<ul id=\"e4\">"},
       {"<a href=\"a.htm\">A</a>"},
       ""},
      {"the first id attribute of a line goes, a second stays",
       {"<ul id=\"expand\">", "<a href=\"a.htm\" id=\"x\">A</a> id=\"y\"", "id=\"z\" no blank",
        "<a id=\"open"},
       {"<a href=\"a.htm\">A</a> id=\"y\"", "id=\"z\" no blank", "<a id=\"open"},
       ""},
      {"a start marker with blanks before it is not one",
       {"<html>", "  <ul id=\"expand\">", "<a href=\"a.htm\">A</a>"},
       {},
       "No topics found in toc.htm\n"},
      {"nothing but blank lines after the marker",
       {"<ul id=\"expand\">", "", "   ", "<li></li>", kScript},
       {},
       "No topics found in toc.htm\n"},
      {"an empty file", {}, {}, "No topics found in toc.htm\n"},
  };
  for (const tTocCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    WriteFileBytes(dir.Path() + "toc.htm", JoinLf(c.toc));
    tProblems problems(ctx);
    std::unique_ptr<tTxtFile> doc = ReadTopicLines(ctx, dir.Path(), problems);
    EXPECT_EQ(console.Out, "Loading toc.htm\n" + c.message);
    if (c.topics.empty()) {
      EXPECT_EQ(doc, nullptr);
      continue;
    }
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(DocumentLines(*doc), c.topics);
    EXPECT_EQ(doc->FileName, "");
    EXPECT_EQ(console.Reads, 0);
  }
}

// The forms a toc.htm comes in from editors: each gives the same topic lines, as UTF-8.
TEST(ReadTopicLines, ReadsTheTocInEachTextForm) {
  // The first two lines end in CRLF and the last in LF alone. The expected topics hold neither, so
  // both kinds of line end must be recognised in one file.
  const std::string toc =
      "<ul id=\"expand\">\r\n<li><a href=\"\xE8\xA1\xA8.htm\">\xE8\xA1\xA8</a></li>\r\n"
      "<a href=\"b.htm\">B</a>\n";
  const Lines topics = {"<a href=\"\xE8\xA1\xA8.htm\">\xE8\xA1\xA8</a>", "<a href=\"b.htm\">B</a>"};
  struct tCase {
    const char* name;
    std::string bytes;
    Lines topics;  // empty: no document expected
    std::string message;
  } cases[] = {
      {"UTF-8 with a byte-order mark before the start marker", "\xEF\xBB\xBF" + toc, topics, ""},
      {"UTF-16 LE", EncodeUtf16(toc, tTextForm::Utf16Le), topics, ""},
      {"UTF-16 BE", EncodeUtf16(toc, tTextForm::Utf16Be), topics, ""},
      {"UTF-16 with a UTF-8 mark inside", EncodeUtf16("\xEF\xBB\xBF" + toc, tTextForm::Utf16Le),
       topics, ""},
      {"a mark that is not at the start hides the marker",
       "<html>\n\xEF\xBB\xBF" + toc,
       {},
       "No topics found in toc.htm\n"},
      {"UTF-16 without a mark: NUL bytes",
       EncodeUtf16(toc, tTextForm::Utf16Le).substr(2),
       {},
       "@toc.htm is not a text file.\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    WriteFileBytes(dir.Path() + "toc.htm", c.bytes);
    tProblems problems(ctx);
    std::unique_ptr<tTxtFile> doc = ReadTopicLines(ctx, dir.Path(), problems);
    std::string message = c.message;
    // The "@" stands for the folder path, which is known only once the temporary folder exists.
    // Messages without it name just the file.
    if (!message.empty() && message[0] == '@') message = dir.Path() + message.substr(1);
    EXPECT_EQ(console.Out, "Loading toc.htm\n" + message);
    if (c.topics.empty()) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(problems.Total(), 1);
      continue;
    }
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(DocumentLines(*doc), c.topics);
  }
}

TEST(ReadTopicLines, ReportsAMissingToc) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  // The content would do as a table of contents; only the file name keeps it from being read.
  WriteFileBytes(dir.Path() + "index.htm", "<ul id=\"expand\">\n<a href=\"a.htm\">A</a>\n");
  tProblems problems(ctx);
  EXPECT_EQ(ReadTopicLines(ctx, dir.Path(), problems), nullptr);
  EXPECT_EQ(problems.Total(), 1);
  // The folder is listed before the loading message is written, so that message is absent here.
  EXPECT_EQ(console.Out, "Error: No toc.htm file found in " + dir.Path() + "\n");
  EXPECT_EQ(console.Reads, 0);
}

// ParseTocLink prints nothing itself: `message` is compared with a text built from `Shown`, and an
// empty one also means that NotALink must be false.
struct tLinkCase {
  std::string line;
  std::string href;
  std::string title;
  std::string message;  // what the walk reports (with a pause); empty: nothing
};

TEST(ParseTocLink, ReadsOneTopicLine) {
  // The link with a tip is first read as a.htm" title="A tip, up to the quote and bracket that end
  // the tag, and then cut at the title. A blank before that bracket, or after the closing tag,
  // leaves no usable link but is not reported. A leading script link is cut off before the rest is
  // judged, so in the last case `Shown` holds just the bold text; an unclosed one is not cut.
  const tLinkCase cases[] = {
      {"<a href=\"b.htm#part2\">Part 2</a>", "b.htm#part2", "Part 2", ""},
      {"<a href=\"a.htm\" title=\"A tip\">Topic A</a>", "a.htm", "Topic A", ""},
      {"<a href='javascript:toggle(1)'><img src=\"plus.gif\"></a><a href=\"intro.htm\">"
       "Introduction</a>",
       "intro.htm", "Introduction", ""},
      {"<a href=\"sub/p.htm\"> \t Spaced\x01 </a>", "sub/p.htm", "Spaced", ""},
      {"<a href=\"e.htm\"></a>", "e.htm", "", ""},
      {"<a href=\"x.htm\">\xC3\xA9t\xC3\xA9 &amp; co</a>", "x.htm", "\xC3\xA9t\xC3\xA9 &amp; co",
       ""},
      // Not a usable link: empty, silently.
      {"<a href=\"a.htm\">A</a> ", "", "", ""},
      {"<a href=\"a.htm\" >A</a>", "", "", ""},
      {"<table><tr><td>", "", "", ""},
      // Unreadable: the walk reports them.
      {"", "", "", "not <a href=>: \"\""},
      {" <a href=\"a.htm\">A</a>", "", "", "not <a href=>: \" <a href=\"a.htm\">A</a>\""},
      {"<A HREF=\"a.htm\">A</A>", "", "", "not <a href=>: \"<A HREF=\"a.htm\">A</A>\""},
      {"<a href='javascript:toggle(2)'>open", "", "",
       "not <a href=>: \"<a href='javascript:toggle(2)'>open\""},
      {"<a href='javascript:t()'></a><b>x</b>", "", "", "not <a href=>: \"<b>x</b>\""},
  };
  for (const tLinkCase& c : cases) {
    SCOPED_TRACE(c.line);
    const tTocLine read = ParseTocLink(c.line);
    EXPECT_EQ(read.Link.Href, c.href);
    EXPECT_EQ(read.Link.Title, c.title);
    EXPECT_EQ(read.NotALink, !c.message.empty());
    if (read.NotALink) {
      EXPECT_EQ("not <a href=>: \"" + std::string(read.Shown) + "\"", c.message);
    }
  }
}

}  // namespace
