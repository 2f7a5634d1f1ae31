// The bookshelf rewrite as it runs now (passes 1 to 7 in one walk, blocks moved without
// copies, the marker lines in one walk) against the passes as they were first written, one
// walk each (BookshelfReference). Every line and the outcome must agree, on each
// end-to-end case's page, the sample set's, the benchmark generator's, and on random pages
// of the lines the rules look for.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bookshelf.h"
#include "BookshelfReference.h"
#include "Console.h"
#include "EmbeddedBytes.h"
#include "StrUtil.h"
#include "TestUtil.h"

// The pages compiled into the test (BookshelfPages.cpp, made by cmake/EmbedBytes.cmake).
extern const tEmbeddedBytes kPageFixtures[];
extern const size_t kPageFixturesCount;

namespace {

using tLines = std::vector<std::string>;
// The sets of passes compared: each pass alone, the two walks, and the whole rewrite.
struct tPassCase {
  const char* name;
  tPassSet passes;
};

const std::vector<tPassCase>& PassCases() {
  static const std::vector<tPassCase> cases = {
      {"1", OnlyPass(1)},
      {"2", OnlyPass(2)},
      {"3", OnlyPass(3)},
      {"4", OnlyPass(4)},
      {"5", OnlyPass(5)},
      {"6", OnlyPass(6)},
      {"7", OnlyPass(7)},
      {"8", OnlyPass(8)},
      {"9", OnlyPass(9)},
      {"8 and 9", PassesFromTo(8, 9)},
      {"1 to 7", PassesFromTo(1, 7)},
      {"all nine", kAllPasses},
  };
  return cases;
}

struct tOutcome {
  tLines lines;
  bool bodyMissing;
};

using tRewrite = tRewriteOutcome (*)(tTxtFile&, tPassSet);

tOutcome Run(tRewrite rewrite, tPassSet passes, tTxtFile& page) {
  const tRewriteOutcome outcome = rewrite(page, passes);
  EXPECT_TRUE(page.ChainIsSound());
  return {DocLines(page), outcome.BodyMissing};
}

std::string Show(const tLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  [" + line + "]\n";
  return text;
}

// Runs every pair on the page; false after the first difference, which it reports.
bool SameOnPage(const tLines& page) {
  for (const tPassCase& pair : PassCases()) {
    tTxtFile a, b;
    FillDoc(a, page);
    FillDoc(b, page);
    const tOutcome want = Run(ReferenceRewrite, pair.passes, a);
    const tOutcome got = Run(RewriteBookshelfPage, pair.passes, b);
    if (want.lines != got.lines || want.bodyMissing != got.bodyMissing) {
      ADD_FAILURE() << "pass " << pair.name << " differs on the page\n"
                    << Show(page) << "reference (body missing: " << want.bodyMissing << "):\n"
                    << Show(want.lines) << "now (body missing: " << got.bodyMissing << "):\n"
                    << Show(got.lines);
      return false;
    }
  }
  return true;
}

const tEmbeddedBytes* FixtureNamed(std::string_view name) {
  for (size_t i = 0; i < kPageFixturesCount; ++i)
    if (name == kPageFixtures[i].Name) return &kPageFixtures[i];
  return nullptr;
}

std::string BytesOf(const tEmbeddedBytes& page) {
  return std::string(reinterpret_cast<const char*>(page.Bytes), page.Size);
}

// Every page compiled in, loaded from a file and saved after each rewrite: the two files
// must be the same bytes.
TEST(BookshelfOneWalk, SavesTheSameBytesOnEveryKnownPage) {
  tScopedTempDir dir;
  const plat::tDirectory folder(dir.Path());
  size_t pages = 0;
  for (size_t i = 0; i < kPageFixturesCount; ++i) {
    const tEmbeddedBytes& fixture = kPageFixtures[i];
    if (std::string_view(fixture.Name).ends_with(".expected")) continue;
    SCOPED_TRACE(fixture.Name);
    std::string saved[2];
    for (int k = 0; k < 2; ++k) {
      WriteFileBytes(dir.Path() + "page.html", BytesOf(fixture));
      tTxtFile page;
      ASSERT_EQ(page.LoadBeneath(folder, "page.html"), plat::tOpenResult::Opened);
      const tRewriteOutcome outcome =
          (k == 0 ? ReferenceRewrite : RewriteBookshelfPage)(page, kAllPasses);
      page.Save();
      saved[k] = ReadFileBytes(page.FileName) + (outcome.BodyMissing ? "\nno body" : "");
    }
    EXPECT_EQ(saved[1], saved[0]);
    ++pages;
  }
  EXPECT_GE(pages, 20u);  // the e2e cases' pages, the sample set's and the generated one
}

TEST(BookshelfOneWalk, EveryPassAgreesOnKnownPages) {
  for (size_t i = 0; i < kPageFixturesCount; ++i) {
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
  const tEmbeddedBytes* page = FixtureNamed("bench");
  const tEmbeddedBytes* expected = FixtureNamed("bench.expected");
  ASSERT_TRUE(page && expected);
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "bookshelf.html", BytesOf(*page));
  const plat::tDirectory folder(dir.Path());
  tTxtFile doc;
  ASSERT_EQ(doc.LoadBeneath(folder, "bookshelf.html"), plat::tOpenResult::Opened);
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
