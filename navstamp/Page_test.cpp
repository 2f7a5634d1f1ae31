#include "Page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FileLines.h"
#include "Languages.h"
#include "NavTable.h"
#include "NavTableGolden.h"
#include "StampAlone.h"
#include "Stamper.h"
#include "StrUtil.h"
#include "TestUtil.h"
#include "Utf8.h"

namespace {

using namespace golden;
using Lines = std::vector<std::string>;

std::string Join(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Flat(const tPage& page) {
  std::string text;
  for (const std::string_view piece : page.Pieces()) text.append(piece);
  return text;
}

TEST(Page, RemovesEveryTableAndNothingElse) {
  const std::string prev = PrevCell("a.htm", "Previous Topic: A");
  const std::string next = NextCell("b.htm", "Next Topic: B");
  const Lines edited = {kTableStart,     kRowStart, kCellStart, prev,
                        "<!-- mine -->", kRowEnd,   kTableEnd};
  Lines page = {"<html>", kTableStart, kRowStart, kRowEnd, kTableEnd, "<body>"};
  Lines expected = {"<html>", "<body>"};
  page.insert(page.end(), edited.begin(), edited.end());
  expected.insert(expected.end(), edited.begin(), edited.end());
  // Two tables in a row, then one inside another, as a page without "<body" gets them.
  for (const Lines& more :
       {Lines{kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd},
        Lines{kTableStart, kRowStart, kCellStart, prev, kGap, kCellStart, next, kRowEnd, kTableEnd},
        Lines{"<p>", kTableStart, kRowStart, kCellStart, next, kRowEnd},
        Lines{kTableStart, kRowStart, kRowEnd, kTableEnd}, Lines{kTableEnd}}) {
    page.insert(page.end(), more.begin(), more.end());
  }
  expected.push_back("<p>");
  // A table that ends the page.
  page.insert(page.end(), {kTableStart, kRowStart, kRowEnd, kTableEnd});

  const std::string text = Join(page);
  tPage doc(text);
  EXPECT_EQ(doc.RemoveTables(), 6);
  EXPECT_EQ(Flat(doc), Join(expected));
  EXPECT_FALSE(doc.IsUnchanged());
}

// A table of ours right after the body tag's ">" on its line (lines joined by a tool; or
// a line that the insertion's split turns into a table's first line) goes on a restamp, and
// a second restamp changes nothing.
TEST(Page, ATableGluedToTheBodyTagGoesOnARestamp) {
  const std::string next = NextCell("b.htm", "Next Topic: B");
  const std::string table = Join({kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd});
  const struct {
    const char* name;
    Lines page, restamped;
  } cases[] = {
      {"joined to the tag",
       {"<body class=\"x\">" + std::string(kTableStart), kRowStart, kCellStart, next, kRowEnd,
        kTableEnd, "<p>"},
       {"<body class=\"x\">", kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd, "<p>"}},
      {"a link of an earlier table holds <body",
       {kTableStart, kRowStart, kCellStart, NextCell("<body", "Next Topic: B"), kRowEnd, kTableEnd,
        "<body>" + std::string(kTableStart), kRowStart, kRowEnd, kTableEnd, "<p>"},
       {"<body>", kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd, "<p>"}},
      {"the tag ends on a later line",
       {"<body", "</table>" + std::string(kTableStart), kRowStart, kRowEnd, kTableEnd, "<p>"},
       {"<body", "</table>", kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd, "<p>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Join(c.page);
    tPage once(text);
    once.RemoveTables();
    once.InsertTable("", table);
    EXPECT_EQ(Flat(once), Join(c.restamped));
    const std::string again = Flat(once);
    tPage twice(again);
    EXPECT_EQ(twice.RemoveTables(), 1);
    twice.InsertTable("", table);
    EXPECT_EQ(Flat(twice), again);
  }
}

TEST(Page, KnowsWhetherItIsUnchanged) {
  const std::string table = Join({kTableStart, kRowStart, kRowEnd, kTableEnd});
  const std::string other = Join({kTableStart, kRowStart, kCellStart,
                                  PrevCell("a.htm", "Previous Topic: A"), kRowEnd, kTableEnd});
  struct Case {
    const char* name;
    std::string text, table;
    bool unchanged;
  };
  const Case cases[] = {
      {"its own table again", Join({"<body>"}) + table + Join({"<p>"}), table, true},
      {"another table", Join({"<body>"}) + table + Join({"<p>"}), other, false},
      {"its table elsewhere", table + Join({"<body>", "<p>"}), table, false},
      {"no table before", Join({"<body>", "<p>"}), table, false},
      {"an empty page", "", table, false},
  };
  for (const Case& c : cases) {
    tPage page(c.text);
    page.RemoveTables();
    page.InsertTable("", c.table);
    EXPECT_EQ(page.IsUnchanged(), c.unchanged) << c.name;
  }
  tPage page("<p>\r\n");
  EXPECT_TRUE(page.IsUnchanged());
}

// The reference: the documented rules, line by line, on a page held as a list of lines.
Lines LinesOf(std::string_view bytes) {
  Lines lines;
  ForEachFileLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void RemoveTablesFrom(Lines& page) {
  for (size_t i = 0; i < page.size();) {
    std::vector<std::string_view> views(page.begin() + static_cast<ptrdiff_t>(i), page.end());
    const size_t length = TableLength(views);
    if (length == 0) {
      ++i;
      continue;
    }
    page.erase(page.begin() + static_cast<ptrdiff_t>(i),
               page.begin() + static_cast<ptrdiff_t>(i + length));
    i = i > kMaxTableLines - 1 ? i - (kMaxTableLines - 1) : 0;
  }
}

bool HoldsNoCase(const std::string& line, const std::string& lowered, size_t& at) {
  at = LowerAscii(line).find(lowered);
  return at != std::string::npos;
}

// The line (1 to n) where the first tag with the attribute id="anchor" (or 'anchor') begins:
// the attribute's name in any case, after a blank or at a line's start, and a "<" nearer
// before it than any ">"; 0 when no line has one.
size_t IdLine(const Lines& page, const std::string& anchor) {
  for (size_t i = 1; i <= page.size(); ++i) {
    const std::string lowered = LowerAscii(page[i - 1]);
    for (size_t at = lowered.find("id="); at != std::string::npos;
         at = lowered.find("id=", at + 1)) {
      if (at > 0 && std::string(" \t\r").find(lowered[at - 1]) == std::string::npos) continue;
      const std::string value = page[i - 1].substr(at + 3, anchor.size() + 2);
      if (value != "\"" + anchor + "\"" && value != "'" + anchor + "'") continue;
      // Back from the attribute, over the lines before it, to the nearest "<" or ">".
      for (size_t j = i, end = at; j > 0; --j, end = std::string::npos) {
        const size_t mark = page[j - 1].find_last_of("<>", end);
        if (mark == std::string::npos) continue;
        if (page[j - 1][mark] == '<') return j;
        break;
      }
    }
  }
  return 0;
}

// A cursor on line 1 to n (0 before the first), moved as the documented search and steps
// move it, after the body tag's line has been split where more than blanks follow its
// ">"; the table goes after the cursor.
tPlacement InsertInto(Lines& page, const std::string& anchor, const std::string& table) {
  size_t cursor = page.size();  // where a search that fails leaves it
  auto line = [&](size_t i) { return i == 0 ? std::string() : page[i - 1]; };
  tPlacement placement = tPlacement::Placed;
  size_t at = 0;
  bool found = false;
  if (!anchor.empty()) {
    for (size_t i = 1; i <= page.size() && !found; ++i) {
      found = HoldsNoCase(page[i - 1], "<a name=\"", at) &&
              page[i - 1].substr(at + 9, anchor.size() + 1) == anchor + "\"";
      // Only the first "<a name=" of a line is tried here; the vocabulary has one per line.
      if (found) cursor = i - 1;
    }
    if (!found && anchor.find_first_of("\r\n\"'") == std::string::npos) {
      const size_t id = IdLine(page, anchor);
      found = id > 0;
      if (found) cursor = id - 1;
    }
    if (!found) placement = tPlacement::NoAnchor;
  }
  if (!found) {
    size_t body = 0;
    for (size_t i = 1; i <= page.size() && body == 0; ++i) {
      if (HoldsNoCase(page[i - 1], "<body", at)) body = i;
    }
    {
      if (body == 0) {
        if (placement == tPlacement::Placed) placement = tPlacement::NoBody;
      } else {
        cursor = body;
        for (size_t i = body, from = at; i <= page.size(); ++i, from = 0) {
          const size_t close = page[i - 1].find('>', from);
          if (close == std::string::npos) continue;
          cursor = i;
          const std::string rest = page[i - 1].substr(close + 1);
          if (rest.find_first_not_of(" \t") != std::string::npos) {
            page[i - 1].resize(close + 1);
            page.insert(page.begin() + static_cast<ptrdiff_t>(i), rest);
          }
          break;
        }
      }
      const size_t n = page.size();
      if (cursor < n) ++cursor;
      if (Contains("class=\"breadcrumbs\"", line(cursor))) {
        if (cursor < n) ++cursor;
      } else if (cursor > 0) {
        --cursor;
      }
    }
  }
  const Lines lines = LinesOf(table);
  page.insert(page.begin() + static_cast<ptrdiff_t>(cursor), lines.begin(), lines.end());
  return placement;
}

// What a check or a strict run says of a page placed so.
std::string PlacementMessage(tPlacement placement, const std::string& path,
                             const std::string& anchor) {
  if (placement == tPlacement::NoBody) return path + " has no <body line.\n";
  if (placement == tPlacement::NoAnchor)
    return path + " has no <a name=\"" + anchor + "\"> anchor.\n";
  return "";
}

// The outcome of one page of a run: the bytes the page ends with, what the run printed, the
// result, and a check's verdict.
struct Outcome {
  std::string Bytes, Out;
  bool Stamped = false, WouldChange = false;
};

// Random pages in every state, stamped by the program and by the reference: both must leave
// the same bytes and print the same, in plain runs, -restamp runs and checks, for pages
// listed once and twice.
TEST(Page, StampingMatchesTheLineByLineReference) {
  const Lines vocabulary = {"<html>",
                            "<body>",
                            "<body class=\"x\">",
                            "<BODY BGCOLOR=\"#FFFFFF\">",
                            "<html><head></head><Body><div>x</div>",
                            "<body",
                            "class=\"y\">  ",
                            "<A NAME=\"s1\">",
                            "<section id=\"s1\">",
                            "<div class=\"x\" ID='s1'>",
                            "<p data-id=\"s1\">",
                            "id=\"s1\">",
                            "<p>id=\"s1\"</p>",
                            "<p class=\"breadcrumbs\">Home</p>",
                            "<a name=\"s1\"></a>",
                            "<p>text</p>",
                            "",
                            "\x1A",
                            "a\rb",
                            "</html>",
                            kTableStart,
                            kRowStart,
                            kRowEnd,
                            kTableEnd};
  const Lines endings = {"\r\n", "\r\n", "\r\n", "\n", "\r\r\n", ""};
  const Lines hrefs = {"p.htm", "p.htm#s1", "sub/p.htm", "p.htm#a\rb"};
  const std::vector<TopicLink> neighbours = {
      {}, {"a.htm", "Topic A"}, {"sub/b.htm", "B \"2\""}, {"c.htm#s1", "<body>"}};
  std::vector<navtextrec> languages;
  for (const languagerec& row : AllLanguages()) {
    languages.push_back({Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)});
  }
  std::mt19937 rng(20240917);
  auto pick = [&rng](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
  };
  tScopedTempDir dir;
  std::filesystem::create_directory(dir.Path() + "sub");

  for (int i = 0; i < 1500; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    std::string bytes;
    for (size_t n = std::uniform_int_distribution<size_t>(0, 10)(rng); n > 0; --n) {
      bytes += pick(vocabulary) + pick(endings);
    }
    const std::string href = pick(hrefs);
    const std::string pageFile = href.substr(0, href.find('#'));
    const std::string anchor =
        href.find('#') == std::string::npos ? "" : href.substr(href.find('#') + 1);
    const TopicLink next = pick(neighbours), prev = pick(neighbours);
    const navtextrec& texts = pick(languages);
    stampoptionrec options;
    options.Restamp = i % 3 == 1;
    options.Check = i % 3 == 2;
    options.ReportFallback = i % 2 == 0;
    const int earlier = i % 5 == 0 ? 2 : i % 5 < 4 ? 1 : 0;  // plain runs before this one
    const bool twice = i % 7 == 0;                           // listed twice in this run
    const navtextrec* earlierTexts[2] = {&pick(languages), &pick(languages)};

    const std::string path = dir.Path() + pageFile;
    WriteFileBytes(path, bytes);
    for (int k = 0; k < earlier; ++k) {
      tFakeConsole quiet;
      StampPageAlone(dir.Path(), href, k == 0 ? next : prev, prev, *earlierTexts[k]);
    }
    if (i % 4 == 3) {  // stamped, then given other line ends
      std::string lf = ReadFileBytes(path);
      for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
      WriteFileBytes(path, lf);
    }
    const std::string before = ReadFileBytes(path);

    Outcome program;
    {
      tFakeConsole console;
      tProblems problems;
      tStampRun run(dir.Path(), options, problems);
      program.Stamped =
          StampPage(dir.Path(), href, next, prev, texts, run) != tStampOutcome::Skipped;
      if (twice) {
        program.Stamped =
            StampPage(dir.Path(), href, prev, next, texts, run) != tStampOutcome::Skipped &&
            program.Stamped;
      }
      program.WouldChange = !run.Pages.empty() && run.Pages[0].WouldChange;
      program.Bytes = ReadFileBytes(path);
      program.Out = console.Out;
    }

    Outcome reference;
    reference.Stamped = true;
    reference.Bytes = before;
    std::string scratch;
    const bool asSaved = SavedForm(before, scratch).data() == before.data();
    struct stamp {
      TopicLink Next, Prev;
    };
    std::vector<stamp> stamps = {{next, prev}};
    if (twice) stamps.push_back({prev, next});
    for (size_t k = 0; k < stamps.size(); ++k) {
      const std::string table = NavigationTable(pageFile, stamps[k].Next, stamps[k].Prev, texts);
      if (options.Check) {
        // All the page's tables again, on the page without its earlier ones.
        Lines checked = LinesOf(before);
        RemoveTablesFrom(checked);
        tPlacement placement = tPlacement::Placed;
        for (size_t j = 0; j <= k; ++j) {
          placement = InsertInto(checked, anchor,
                                 NavigationTable(pageFile, stamps[j].Next, stamps[j].Prev, texts));
        }
        reference.Out += PlacementMessage(placement, path, anchor);
        reference.WouldChange = !asSaved || Join(checked) != before;
        continue;
      }
      Lines page = LinesOf(reference.Bytes);  // each stamp reads the page anew
      if (options.Restamp && k == 0) RemoveTablesFrom(page);
      const tPlacement placement = InsertInto(page, anchor, table);
      if (options.ReportFallback) reference.Out += PlacementMessage(placement, path, anchor);
      reference.Bytes = Join(page);
    }
    EXPECT_EQ(program.Bytes, reference.Bytes);
    EXPECT_EQ(program.Out, reference.Out);
    EXPECT_EQ(program.Stamped, reference.Stamped);
    EXPECT_EQ(program.WouldChange, reference.WouldChange);
  }
}

// One run of its own over the page, with `options`; true when it is a check that found the
// page would change.
bool RunOnPage(const stampoptionrec& options, const std::string& dir, const std::string& href,
               const TopicLink& next, const TopicLink& prev, const navtextrec& texts) {
  tProblems problems;
  tStampRun run(dir, options, problems);
  StampPage(dir, href, next, prev, texts, run);
  return !run.Pages.empty() && run.Pages[0].WouldChange;
}

// Random pages and tables: a page stamped and then stamped again with -restamp is as it
// was after the first stamp, a check finds it current, and taking the tables out gives the
// page back.
TEST(Page, RestampingAStampedPageChangesNothing) {
  const Lines vocabulary = {"<html>",
                            "<head><title>t</title></head>",
                            "<body>",
                            "<body class=\"x\">",
                            "<BODY BGCOLOR=\"#FFFFFF\">",
                            "<html><head></head><Body><div>x</div>",
                            "<body",
                            "class=\"y\"> <p>z</p>",
                            "<A NAME=\"s1\">",
                            "<section id=\"s1\">",
                            "<div class=\"x\" ID='s1'>",
                            "<p data-id=\"s1\">",
                            "id=\"s1\">",
                            "<p>id=\"s1\"</p>",
                            "<p class=\"breadcrumbs\"><a href=\"i.htm\">Home</a></p>",
                            "<a name=\"s1\"></a>",
                            "<a name=\"s10\"></a>",
                            "<p>text</p>",
                            "",
                            " ",
                            "\xC3\xA9\xFF",
                            "</html>",
                            kTableStart,
                            kRowStart,
                            kCellStart,
                            kGap,
                            kRowEnd,
                            kTableEnd,
                            PrevCell("a.htm", "Previous Topic: A"),
                            NextCell("b.htm", "Next Topic: B"),
                            "<table>"};
  const Lines hrefs = {"a.htm",    "sub/b.htm",
                       "c.htm#s1", "",
                       "x\"y.htm", "q\" target=\"_self\"><img src=\"573.png\" alt=\"Next Topic: z"};
  const Lines titles = {"", "", "Topic A", "B & \"C\"", "\xE6\x97\xA5", "Next Topic: D"};
  const std::vector<navtextrec> languages = [] {
    std::vector<navtextrec> all;
    for (const languagerec& row : AllLanguages()) {
      all.push_back({Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)});
    }
    return all;
  }();

  std::mt19937 rng(20091016);
  auto pick = [&rng](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
  };
  tFakeConsole console;
  tScopedTempDir dir;
  std::filesystem::create_directory(dir.Path() + "sub");
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    Lines lines(std::uniform_int_distribution<size_t>(0, 12)(rng));
    for (std::string& line : lines) line = pick(vocabulary);
    const std::string unstampedText = Join(lines);
    tPage unstamped(unstampedText);
    if (unstamped.RemoveTables() > 0) continue;  // a page that holds a table already

    const std::string href = pick(Lines{"p.htm", "p.htm#s1", "sub/p.htm"});
    const std::string path = dir.Path() + href.substr(0, href.find('#'));
    const TopicLink next{pick(hrefs), pick(titles)}, prev{pick(hrefs), pick(titles)};
    const navtextrec& texts = pick(languages);
    std::string bytes;
    const char* lineEnd = i % 3 == 0 ? "\n" : "\r\n";
    for (const std::string& line : lines) bytes += line + lineEnd;
    WriteFileBytes(path, bytes);

    ASSERT_TRUE(StampPageAlone(dir.Path(), href, next, prev, texts));
    const std::string stamped = ReadFileBytes(path);

    stampoptionrec restamp, check;
    restamp.Restamp = true;
    check.Check = true;
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), stamped);
    EXPECT_FALSE(RunOnPage(check, dir.Path(), href, next, prev, texts));

    // Taking the table out gives the page back, with a line that went on after the body
    // tag split there.
    Lines split = lines;
    InsertInto(split, href.find('#') == std::string::npos ? "" : href.substr(href.find('#') + 1),
               "");
    tPage doc(stamped);
    EXPECT_EQ(doc.RemoveTables(), 1);
    EXPECT_EQ(Flat(doc), Join(split));

    // A second plain run's table, whatever its neighbours and language, goes as well.
    StampPageAlone(dir.Path(), href, prev, next, pick(languages));
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), stamped);

    // Whatever state the page is in, a check says "would change" exactly when a -restamp
    // run changes its bytes.
    WriteFileBytes(path, bytes);
    for (int runs = i % 4; runs > 0; --runs) {
      StampPageAlone(dir.Path(), href, pick(Lines{"p.htm", "p.htm#s1"}) == "p.htm" ? next : prev,
                     prev, pick(languages));
    }
    const std::string state = ReadFileBytes(path);
    const bool wouldChange = RunOnPage(check, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), state);
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(wouldChange, ReadFileBytes(path) != state);
  }
}

}  // namespace
