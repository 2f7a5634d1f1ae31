/*
 * Checks that navigation tables are recognised, taken out and written again byte for byte. Small
 * helpers put together the lines of a table, which go straight to TableLength, into a document for
 * RemoveTables, or among random page lines. The last test works on files: it stamps a page, runs
 * -restamp and check over it and compares bytes along the way, so its steps depend on the page
 * state left by the ones before.
 */
#include "TableScanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Languages.h"
#include "Stamper.h"
#include "TestUtil.h"
#include "Utf8.h"

namespace {

using Lines = std::vector<std::string>;

// kTd leaves its cell open and the line from Cell closes it, while kGap is a whole cell on one
// line. A single trailing blank after the row line already gives length 0.
const char kTable[] = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">";
const char kRow[] = "<tr valign=\"top\">";
const char kTd[] = "<td width=\"0\">";
const char kGap[] = "<td width=\"5px\"></td>";

// The arguments go in without escaping. A case that wants an escaped quote passes &quot; itself; a
// raw quote puts cell markup inside the link or title.
std::string Cell(const std::string& href, const std::string& image, const std::string& alt) {
  return "<p class=\"bodytext\"><a href=\"" + href + "\" target=\"_self\"><img src=\"" + image +
         "\" alt=\"" + alt +
         "\" height=\"16px\" width=\"16px\" vspace=\"0\" hspace=\"0\" align=\"bottom\" "
         "border=\"0\"></a></p></td>";
}
// The title comes before the link here, the reverse of Cell, so that a test can name the title
// alone.
std::string Prev(const std::string& title = "A", const std::string& href = "a.htm") {
  return Cell(href, "574.png", "Previous Topic: " + title);
}
std::string Next(const std::string& title = "B", const std::string& href = "b.htm") {
  return Cell(href, "573.png", "Next Topic: " + title);
}

size_t Length(const Lines& lines) {
  std::vector<std::string_view> views(lines.begin(), lines.end());
  return tTableScanner().TableLength(views);
}

TEST(TableScanner, RecognisesExactlyTheTablesNavstampWrites) {
  struct Case {
    const char* name;
    Lines lines;
    size_t length;
  };
  // The expected length follows from the parts: 4 lines for table, row and their ends, 2 more for
  // a single cell, 5 more for both cells with the gap between them. So it is 4, 6 or 9, and
  // otherwise 0, even when the block begins correctly.
  const Case cases[] = {
      {"no cells", {kTable, kRow, "</tr>", "</table>"}, 4},
      {"previous only", {kTable, kRow, kTd, Prev(), "</tr>", "</table>"}, 6},
      {"next only", {kTable, kRow, kTd, Next(), "</tr>", "</table>"}, 6},
      {"both", {kTable, kRow, kTd, Prev(), kGap, kTd, Next(), "</tr>", "</table>"}, 9},
      {"lines after it do not matter", {kTable, kRow, "</tr>", "</table>", "</table>"}, 4},
      {"links relative to a folder, quotes as &quot;",
       {kTable, kRow, kTd,
        Cell("../../a.htm", "../../574.png", "Previous Topic: Say &quot;hi&quot;"), kGap, kTd,
        Cell("../b%20c.htm#x", "../573.png", "Next Topic: B"), "</tr>", "</table>"},
       9},
      {"any link and title, quotes and the cell's own markup included",
       {kTable, kRow, kTd,
        Prev("\" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: x",
             "x\" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: y"),
        "</tr>", "</table>"},
       6},
      {"an empty link", {kTable, kRow, kTd, Prev("A", ""), "</tr>", "</table>"}, 6},
      {"not a table", {"<table>", kRow, "</tr>", "</table>"}, 0},
      {"a byte differs in the table line",
       {"<table cellpadding=\"0\" cellspacing=\"0\" border=\"1\">", kRow, "</tr>", "</table>"},
       0},
      {"a blank in the row line", {kTable, "<tr valign=\"top\"> ", "</tr>", "</table>"}, 0},
      {"no </table>", {kTable, kRow, "</tr>"}, 0},
      {"a line between", {kTable, kRow, "", "</tr>", "</table>"}, 0},
      {"a cell without its <td> line", {kTable, kRow, Prev(), "</tr>", "</table>"}, 0},
      {"an edited cell",
       {kTable, kRow, kTd,
        "<p class=\"bodytext\"><a href=\"a.htm\" target=\"_self\"><img src=\"574.png\" "
        "alt=\"Previous Topic: A\" height=\"16px\" width=\"20px\" vspace=\"0\" hspace=\"0\" "
        "align=\"bottom\" border=\"0\"></a></p></td>",
        "</tr>", "</table>"},
       0},
      {"an alt text of no language",
       {kTable, kRow, kTd, Cell("a.htm", "574.png", "Back: A"), "</tr>", "</table>"},
       0},
      {"the previous button with the next text",
       {kTable, kRow, kTd, Cell("a.htm", "574.png", "Next Topic: A"), "</tr>", "</table>"},
       0},
      {"an image in another folder",
       {kTable, kRow, kTd, Cell("a.htm", "img/574.png", "Previous Topic: A"), "</tr>", "</table>"},
       0},
      {"a gap after a single cell", {kTable, kRow, kTd, Prev(), kGap, "</tr>", "</table>"}, 0},
      {"a gap before a next cell alone", {kTable, kRow, kGap, kTd, Next(), "</tr>", "</table>"}, 0},
      {"the cells the wrong way round",
       {kTable, kRow, kTd, Next(), kGap, kTd, Prev(), "</tr>", "</table>"},
       0},
      {"two languages in one table",
       {kTable, kRow, kTd, Prev(), kGap, kTd, Cell("b.htm", "573.png", "Rubrique suivante: B"),
        "</tr>", "</table>"},
       0},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Length(c.lines), c.length) << c.name;
}

TEST(TableScanner, KnowsEveryLanguage) {
  for (const languagerec& row : AllLanguages()) {
    SCOPED_TRACE(std::string(row.Code));
    // The language rows hold UTF-16, while pages and the scanner's prefixes are UTF-8, so the
    // texts are converted before they go into a cell.
    const std::string next = Utf16ToUtf8(row.NextTopicText);
    const std::string prev = Utf16ToUtf8(row.PrevTopicText);
    EXPECT_EQ(Length({kTable, kRow, kTd, Cell("a.htm", "574.png", prev + ": A"), kGap, kTd,
                      Cell("b.htm", "573.png", next + ": B"), "</tr>", "</table>"}),
              9u);
    // Without the colon after the text the prefix is incomplete, and one such cell makes the whole
    // block count as 0.
    EXPECT_EQ(
        Length({kTable, kRow, kTd, Cell("a.htm", "574.png", prev + " A"), "</tr>", "</table>"}),
        0u);
  }
}

TEST(TableScanner, RemovesEveryTableAndNothingElse) {
  const Lines edited = {kTable, kRow, kTd, Prev("A"), "<!-- mine -->", "</tr>", "</table>"};
  Lines page = {"<html>", kTable, kRow, "</tr>", "</table>", "<body>"};
  Lines expected = {"<html>", "<body>"};
  page.insert(page.end(), edited.begin(), edited.end());
  expected.insert(expected.end(), edited.begin(), edited.end());
  // Two tables in a row, then one inside another, as a page without "<body" gets them.
  for (const Lines& more :
       {Lines{kTable, kRow, kTd, Next(), "</tr>", "</table>"},
        Lines{kTable, kRow, kTd, Prev(), kGap, kTd, Next(), "</tr>", "</table>"},
        Lines{"<p>", kTable, kRow, kTd, Next(), "</tr>"}, Lines{kTable, kRow, "</tr>", "</table>"},
        Lines{"</table>"}}) {
    // The pieces join up: the third ends without its closing table line, the fourth is a complete
    // table, and the fifth supplies the missing line. Once the inner 4 lines go, the outer 6 stand
    // together and are a table too.
    page.insert(page.end(), more.begin(), more.end());
  }
  expected.push_back("<p>");
  // A table that ends the page.
  page.insert(page.end(), {kTable, kRow, "</tr>", "</table>"});

  tTxtFile doc;
  FillDoc(doc, page);
  // Six: one before the body line, two in a row, the inner one, the outer one it completes, and
  // the one that ends the page.
  EXPECT_EQ(tTableScanner().RemoveTables(doc), 6);
  EXPECT_EQ(DocLines(doc), expected);
  EXPECT_EQ(doc.Count(), static_cast<int32_t>(expected.size()));
}

// One run of its own over the page, with `options`; true when it is a check that found the
// page would change.
bool RunOnPage(const stampoptions& options, const std::string& dir, const std::string& href,
               const TopicLink& next, const TopicLink& prev, const navtexts& texts) {
  stamprun run;
  run.Options = options;
  StampPage(dir, href, next, prev, texts, run);
  return !run.Pages.empty() && run.Pages[0].WouldChange;
}

// Random pages and tables: a page stamped and then stamped again with -restamp is as it
// was after the first stamp, a check finds it current, and taking the tables out gives the
// page back.
TEST(TableScanner, RestampingAStampedPageChangesNothing) {
  // Loose table parts among ordinary lines give random pages with fragments that resemble the
  // start or end of a table. The anchors s1 and s10 begin alike, which matters for links to #s1,
  // and the byte FF never occurs in valid UTF-8 but must survive.
  const Lines vocabulary = {"<html>",
                            "<head><title>t</title></head>",
                            "<body>",
                            "<body class=\"x\">",
                            "<p class=\"breadcrumbs\"><a href=\"i.htm\">Home</a></p>",
                            "<a name=\"s1\"></a>",
                            "<a name=\"s10\"></a>",
                            "<p>text</p>",
                            "",
                            " ",
                            "\xC3\xA9\xFF",
                            "</html>",
                            kTable,
                            kRow,
                            kTd,
                            kGap,
                            "</tr>",
                            "</table>",
                            Prev(),
                            Next(),
                            "<table>"};
  const Lines hrefs = {"a.htm",    "sub/b.htm",
                       "c.htm#s1", "",
                       "x\"y.htm", "q\" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: z"};
  const Lines titles = {"", "", "Topic A", "B & \"C\"", "\xE6\x97\xA5", "Next Topic: D"};
  const std::vector<navtexts> languages = [] {
    std::vector<navtexts> all;
    for (const languagerec& row : AllLanguages()) {
      all.push_back({Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)});
    }
    return all;
  }();

  // The fixed seed gives the same engine output on each run, so a failing case can be repeated.
  // Another standard library may map that output to other draws.
  std::mt19937 rng(20091016);
  // Returns a reference into `list`. For a temporary list it is valid only until the end of the
  // full expression, so the result is copied there. An empty list would make size() - 1 wrap
  // around.
  auto pick = [&rng](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
  };
  tFakeConsole console;
  tScopedTempDir dir;
  std::filesystem::create_directory(dir.Path() + "sub");
  const tTableScanner scanner;
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    Lines lines(std::uniform_int_distribution<size_t>(0, 12)(rng));
    for (std::string& line : lines) line = pick(vocabulary);
    tTxtFile unstamped;
    FillDoc(unstamped, lines);
    // RemoveTables works on the copy in `unstamped`, so `lines` stays whole. The checks below
    // expect exactly one table after one stamp, which a table already there would upset.
    if (scanner.RemoveTables(unstamped) > 0) continue;  // a page that holds a table already

    const std::string href = pick(Lines{"p.htm", "p.htm#s1", "sub/p.htm"});
    // Without a "#", find gives npos and substr takes the whole link.
    const std::string path = dir.Path() + href.substr(0, href.find('#'));
    const TopicLink next{pick(hrefs), pick(titles)}, prev{pick(hrefs), pick(titles)};
    const navtexts& texts = pick(languages);
    std::string bytes;
    // One case in three has bare LF line ends, the others CRLF.
    const char* lineEnd = i % 3 == 0 ? "\n" : "\r\n";
    for (const std::string& line : lines) bytes += line + lineEnd;
    WriteFileBytes(path, bytes);

    ASSERT_TRUE(StampPage(dir.Path(), href, next, prev, texts));
    const std::string stamped = ReadFileBytes(path);

    stampoptions restamp, check;
    restamp.Restamp = true;
    check.Check = true;
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), stamped);
    EXPECT_FALSE(RunOnPage(check, dir.Path(), href, next, prev, texts));

    tTxtFile doc;
    doc.Load(path);
    EXPECT_EQ(scanner.RemoveTables(doc), 1);
    EXPECT_EQ(DocLines(doc), lines);

    // A second plain run's table, whatever its neighbours and language, goes as well.
    StampPage(dir.Path(), href, prev, next, pick(languages));
    // The plain run before this swapped the two links and drew a language anew. One -restamp run
    // must take out both tables and bring back the bytes of the first stamp.
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), stamped);

    // Whatever state the page is in, a check says "would change" exactly when a -restamp
    // run changes its bytes.
    WriteFileBytes(path, bytes);
    // Zero to three plain stamps: 0 leaves the page bare, and more than one can leave several
    // tables in it.
    for (int runs = i % 4; runs > 0; --runs) {
      // The inner draw is a coin toss: on one side the previous link also takes the place of the
      // next, so both buttons lead to the same page.
      StampPage(dir.Path(), href, pick(Lines{"p.htm", "p.htm#s1"}) == "p.htm" ? next : prev, prev,
                pick(languages));
    }
    const std::string state = ReadFileBytes(path);
    const bool wouldChange = RunOnPage(check, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), state);
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(wouldChange, ReadFileBytes(path) != state);
  }
}

}  // namespace
