/*
 * Tests that navigation tables are written byte for byte as expected, recognised again by their
 * lines, and found in a text by their first line. Expected lines come from the golden namespace,
 * which spells them separately from NavTable.cpp, so a change to the markup on one side alone
 * fails here. LinesOf and Length link the two halves: they cut a written table into lines and hand
 * these to TableLength. Most tests are tables of named cases run by one loop at the end, so a new
 * case is usually one more row.
 */
#include "NavTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Languages.h"
#include "NavTableGolden.h"
#include "Utf8.h"

namespace {

using namespace golden;
using Lines = std::vector<std::string>;

// The same texts as the ENU row, written out so that the expected lines can be read without the
// language table.
const tNavText kEnglish = {"Next Topic", "Previous Topic"};

// Built from the language table itself, so a row added there is covered by the tests that loop
// over these texts without a change here.
std::vector<tNavText> AllTexts() {
  std::vector<tNavText> all;
  for (const tLanguage& row : AllLanguages()) {
    all.push_back({Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)});
  }
  return all;
}

// The lines of `text`, each of which is followed by CR LF there.
Lines LinesOf(const std::string& text) {
  Lines lines;
  // Each search starts behind the last CR LF. An empty line is kept as an empty string, but bytes
  // after the final CR LF are dropped, so this cannot show that a text ends properly.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

size_t Length(const Lines& lines) {
  // The views point into the strings of lines, which the caller keeps alive until TableLength has
  // returned.
  std::vector<std::string_view> views(lines.begin(), lines.end());
  return TableLength(views);
}

// Links from a page in a folder climb to the help directory first; a quotation mark in a
// link or title would end the attribute, so it is written as &quot;.
TEST(NavigationTable, HasACellForEachNeighbourWithALinkOrTitle) {
  const TopicLink a{"a.htm#x", "Topic A"};
  // The bare & and the two-byte UTF-8 character must reach the alt text unchanged.
  const TopicLink b{"sub/b.htm", "B & \xC3\xA9"};
  const TopicLink untitled{"u.htm", ""};
  struct tCase {
    const char* name;
    // In the order of NavigationTable's parameters, next before prev, although the table shows the
    // previous topic's cell first.
    TopicLink next, prev;
    Lines table;
    // Cases that name no page use one in the help directory itself, whose links and images need no
    // "../".
    const char* page = "p.htm";
  };
  // On the page a/b/p.htm, the link a/x.htm#s shares the folder a, so it climbs one level to
  // ../x.htm#s, while c/d.htm shares none and climbs two. The images lie in the help directory, so
  // they climb by the page's full depth. In the quotes case only the quotation marks change; the
  // &amp; already in the title is not escaped again.
  const tCase cases[] = {
      {"both neighbours",
       b,
       a,
       {kTableStart, kRowStart, kCellStart, PrevCell("a.htm#x", "Previous Topic: Topic A"), kGap,
        kCellStart, NextCell("sub/b.htm", "Next Topic: B & \xC3\xA9"), kRowEnd, kTableEnd}},
      {"previous only",
       {},
       a,
       {kTableStart, kRowStart, kCellStart, PrevCell("a.htm#x", "Previous Topic: Topic A"), kRowEnd,
        kTableEnd}},
      {"next only",
       b,
       {},
       {kTableStart, kRowStart, kCellStart, NextCell("sub/b.htm", "Next Topic: B & \xC3\xA9"),
        kRowEnd, kTableEnd}},
      {"neighbours without titles get their cells all the same",
       untitled,
       untitled,
       {kTableStart, kRowStart, kCellStart, PrevCell("u.htm", "Previous Topic: "), kGap, kCellStart,
        NextCell("u.htm", "Next Topic: "), kRowEnd, kTableEnd}},
      {"the empty link of a toc line that holds none gets no cell",
       {},
       {},
       {kTableStart, kRowStart, kRowEnd, kTableEnd}},
      {"a page two folders deep",
       {"c/d.htm", "D"},
       {"a/x.htm#s", "X"},
       {kTableStart, kRowStart, kCellStart,
        PrevCell("../x.htm#s", "Previous Topic: X", "../../574.png"), kGap, kCellStart,
        NextCell("../../c/d.htm", "Next Topic: D", "../../573.png"), kRowEnd, kTableEnd},
       "a/b/p.htm"},
      {"a link out of the help set from a folder",
       {"http://example.org/x.htm", "Web"},
       {"a/b/q.htm", "Q"},
       {kTableStart, kRowStart, kCellStart, PrevCell("b/q.htm", "Previous Topic: Q", "../574.png"),
        kGap, kCellStart, NextCell("http://example.org/x.htm", "Next Topic: Web", "../573.png"),
        kRowEnd, kTableEnd},
       "a/p.htm"},
      {"quotes",
       {"q\"x.htm", "Say \"hi\" &amp; go"},
       {"./b.htm", "B"},
       {kTableStart, kRowStart, kCellStart, PrevCell("./b.htm", "Previous Topic: B"), kGap,
        kCellStart, NextCell("q&quot;x.htm", "Next Topic: Say &quot;hi&quot; &amp; go"), kRowEnd,
        kTableEnd}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected;
    // Compared as one text with its line ends, not through LinesOf, so a missing or extra CR LF
    // fails too.
    for (const std::string& line : c.table) expected += line + "\r\n";
    EXPECT_EQ(NavigationTable(c.page, c.next, c.prev, kEnglish), expected);
  }
}

// Whatever the neighbours, the page's folder and the language, the table written is
// recognised whole, and without its last line it is not.
TEST(NavigationTable, IsRecognisedAsWritten) {
  // The fifth link holds a cell's own markup with the other button's image, which could pass for
  // the end of the link if its quotation marks were not escaped. The last neighbour has a title
  // but no link and still gets a cell. Six neighbours on either side, three pages and eight
  // languages make 864 tables.
  const std::vector<TopicLink> neighbours = {
      {},
      {"a.htm", "Topic A"},
      {"sub/b.htm#s", "B \"2\" & <i>"},
      {"http://example.org/", "Web"},
      {"q\" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: z", "Next Topic: D"},
      {"", "No link"}};
  for (const tNavText& texts : AllTexts()) {
    for (const char* page : {"p.htm", "a/p.htm", "a/b/p.htm"}) {
      for (const TopicLink& next : neighbours) {
        for (const TopicLink& prev : neighbours) {
          const Lines lines = LinesOf(NavigationTable(page, next, prev, texts));
          SCOPED_TRACE(testing::PrintToString(lines));
          // Must be an ASSERT: it leaves the test at once, where lines.end() - 1 below would be
          // undefined for an empty list.
          ASSERT_GE(lines.size(), 4u);
          EXPECT_LE(lines.size(), kMaxTableLines);
          EXPECT_EQ(Length(lines), lines.size());
          // The closing line is required, so a table cut short counts as none at all and not as a
          // shorter one.
          EXPECT_EQ(Length(Lines(lines.begin(), lines.end() - 1)), 0u);
        }
      }
    }
  }
}

// The lengths add up from two opening lines, two for each cell, one for the gap between two cells
// and two closing lines: 4, 6 or 9.
TEST(TableLength, RecognisesExactlyTheTablesNavstampWrites) {
  const std::string prev = PrevCell("a.htm", "Previous Topic: A");
  const std::string next = NextCell("b.htm", "Next Topic: B");
  struct tCase {
    const char* name;
    Lines lines;
    size_t length;
  };
  // In the case with the cell's own markup, the line reads both as a previous and as a next cell,
  // since each place where the link might end is tried. The row ends right after it, so it counts
  // as a single cell: 2 + 2 + 2 lines. With two languages, the previous cell gives bit 0 and the
  // next cell bit 1, which share nothing; the table is then tried as a single cell and fails,
  // because a gap stands where the row should end.
  const tCase cases[] = {
      {"no cells", {kTableStart, kRowStart, kRowEnd, kTableEnd}, 4},
      {"previous only", {kTableStart, kRowStart, kCellStart, prev, kRowEnd, kTableEnd}, 6},
      {"next only", {kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd}, 6},
      {"both",
       {kTableStart, kRowStart, kCellStart, prev, kGap, kCellStart, next, kRowEnd, kTableEnd},
       9},
      {"lines after it do not matter", {kTableStart, kRowStart, kRowEnd, kTableEnd, kTableEnd}, 4},
      {"links relative to a folder, quotes as &quot;",
       {kTableStart, kRowStart, kCellStart,
        Cell("../../a.htm", "../../574.png", "Previous Topic: Say &quot;hi&quot;"), kGap,
        kCellStart, Cell("../b%20c.htm#x", "../573.png", "Next Topic: B"), kRowEnd, kTableEnd},
       9},
      {"any link and title, quotes and the cell's own markup included",
       {kTableStart, kRowStart, kCellStart,
        PrevCell("x\" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: y",
                 "Previous Topic: \" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: x"),
        kRowEnd, kTableEnd},
       6},
      {"an empty link",
       {kTableStart, kRowStart, kCellStart, PrevCell("", "Previous Topic: A"), kRowEnd, kTableEnd},
       6},
      {"not a table", {"<table>", kRowStart, kRowEnd, kTableEnd}, 0},
      {"a byte differs in the table line",
       {"<table cellpadding=\"0\" cellspacing=\"0\" border=\"1\">", kRowStart, kRowEnd, kTableEnd},
       0},
      {"a blank in the row line", {kTableStart, "<tr valign=\"top\"> ", kRowEnd, kTableEnd}, 0},
      {"no </table>", {kTableStart, kRowStart, kRowEnd}, 0},
      {"a line between", {kTableStart, kRowStart, "", kRowEnd, kTableEnd}, 0},
      {"a cell without its <td> line", {kTableStart, kRowStart, prev, kRowEnd, kTableEnd}, 0},
      {"an edited cell",
       {kTableStart, kRowStart, kCellStart,
        "<p class=\"bodytext\"><a href=\"a.htm\" target=\"_self\"><img src=\"574.png\" "
        "alt=\"Previous Topic: A\" height=\"16px\" width=\"20px\" vspace=\"0\" hspace=\"0\" "
        "align=\"bottom\" border=\"0\"></a></p></td>",
        kRowEnd, kTableEnd},
       0},
      {"an alt text of no language",
       {kTableStart, kRowStart, kCellStart, Cell("a.htm", "574.png", "Back: A"), kRowEnd,
        kTableEnd},
       0},
      {"the previous button with the next text",
       {kTableStart, kRowStart, kCellStart, Cell("a.htm", "574.png", "Next Topic: A"), kRowEnd,
        kTableEnd},
       0},
      {"an image in another folder",
       {kTableStart, kRowStart, kCellStart, Cell("a.htm", "img/574.png", "Previous Topic: A"),
        kRowEnd, kTableEnd},
       0},
      {"a gap after a single cell",
       {kTableStart, kRowStart, kCellStart, prev, kGap, kRowEnd, kTableEnd},
       0},
      {"a gap before a next cell alone",
       {kTableStart, kRowStart, kGap, kCellStart, next, kRowEnd, kTableEnd},
       0},
      {"the cells the wrong way round",
       {kTableStart, kRowStart, kCellStart, next, kGap, kCellStart, prev, kRowEnd, kTableEnd},
       0},
      {"two languages in one table",
       {kTableStart, kRowStart, kCellStart, prev, kGap, kCellStart,
        Cell("b.htm", "573.png", "Rubrique suivante: B"), kRowEnd, kTableEnd},
       0},
      {"nothing", {}, 0},
  };
  // EXPECT with the case's name lets the remaining cases run after a failure and tells which one
  // failed.
  for (const tCase& c : cases) EXPECT_EQ(Length(c.lines), c.length) << c.name;
}

// Both sides take their texts from the language table, so this checks that each row is recognised,
// not that its wording is right.
TEST(TableLength, KnowsEveryLanguage) {
  for (const tNavText& texts : AllTexts()) {
    SCOPED_TRACE(texts.NextTopicText);
    EXPECT_EQ(Length({kTableStart, kRowStart, kCellStart,
                      Cell("a.htm", "574.png", texts.PrevTopicText + ": A"), kGap, kCellStart,
                      Cell("b.htm", "573.png", texts.NextTopicText + ": B"), kRowEnd, kTableEnd}),
              9u);
    // The colon belongs to the prefix: the right words followed by a blank alone are not enough.
    EXPECT_EQ(Length({kTableStart, kRowStart, kCellStart,
                      Cell("a.htm", "574.png", texts.PrevTopicText + " A"), kRowEnd, kTableEnd}),
              0u);
  }
}

// A hit needs a line start before it and CR LF straight after it.
TEST(FindTableLine, FindsOnlyWholeFirstLines) {
  const std::string line = std::string(kTableStart) + "\r\n";
  struct tCase {
    const char* name;
    std::string text;
    size_t from, found;
  };
  // The line "<p>" and its CR LF take five bytes, hence the offset 5. Starting at line.size()
  // passes over the first of two equal lines and finds the second. With the x in front, the match
  // would begin at offset 1, behind a byte that is no line feed.
  const tCase cases[] = {
      {"at the start", line, 0, 0},
      {"after a line", "<p>\r\n" + line, 0, 5},
      {"from a later line", line + line, line.size(), line.size()},
      {"behind other bytes", "x" + line, 0, std::string::npos},
      {"with more bytes on its line", std::string(kTableStart) + " \r\n", 0, std::string::npos},
      {"nothing", "<p>\r\n", 0, std::string::npos},
  };
  for (const tCase& c : cases) EXPECT_EQ(FindTableLine(c.text, c.from), c.found) << c.name;
}

}  // namespace
