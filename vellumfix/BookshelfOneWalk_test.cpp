// The bookshelf rewrite as it runs now (passes 1 to 7 in one walk, blocks moved without
// copies, the marker lines in one walk) against the passes as they were first written, one
// walk each, kept below as the reference. Every line, the console output and Modified must
// agree, on each end-to-end case's page, the sample set's, the benchmark generator's, and
// on random pages of the lines the rules look for.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bookshelf.h"
#include "Console.h"
#include "StrUtil.h"
#include "TestUtil.h"

// The pages compiled into the test (BookshelfPages.cpp, made by EmbedPages.cmake).
struct tPageFixture {
  const char* Name;
  const unsigned char* Bytes;
  size_t Size;
};
extern const tPageFixture kPageFixtures[];
extern const size_t kPageFixtureCount;

namespace reference {

const char kBodySpacer[] = "<p class=\"bodytext\">&nbsp;</p>";
const char kShelfSpacer[] = "<p class=\"bookshelfbody\">&nbsp;</p>";
const char kSubheadingSpacer[] = "<p class=\"bookshelfsubheading\">&nbsp;</p>";
const char kShelfParagraph[] = "<p class=\"bookshelfbody\"";
const char kDivClose[] = "</div>";
const char kBeforeMarker[] = "***b4***";
const char kAfterMarker[] = "***after***";
const char kAfterLastMarker[] = "***after last***";

bool TrimmedIs(const tTxtFile& page, std::string_view text) {
  return Trim(page.LineRef()) == text;
}

void MoveBlockBehindSiblings(tTxtFile& page) {
  page.GoToMark();
  page.SkipBack(1);
  if (page.LineRef() != kBeforeMarker) page.InsertLine(kBeforeMarker);
  page.SkipForward(1);

  tTxtFile block;
  block.GoTop();
  page.NextLine();
  std::string text;
  do {
    text = page.GetLine();
    block.InsertLine(text);
    page.DeleteLine();
  } while (Trim(text) != kDivClose);
  page.PrevLine();

  while (page.FindNext(kDivClose)) {
    page.NextLine();
    if (!BeginsWith("<div ", page.LineRef())) break;
  }
  if (page.LineRef() == "</td>") {
    page.PrevLine();
    page.InsertLine(kAfterMarker);
    page.InsertLine(kAfterLastMarker);
    page.PrevLine();
  }
  page.InsertDocument(block);
  block.GoTop();
  block.DeleteToEnd();
  page.FindPrev(kBeforeMarker);
}

void SplitGluedTables(tTxtFile& page) {
  page.GoTop();
  while (page.FindNext("><table")) {
    std::string t = page.GetLine();
    int p = Pos("><table", t);
    page.SetLine(std::string_view(t).substr(0, p));
    page.InsertLine(TailFrom(t, p + 1));
    page.BackTwo();
  }
  page.GoTop();
}

void RemoveSpacersBetweenTables(tTxtFile& page) {
  page.GoTop();
  page.NextLine();
  if (!page.FindNext("<body")) {
    ReportProblem("didn't find body");
    return;
  }
  while (page.FindNextNoCase("</table")) {
    page.NextLine();
    if (page.LineRef() == kBodySpacer) {
      page.NextLine();
      if (BeginsWith("</div", page.LineRef())) {
        page.NextLine();
        if (BeginsWith("<table ", page.LineRef())) {
          page.SkipBack(2);
          page.DeleteLines(1);
          page.Modified = true;
          page.SkipBack(1);
        } else {
          page.SkipBack(3);
        }
      } else if (BeginsWith("<table ", page.LineRef())) {
        page.SkipBack(1);
        page.DeleteLines(1);
        page.Modified = true;
        page.SkipBack(1);
      } else {
        page.SkipBack(2);
      }
    } else {
      page.PrevLine();
    }
    page.NextLine();
  }
}

void ZeroCellPadding(tTxtFile& page) {
  page.GoTop();
  while (page.NextLine()) {
    const std::string t = page.GetLine();
    std::string rebuilt;
    size_t from = 0;
    for (size_t at; (at = t.find(" cellpadding=\"2\"", from)) != std::string::npos; from = at + 16)
      rebuilt += t.substr(from, at - from) + " cellpadding=\"0\"";
    if (from != 0) page.SetLine(rebuilt + t.substr(from));
  }
}

void SplitLeadingDivClose(tTxtFile& page, std::string_view fragment) {
  page.GoTop();
  while (page.FindNext(fragment)) {
    const std::string line = page.GetLine();
    if (!BeginsWith(fragment, line)) continue;
    page.SetLine(TailFrom(line, 7));
    page.PrevLine();
    page.InsertLine(kDivClose);
  }
}

void RemoveBlankBeforeTableEnd(tTxtFile& page) {
  page.GoTop();
  while (page.FindNext("</table>")) {
    if (!TrimmedIs(page, "</table>")) continue;
    page.PrevLine();
    if (TrimmedIs(page, "")) {
      page.DeleteLine();
      page.Modified = true;
    } else {
      page.NextLine();
    }
  }
}

void RemoveSpacersBeforeDivEnd(tTxtFile& page) {
  page.GoTop();
  while (page.FindNext(kDivClose)) {
    if (!TrimmedIs(page, kDivClose)) continue;
    page.PrevLine();
    if (TrimmedIs(page, kShelfSpacer) || TrimmedIs(page, kSubheadingSpacer)) {
      page.DeleteLine();
      page.Modified = true;
      page.PrevLine();
    } else {
      page.NextLine();
    }
  }
}

void MoveIdBlocksBehindSiblings(tTxtFile& page) {
  const int32_t moveLimit = page.Count;
  const strrec* movingFor = nullptr;
  int32_t moves = 0;

  page.GoTop();
  while (page.FindNext(kShelfParagraph)) {
    if (!BeginsWith(kShelfParagraph, page.LineRef())) continue;
    const strrec* paragraph = page.Current;
    page.SetMark();
    if (!page.NextLine()) continue;
    if (!BeginsWith("<div id", page.LineRef())) {
      page.PrevLine();
      continue;
    }
    if (!page.FindNext(kDivClose)) continue;
    if (!TrimmedIs(page, kDivClose)) continue;
    page.NextLine();

    if (paragraph != movingFor) {
      movingFor = paragraph;
      moves = 0;
    }
    if (BeginsWith("<div", page.LineRef()) && moves < moveLimit) {
      ++moves;
      MoveBlockBehindSiblings(page);
      page.Modified = true;
    } else if (page.LineRef() == kAfterMarker) {
      page.DeleteLines(1);
      if (page.FindNext(kAfterLastMarker)) page.DeleteLines(1);
      page.Modified = true;
    } else {
      page.PrevLine();
    }
  }
}

void RemoveMarkerLines(tTxtFile& page) {
  for (const char* marker : {kBeforeMarker, kAfterMarker, kAfterLastMarker}) {
    page.GoTop();
    while (page.FindNext(marker)) {
      page.DeleteLineBack();
      page.Modified = true;
    }
  }
}

void RunLinePasses(tTxtFile& page) {
  reference::SplitGluedTables(page);
  reference::RemoveSpacersBetweenTables(page);
  reference::ZeroCellPadding(page);
  reference::SplitLeadingDivClose(page, "</div><div");
  reference::SplitLeadingDivClose(page, "</div></td>");
  reference::RemoveBlankBeforeTableEnd(page);
  reference::RemoveSpacersBeforeDivEnd(page);
}

void RewriteBookshelfPage(tTxtFile& page) {
  reference::RunLinePasses(page);
  reference::MoveIdBlocksBehindSiblings(page);
  reference::RemoveMarkerLines(page);
}

}  // namespace reference

namespace {

using tLines = std::vector<std::string>;
using tRewrite = std::function<void(tTxtFile&)>;

// The reference and the rewrite it is compared with.
struct tPair {
  const char* name;
  tRewrite reference;
  tRewrite rewrite;
};

const std::vector<tPair>& Pairs() {
  static const std::vector<tPair> pairs = {
      {"1", reference::SplitGluedTables, SplitGluedTables},
      {"2", reference::RemoveSpacersBetweenTables, RemoveSpacersBetweenTables},
      {"3", reference::ZeroCellPadding, ZeroCellPadding},
      {"4", [](tTxtFile& p) { reference::SplitLeadingDivClose(p, "</div><div"); },
       [](tTxtFile& p) { SplitLeadingDivClose(p, "</div><div"); }},
      {"5", [](tTxtFile& p) { reference::SplitLeadingDivClose(p, "</div></td>"); },
       [](tTxtFile& p) { SplitLeadingDivClose(p, "</div></td>"); }},
      {"6", reference::RemoveBlankBeforeTableEnd, RemoveBlankBeforeTableEnd},
      {"7", reference::RemoveSpacersBeforeDivEnd, RemoveSpacersBeforeDivEnd},
      {"8", reference::MoveIdBlocksBehindSiblings, MoveIdBlocksBehindSiblings},
      {"9", reference::RemoveMarkerLines, RemoveMarkerLines},
      {"8 and 9",
       [](tTxtFile& p) {
         reference::MoveIdBlocksBehindSiblings(p);
         reference::RemoveMarkerLines(p);
       },
       MoveIdBlocksAndRemoveMarkerLines},
      {"1 to 7", reference::RunLinePasses, RunLinePasses},
      {"all nine", reference::RewriteBookshelfPage, RewriteBookshelfPage},
  };
  return pairs;
}

// A chain whose links, Tail, Count and LineNo agree with each other.
void ExpectSoundChain(const tTxtFile& doc) {
  int32_t count = 0;
  int32_t currentAt = -1;
  const strrec* last = doc.Head;
  if (doc.Current == doc.Head) currentAt = 0;
  for (const strrec* rec = doc.Head->next; rec; rec = rec->next) {
    ASSERT_EQ(rec->prev, last);
    last = rec;
    ++count;
    if (rec == doc.Current) currentAt = count;
  }
  EXPECT_EQ(doc.Tail, last);
  EXPECT_EQ(doc.Count, count);
  EXPECT_EQ(doc.LineNo, currentAt);
}

struct tOutcome {
  tLines lines;
  std::string console;
  int problems;
  bool modified;
};

tOutcome Run(const tRewrite& rewrite, tTxtFile& page) {
  tFakeConsole console;
  rewrite(page);
  ExpectSoundChain(page);
  return {DocLines(page), console.Out, console.Problems, page.Modified};
}

std::string Show(const tLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  [" + line + "]\n";
  return text;
}

// Runs every pair on the page; false after the first difference, which it reports.
bool SameOnPage(const tLines& page) {
  for (const tPair& pair : Pairs()) {
    tTxtFile a, b;
    FillDoc(a, page);
    FillDoc(b, page);
    const tOutcome want = Run(pair.reference, a);
    const tOutcome got = Run(pair.rewrite, b);
    if (want.lines != got.lines || want.console != got.console || want.modified != got.modified) {
      ADD_FAILURE() << "pass " << pair.name << " differs on the page\n"
                    << Show(page) << "reference:\n"
                    << Show(want.lines) << want.console << "\nnow:\n"
                    << Show(got.lines) << got.console;
      return false;
    }
  }
  return true;
}

const tPageFixture* FixtureNamed(std::string_view name) {
  for (size_t i = 0; i < kPageFixtureCount; ++i)
    if (name == kPageFixtures[i].Name) return &kPageFixtures[i];
  return nullptr;
}

std::string BytesOf(const tPageFixture& page) {
  return std::string(reinterpret_cast<const char*>(page.Bytes), page.Size);
}

// Every page compiled in, loaded from a file and saved after each rewrite: the two files
// must be the same bytes.
TEST(BookshelfOneWalk, SavesTheSameBytesOnEveryKnownPage) {
  tScopedTempDir dir;
  size_t pages = 0;
  for (size_t i = 0; i < kPageFixtureCount; ++i) {
    const tPageFixture& fixture = kPageFixtures[i];
    if (EndsWith(".expected", fixture.Name)) continue;
    SCOPED_TRACE(fixture.Name);
    WriteFileBytes(dir.Path() + "page.html", BytesOf(fixture));
    std::string saved[2];
    for (int k = 0; k < 2; ++k) {
      tTxtFile page;
      ASSERT_TRUE(page.Load(dir.Path() + "page.html"));
      tFakeConsole console;
      (k == 0 ? reference::RewriteBookshelfPage : RewriteBookshelfPage)(page);
      page.FileName = dir.Path() + "saved.html";
      page.Save();
      saved[k] = ReadFileBytes(page.FileName) + "\n" + console.Out;
    }
    EXPECT_EQ(saved[1], saved[0]);
    ++pages;
  }
  EXPECT_GE(pages, 20u);  // the e2e cases' pages, the sample set's and the generated one
}

TEST(BookshelfOneWalk, EveryPassAgreesOnKnownPages) {
  for (size_t i = 0; i < kPageFixtureCount; ++i) {
    SCOPED_TRACE(kPageFixtures[i].Name);
    tLines lines;
    std::string bytes = BytesOf(kPageFixtures[i]);
    size_t from = 0;
    for (size_t lf; (lf = bytes.find('\n', from)) != std::string::npos; from = lf + 1)
      lines.push_back(bytes.substr(from, lf - from - (lf > from && bytes[lf - 1] == '\r')));
    if (from < bytes.size()) lines.push_back(bytes.substr(from));
    if (!SameOnPage(lines)) return;
  }
}

TEST(BookshelfOneWalk, GeneratedPageComesOutAsExpected) {
  const tPageFixture* page = FixtureNamed("bench");
  const tPageFixture* expected = FixtureNamed("bench.expected");
  ASSERT_TRUE(page && expected);
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "bookshelf.html", BytesOf(*page));
  tTxtFile doc;
  ASSERT_TRUE(doc.Load(dir.Path() + "bookshelf.html"));
  RewriteBookshelfPage(doc);
  doc.Save();
  EXPECT_EQ(ReadFileBytes(dir.Path() + "bookshelf.html"), BytesOf(*expected));
}

// Random pages, mostly of the lines the rules look for, some of them glued together, so
// that rules meet each other at every distance, at the page's ends and on malformed cells.
TEST(BookshelfOneWalk, EveryPassAgreesOnRandomPages) {
  static const char* const kLines[] = {"<html>",
                                       "<body>",
                                       "<BODY class=\"b\">",
                                       "<p>x<body></p>",
                                       "</table>",
                                       "  </table>\t",
                                       "</TABLE>",
                                       "<tr></tr></table></div>",
                                       "<table >",
                                       "<table>",
                                       "<table x>",
                                       "<table cellpadding=\"2\">",
                                       "<div class=\"shelf\"><table cellpadding=\"2\" width=\"9\">",
                                       "<td><table a><tr><table b>",
                                       "<p class=\"bodytext\">&nbsp;</p>",
                                       " <p class=\"bodytext\">&nbsp;</p>",
                                       "</div>",
                                       " </div> ",
                                       "</div><div>",
                                       "</div><div class=\"links\">",
                                       "</div></td>",
                                       "</div></td></tr>",
                                       "<tr valign=\"top\">",
                                       "<td width=\"50%\">",
                                       "</td>",
                                       "</td></tr>",
                                       "</tr>",
                                       "",
                                       " ",
                                       "\t",
                                       "<p class=\"bookshelfbody\">&nbsp;</p>",
                                       " <p class=\"bookshelfbody\">&nbsp;</p> ",
                                       "<p class=\"bookshelfsubheading\">&nbsp;</p>",
                                       "<p class=\"bookshelfbody\"><a href=\"x.html\">X</a></p>",
                                       "<p class=\"bookshelfbody\">",
                                       "<div id=\"a\">",
                                       "<div id=\"b\">",
                                       "<div class=\"links\">",
                                       "<div >",
                                       "<div>",
                                       "<p>text</p>",
                                       "***b4***",
                                       "x***after***",
                                       "***after***",
                                       "***after last***",
                                       "<table cellpadding=\"2\"><tr><td>more</td></tr></table>"};
  constexpr size_t kCount = sizeof kLines / sizeof kLines[0];
  std::mt19937 rng(14);
  for (int n = 0; n < 4000; ++n) {
    tLines page;
    const size_t length = rng() % 48;
    for (size_t i = 0; i < length; ++i) {
      std::string line = kLines[rng() % kCount];
      if (rng() % 6 == 0) line += kLines[rng() % kCount];
      page.push_back(line);
    }
    if (!SameOnPage(page)) return;
  }
}

}  // namespace
