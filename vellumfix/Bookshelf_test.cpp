/*
 * Checks the bookshelf rewrite on small pages held in memory, stating for each page the exact
 * lines it must become. A test hands a pass set and a table of cases to one runner, which fills a
 * page, rewrites it and compares both the lines and the body report. Most tests run a single pass,
 * so a line that a different pass would change must stay as it is. Passes 8 and 9 are tested
 * together, because the moves leave marker lines behind that only pass 9 takes out. The last test
 * runs all nine passes on whole pages, where the output of one rule is the input of the next.
 */
#include "Bookshelf.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {

using tLines = std::vector<std::string>;

// The page comes out in the order of the list only because InsertLine adds after the cursor and
// leaves the cursor on the new line. An empty list leaves a cleared page.
void Fill(tTxtFile& page, const tLines& lines) {
  page.Clear();
  for (const std::string& line : lines) page.InsertLine(line);
}

tLines LinesOf(tTxtFile& page) {
  tLines lines;
  page.GoTop();
  while (page.NextLine()) lines.push_back(page.GetLine());
  return lines;
}

struct tPassCase {
  const char* name;
  tLines before;
  tLines after;
  // True is possible only for a set that holds pass 2, since the other passes never report a
  // missing body.
  bool bodyMissing = false;
};

// Runs `passes` on each case's page and compares the lines and what it reports; nothing is
// printed.
void RunPassCases(tPassSet passes, const std::vector<tPassCase>& cases) {
  for (const tPassCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new page for each case keeps the cursor and the mark of one case out of the next.
    tTxtFile page;
    Fill(page, c.before);
    // The rewrite runs inside this check, so it has to stay ahead of the comparison of the lines
    // below.
    EXPECT_EQ(RewriteBookshelfPage(page, passes).BodyMissing, c.bodyMissing);
    EXPECT_EQ(LinesOf(page), c.after);
  }
}

// Pass 2 compares this text with the whole untrimmed line, so one blank in front of it is enough
// to keep the line.
const char kSpacer[] = "<p class=\"bodytext\">&nbsp;</p>";
// Pass 7 trims a line before comparing it with this text or the next one, so the indented forms
// count too. This one also begins the way pass 8 wants a paragraph to begin; the subheading one
// does not.
const char kShelfSpacer[] = "<p class=\"bookshelfbody\">&nbsp;</p>";
const char kSubSpacer[] = "<p class=\"bookshelfsubheading\">&nbsp;</p>";
// Begins like the shelf spacer but holds a link, so pass 8 starts from it while pass 7 leaves it
// alone.
const char kPara[] = "<p class=\"bookshelfbody\"><a href=\"x.html\">X</a></p>";

// The split falls after the ">" of "><table" and is repeated on the rest. In "<td><table
// a><tr><table b>" the first cut comes after 4 characters, the second after "<tr>", which makes
// three lines. A blank between the two tags means there is no match.
TEST(BookshelfPasses, GluedTablesStartTheirOwnLines) {
  RunPassCases(
      OnlyPass(1),
      {
          {"glued once", {"<div><table a>", "x"}, {"<div>", "<table a>", "x"}},
          {"glued twice", {"<td><table a><tr><table b>"}, {"<td>", "<table a><tr>", "<table b>"}},
          {"blank between stays", {"<div> <table a>"}, {"<div> <table a>"}},
      });
}

TEST(BookshelfPasses, SpacerBetweenTablesGoes) {
  RunPassCases(
      OnlyPass(2),
      {
          {"spacer before a table",
           {"<html>", "<body>", "</table>", kSpacer, "<table x>"},
           {"<html>", "<body>", "</table>", "<table x>"}},
          {"spacer and a closing div before a table",
           {"<html>", "<body>", "</table>", kSpacer, "</div>", "<table x>"},
           {"<html>", "<body>", "</table>", "</div>", "<table x>"}},
          {"the table end in capitals counts",
           {"<html>", "<body>", "</TABLE>", kSpacer, "<table x>"},
           {"<html>", "<body>", "</TABLE>", "<table x>"}},
          {"table end inside a longer line counts",
           {"<html>", "<body>", "<tr></tr></table></div>", kSpacer, "<table x>"},
           {"<html>", "<body>", "<tr></tr></table></div>", "<table x>"}},
          {"no table after the spacer",
           {"<html>", "<body>", "</table>", kSpacer, "<p>x</p>", "<table x>"},
           {"<html>", "<body>", "</table>", kSpacer, "<p>x</p>", "<table x>"}},
          {"no table after the closing div",
           {"<html>", "<body>", "</table>", kSpacer, "</div>", "<p>x</p>"},
           {"<html>", "<body>", "</table>", kSpacer, "</div>", "<p>x</p>"}},
          {"a table tag without its blank is not a table line",
           {"<html>", "<body>", "</table>", kSpacer, "<table>"},
           {"<html>", "<body>", "</table>", kSpacer, "<table>"}},
          {"an indented spacer stays",
           {"<html>", "<body>", "</table>", std::string("  ") + kSpacer, "<table x>"},
           {"<html>", "<body>", "</table>", std::string("  ") + kSpacer, "<table x>"}},
          {"the line after a table end is not a further table end",
           {"<html>", "<body>", "</table>", "</table>", kSpacer, "<table x>"},
           {"<html>", "<body>", "</table>", "</table>", kSpacer, "<table x>"}},
          // After a removal the search goes on with the second line after the table end:
          // the table line itself is skipped, a closing div line is not.
          {"search resumes after the table line",
           {"<body>", "<body>", "</table>", kSpacer, "<table a></table>", kSpacer, "<table b>"},
           {"<body>", "<body>", "</table>", "<table a></table>", kSpacer, "<table b>"}},
          {"search resumes at the line after the closing div",
           {"<body>", "<body>", "</table>", kSpacer, "</div>", "<table a></table>", kSpacer,
            "<table b>"},
           {"<body>", "<body>", "</table>", "</div>", "<table a></table>", "<table b>"}},
          {"table end and spacer at the end of the page",
           {"<html>", "<body>", "</table>", kSpacer},
           {"<html>", "<body>", "</table>", kSpacer}},
          {"closing div at the end of the page",
           {"<html>", "<body>", "</table>", kSpacer, "</div>"},
           {"<html>", "<body>", "</table>", kSpacer, "</div>"}},
          {"table end on the last line",
           {"<html>", "<body>", "</table>"},
           {"<html>", "<body>", "</table>"}},
          {"empty page", {}, {}, true},
          {"body only on line 1",
           {"<body>", "</table>", kSpacer, "<table x>"},
           {"<body>", "</table>", kSpacer, "<table x>"},
           true},
          {"table ends before the body are not looked at",
           {"<html>", "</table>", kSpacer, "<table x>", "<body>"},
           {"<html>", "</table>", kSpacer, "<table x>", "<body>"}},
      });
}

// The searched text starts with a blank and includes both quotes. The closing quote keeps "20"
// from matching on its first digit, and a tab or a missing quote also prevents a match.
TEST(BookshelfPasses, CellPaddingTwoBecomesZero) {
  RunPassCases(OnlyPass(3),
               {
                   {"quoted, after a blank, twice in a line",
                    {"<table cellpadding=\"2\"><table width=\"1\" cellpadding=\"2\">"},
                    {"<table cellpadding=\"0\"><table width=\"1\" cellpadding=\"0\">"}},
                   {"without quotes", {"<table cellpadding=2>"}, {"<table cellpadding=2>"}},
                   {"after a tab", {"<table\tcellpadding=\"2\">"}, {"<table\tcellpadding=\"2\">"}},
                   {"other values", {"<table cellpadding=\"20\">"}, {"<table cellpadding=\"20\">"}},
               });
}

// The cut comes after the 6 characters of "</div>" and only when the untrimmed line begins with
// the fragment. It is made once per line, so the second "</div><div" of a line stays glued.
TEST(BookshelfPasses, LeadingDivCloseGetsItsOwnLine) {
  RunPassCases(OnlyPass(4),
               {
                   {"bare div", {"a", "</div><div>", "b"}, {"a", "</div>", "<div>", "b"}},
                   {"div with attributes on line 1",
                    {"</div><div class=\"shelf\">"},
                    {"</div>", "<div class=\"shelf\">"}},
                   {"only the leading close is split",
                    {"</div><div a></div><div b>"},
                    {"</div>", "<div a></div><div b>"}},
                   {"not at the start of the line",
                    {"<p>x</p></div><div>", "  </div><div>"},
                    {"<p>x</p></div><div>", "  </div><div>"}},
                   {"cell end is not this pass's", {"</div></td>"}, {"</div></td>"}},
               });
  // The fragments of passes 4 and 5 part ways right after "</div>", so a line can match only one
  // of them. Each test therefore includes the other's fragment as a line that must not change.
  RunPassCases(
      OnlyPass(5),
      {
          {"cell end", {"</div></td>"}, {"</div>", "</td>"}},
          {"row end behind it", {"x", "</div></td></tr>", "y"}, {"x", "</div>", "</td></tr>", "y"}},
          {"not at the start of the line", {"<p>x</p></div></td>"}, {"<p>x</p></div></td>"}},
          {"div is not this pass's", {"</div><div>"}, {"</div><div>"}},
      });
}

// The pass steps back a single line from the table end and deletes it if nothing is left after
// trimming. Of two blank lines the upper one therefore survives.
TEST(BookshelfPasses, BlankLineBeforeTableEndGoes) {
  RunPassCases(
      OnlyPass(6),
      {
          {"one blank", {"</tr>", "", "</table>"}, {"</tr>", "</table>"}},
          {"only the nearest of two blanks",
           {"</tr>", "", "", "</table>"},
           {"</tr>", "", "</table>"}},
          {"blanks and tabs count as blank, the end may be indented",
           {"</tr>", " \t", "  </table>  "},
           {"</tr>", "  </table>  "}},
          {"every table end", {"", "</table>", "x", "", "</table>"}, {"</table>", "x", "</table>"}},
          {"capitals do not count", {"</tr>", "", "</TABLE>"}, {"</tr>", "", "</TABLE>"}},
          {"the end must be the whole line",
           {"</tr>", "", "</tr></table>"},
           {"</tr>", "", "</tr></table>"}},
          {"table end on line 1", {"</table>", "x"}, {"</table>", "x"}},
      });
}

// The pass steps back from the end until it meets a line that is not a shelf spacer, so a
// paragraph in between protects the spacers above it. The glued "</div><div>" and "</div></td>"
// lines do not trigger it here, because the passes that split them are not in the set.
TEST(BookshelfPasses, SpacersBeforeDivEndGo) {
  RunPassCases(
      OnlyPass(7),
      {
          {"three spacers",
           {"<div>", kShelfSpacer, kShelfSpacer, kShelfSpacer, "</div>"},
           {"<div>", "</div>"}},
          {"both kinds, indented, before an indented end",
           {"<div>", std::string("  ") + kShelfSpacer, kSubSpacer + std::string(" "), "\t</div>"},
           {"<div>", "\t</div>"}},
          {"only the run directly before the end",
           {kShelfSpacer, "<p>x</p>", kShelfSpacer, "</div>"},
           {kShelfSpacer, "<p>x</p>", "</div>"}},
          {"a bodytext spacer stays", {kSpacer, "</div>"}, {kSpacer, "</div>"}},
          {"the end must be the whole line",
           {kShelfSpacer, "</div><div>", kShelfSpacer, "</div></td>"},
           {kShelfSpacer, "</div><div>", kShelfSpacer, "</div></td>"}},
          {"spacer on line 1", {kShelfSpacer, "</div>", "</div>"}, {"</div>", "</div>"}},
      });
}

// A marker text anywhere in a line removes the whole line, including the text around it. The near
// misses lack a star or have a second blank. Neighbouring marker lines also check that the walk
// does not step over a line after a deletion.
TEST(BookshelfPasses, MarkerLinesGo) {
  RunPassCases(OnlyPass(9), {
                                {"each marker, alone or inside a line",
                                 {"a", "***b4***", "x***after***y", "***after***",
                                  "***after last***", "b", "<p>***b4***</p>", "***after last***"},
                                 {"a", "b"}},
                                {"near misses stay",
                                 {"***b4**", "**after**", "***after  last***"},
                                 {"***b4**", "**after**", "***after  last***"}},
                            });
}

// The close has a line of its own because pass 8 ends a block only at a line that is "</div>"
// after trimming.
tLines Block(const std::string& open, const std::string& body) {
  return {open, "<p>" + body + "</p>", "</div>"};
}

tLines Concat(std::initializer_list<tLines> parts) {
  tLines all;
  for (const tLines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// For paragraph, a, b, c, "</td>", block a first goes before "</td>", between an "after" and an
// "after last" marker. The paragraph is then examined again, and b goes directly behind the
// "after" marker, ahead of a. Now c follows the paragraph and has no id, so the moves stop at c,
// b, a.
TEST(BookshelfPasses, IdBlocksMoveBehindTheirSiblings) {
  const tLines a = Block("<div id=\"a\">", "a");
  const tLines b = Block("<div id=\"b\">", "b");
  const tLines c = Block("<div class=\"c\">", "c");
  const tLines d = Block("<div class=\"d\">", "d");
  // With a and b alone, a moves first and then b is followed by the "after" marker instead of a
  // "<div" line. That ends the moves; without the marker a would look like a sibling again and the
  // two would keep changing places.
  RunPassCases(
      PassesFromTo(8, 9),
      {
          {"one block behind one sibling", Concat({{"<td>", kPara}, a, c, {"</td>"}}),
           Concat({{"<td>", kPara}, c, a, {"</td>"}})},
          {"two blocks end up reversed", Concat({{kPara}, a, b, c, {"</td>"}}),
           Concat({{kPara}, c, b, a, {"</td>"}})},
          {"behind a run of siblings", Concat({{kPara}, a, c, d, {"</td>", "</tr>"}}),
           Concat({{kPara}, c, d, a, {"</td>", "</tr>"}})},
          {"two id blocks and no sibling", Concat({{kPara}, a, b, {"</td>"}}),
           Concat({{kPara}, b, a, {"</td>"}})},
          {"a lone id block stays", Concat({{kPara}, a, {"</td>"}}),
           Concat({{kPara}, a, {"</td>"}})},
          {"a cell end with more behind it: the block goes after that line",
           Concat({{kPara}, a, c, {"</td></tr>", "</table>"}}),
           Concat({{kPara}, c, {"</td></tr>"}, a, {"</table>"}})},
          {"a block line that is not a bare div close stops the move",
           {kPara, "<div id=\"a\">", "<p>a</p></div>", "<div class=\"c\">", "</div>", "</td>"},
           {kPara, "<div id=\"a\">", "<p>a</p></div>", "<div class=\"c\">", "</div>", "</td>"}},
          {"the paragraph must begin its line",
           Concat({{std::string(" ") + kPara}, a, c, {"</td>"}}),
           Concat({{std::string(" ") + kPara}, a, c, {"</td>"}})},
          {"a sibling that is not an id block stays first", Concat({{kPara}, c, a, {"</td>"}}),
           Concat({{kPara}, c, a, {"</td>"}})},
          {"paragraph on the last line", {"<td>", kPara}, {"<td>", kPara}},
          {"id block on the last line", {kPara, "<div id=\"a\">"}, {kPara, "<div id=\"a\">"}},
          {"block close on the last line",
           {kPara, "<div id=\"a\">", "</div>"},
           {kPara, "<div id=\"a\">", "</div>"}},
          {"each paragraph of the page", Concat({{kPara}, a, c, {"</td>", kPara}, b, d, {"</td>"}}),
           Concat({{kPara}, c, a, {"</td>", kPara}, d, b, {"</td>"}})},
      });
}

TEST(BookshelfPasses, ManyIdBlocksAllMoveInReverse) {
  // Each id block costs its paragraph one move, so the loop covers one to six moves in a row from
  // the same paragraph.
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    tLines before = {kPara};
    tLines reversed;
    for (int i = 0; i < n; ++i) {
      const tLines block = Block("<div id=\"b" + std::to_string(i) + "\">", std::to_string(i));
      before.insert(before.end(), block.begin(), block.end());
      // Inserting whole blocks at the front reverses the blocks but keeps the lines inside each in
      // order. For n = 3 the list is b2, b1, b0.
      reversed.insert(reversed.begin(), block.begin(), block.end());
    }
    const tLines sibling = Block("<div class=\"s\">", "s");
    before.insert(before.end(), sibling.begin(), sibling.end());
    // Must be exactly "</td>": the first move sets its markers only in front of such a line, and
    // the later blocks are placed by them.
    before.push_back("</td>");
    const tLines after = Concat({{kPara}, sibling, reversed, {"</td>"}});

    tTxtFile page;
    Fill(page, before);
    RewriteBookshelfPage(page, PassesFromTo(8, 9));
    EXPECT_EQ(LinesOf(page), after);
  }
}

// An id block that is never closed: without a bound its paragraph would take back the
// blocks moved behind it, over and over.
TEST(BookshelfPasses, UnclosedIdBlockEndsAndKeepsEveryLine) {
  // On the first page, a's two lines go behind the close of c, then the three lines from b to that
  // close go behind a, which restores the starting order. The limit is the page's line count, here
  // 6 moves. On the last page no close is found, so nothing moves at all.
  const std::vector<tLines> pages = {
      {kPara, "<div id=\"a\">", "</div>", "<div id=\"b\">", "<div class=\"c\">", "</div>"},
      {"<td>", kPara, "<div id=\"a\">", "<p>a</p>", "</div>", "<div id=\"b\">", "<div class=\"c\">",
       "</div>", "<div class=\"d\">", "</div>"},
      {kPara, "<div id=\"a\">", "<p>a</p>"},
  };
  for (const tLines& before : pages) {
    SCOPED_TRACE(before.size());
    tTxtFile page;
    Fill(page, before);
    RewriteBookshelfPage(page, PassesFromTo(8, 9));
    tLines after = LinesOf(page);
    tLines expected = before;
    // The final order depends on how many moves the limit allowed, so only the collection of lines
    // is compared. Sorting keeps duplicates, so a line lost, doubled or left over as a marker
    // still shows.
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
  }
}

// The order of the passes matters here. Pass 2 sees the spacer, then the still glued "</div><div"
// line, then a table, and drops the spacer. Had pass 4 split that line first, a "<div" line would
// stand behind "</div>" and the spacer would stay.
const tLines kWorkedBefore = {
    "<html>",
    "<body>",
    "<div class=\"shelf\"><table cellpadding=\"2\" width=\"100%\">",
    "<tr valign=\"top\">",
    "<td width=\"50%\">",
    "<p class=\"bookshelfbody\"><a href=\"guide.html\">Guide</a></p>",
    "<div id=\"guide\">",
    "<p>About the guide</p>",
    "</div>",
    "<div class=\"links\">",
    "<p class=\"bookshelfbody\">Chapters</p>",
    "<p class=\"bookshelfbody\">&nbsp;</p>",
    "</div></td>",
    "</tr>",
    "",
    "</table>",
    "<p class=\"bodytext\">&nbsp;</p>",
    "</div><div class=\"shelf\">",
    "<table cellpadding=\"2\"><tr><td>More</td></tr></table>",
    "</div>",
    "</body>",
    "</html>",
};

// The guide block lands inside its cell because pass 5 has already put "</td>" on its own line.
// From the unsplit "</div></td>" line, pass 8 would step on to "</tr>" and put the block after it,
// outside the cell. The same split gives pass 7 the bare "</div>" that lets it remove the shelf
// spacer.
const tLines kWorkedAfter = {
    "<html>",
    "<body>",
    "<div class=\"shelf\">",
    "<table cellpadding=\"0\" width=\"100%\">",
    "<tr valign=\"top\">",
    "<td width=\"50%\">",
    "<p class=\"bookshelfbody\"><a href=\"guide.html\">Guide</a></p>",
    "<div class=\"links\">",
    "<p class=\"bookshelfbody\">Chapters</p>",
    "</div>",
    "<div id=\"guide\">",
    "<p>About the guide</p>",
    "</div>",
    "</td>",
    "</tr>",
    "</table>",
    "</div>",
    "<div class=\"shelf\">",
    "<table cellpadding=\"0\"><tr><td>More</td></tr></table>",
    "</div>",
    "</body>",
    "</html>",
};

TEST(RewriteBookshelfPage, WholePages) {
  RunPassCases(
      kAllPasses,
      {
          {"worked example", kWorkedBefore, kWorkedAfter},
          {"rewritten again, nothing changes", kWorkedAfter, kWorkedAfter},
          {"empty page", {}, {}, true},
          {"body only on line 1: the other passes still run",
           {"<body><table cellpadding=\"2\">", "", "</table>", kPara, "<div id=\"a\">", "</div>",
            "<div class=\"c\">", "</div></td>", "</div><div>"},
           {"<body>", "<table cellpadding=\"0\">", "</table>", kPara, "<div class=\"c\">", "</div>",
            "<div id=\"a\">", "</div>", "</td>", "</div>", "<div>"},
           true},
          {"marker texts of the loaded page go",
           {"<html>", "<body>", "<p>***after***</p>", "***b4***", "x ***after last***", "</body>"},
           {"<html>", "<body>", "</body>"}},
      });
}

}  // namespace
