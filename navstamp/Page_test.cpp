#include "Page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "FileLines.h"
#include "Languages.h"
#include "NavTable.h"
#include "NavTableGolden.h"
#include "OutputFile.h"
#include "StampAlone.h"
#include "StampRun.h"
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
  const Lines one = {kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd};
  const Lines both = {kTableStart, kRowStart, kCellStart, prev,     kGap,
                      kCellStart,  next,      kRowEnd,    kTableEnd};
  const Lines empty = {kTableStart, kRowStart, kRowEnd, kTableEnd};
  auto cat = [](std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct {
    const char* name;
    Lines page, expected;
    int removed;
  } cases[] = {
      // Two tables stacked at the top of the body, an edited one below them, two stacked
      // before an anchor, and a copy of ours further down, which is the author's.
      {"a page with a body tag",
       cat({{"<html>", "<body>"},
            one,
            both,
            edited,
            {"<p>"},
            empty,
            one,
            {"<a name=\"s1\">"},
            {"<p>"},
            empty,
            {"</body>"}}),
       cat({{"<html>", "<body>"}, edited, {"<p>", "<a name=\"s1\">", "<p>"}, empty, {"</body>"}}),
       4},
      // One table inside another, as a page without "<body" that ended with a table gets
      // them, and one that ends the page.
      {"a page without a body tag",
       cat({{"<p>"}, {kTableStart, kRowStart, kRowEnd}, both, {kTableEnd}}),
       {"<p>"},
       2},
      {"tables before the last line",
       cat({{"<p>"}, one, empty, {"</html>"}}),
       {"<p>", "</html>"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Join(c.page);
    tPage doc(text);
    EXPECT_EQ(doc.RemoveTables(), c.removed);
    EXPECT_EQ(Flat(doc), Join(c.expected));
    EXPECT_FALSE(doc.IsUnchanged());
  }
}

// A table of ours right after the body tag's ">" on its line (lines joined by a tool; or
// a line that the insertion's split turns into a table's first line) goes on a restamp, and
// a second restamp changes nothing. So does one before a body tag that ends the page (where
// the insertion puts it) whose link holds "<body".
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
        "<body>"},
       {kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd, "<body>"}},
      {"the tag ends on a later line",
       {"<body", "class=\"x\">" + std::string(kTableStart), kRowStart, kRowEnd, kTableEnd, "<p>"},
       {"<body", "class=\"x\">", kTableStart, kRowStart, kCellStart, next, kRowEnd, kTableEnd,
        "<p>"}},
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

// Found by fuzz_stamp: an author's table whose first line begins like ours, right after a
// body tag without its ">". The ">" that ended our table's first line was taken for the
// body tag's end: the first restamp split the author's line there and put our table inside
// the author's table, the second took the author's table out with ours. Now a tag that meets
// another tag before its ">" ends on its own line: our table goes above the author's, each
// restamp gives the first one's bytes, and taking our table out gives the page back.
TEST(Page, AnAuthorsTableThatBeginsLikeOursStays) {
  const std::string table = Join({kTableStart, kRowStart, kRowEnd, kTableEnd});
  const std::string authors =
      std::string(kTableStart) + kRowStart + "\r\n" + Join({kRowEnd, kTableEnd});
  for (const std::string last : {"", "t\r\n"}) {
    SCOPED_TRACE(last);
    const std::string page = "<body\r\n" + authors + last;
    tPage first(page);
    EXPECT_EQ(first.RemoveTables(), 0);
    first.InsertTable("", table);
    const std::string once = Flat(first);
    EXPECT_EQ(once, "<body\r\n" + table + authors + last);
    for (int round = 0; round < 2; ++round) {
      tPage again(once);
      EXPECT_EQ(again.RemoveTables(), 1);
      EXPECT_EQ(Flat(again), page);
      again.InsertTable("", table);
      EXPECT_EQ(Flat(again), once);
    }
  }
}

// Only a table that stands where an insertion puts one is ours: a copy of ours elsewhere in
// the page is the author's and stays.
TEST(Page, ATableElsewhereIsTheAuthors) {
  const Lines table = {kTableStart, kRowStart, kRowEnd, kTableEnd};
  auto with = [&](Lines before, const Lines& after) {
    before.insert(before.end(), table.begin(), table.end());
    before.insert(before.end(), after.begin(), after.end());
    return Join(before);
  };
  const struct {
    const char* name;
    std::string page;
    int ours;
  } cases[] = {
      {"at the top of the body", with({"<body>"}, {"<p>"}), 1},
      {"below the breadcrumbs' next line",
       with({"<body>", "<p class=\"breadcrumbs\">x</p>", "<h1>"}, {"<p>"}), 1},
      {"before an anchor", with({"<body>", "<p>"}, {"<A NAME=\"s1\"></a>"}), 1},
      {"before the last line without a body tag", with({"<p>"}, {"</html>"}), 1},
      {"at the end without a body tag", with({"<p>"}, {}), 1},
      // Found by fuzz_stamp: the insertion splits the body tag's line, and the line after
      // its ">" holds breadcrumbs: the table goes at the end.
      {"after a body tag whose line holds breadcrumbs", with({"<body>class=\"breadcrumbs\""}, {}),
       1},
      {"further down", with({"<body>", "<p>"}, {"<p>"}), 0},
      {"above the breadcrumbs", with({"<body>"}, {"<p class=\"breadcrumbs\">x</p>", "<p>"}), 0},
      {"before the body tag", with({"<p>"}, {"<body>", "<p>"}), 0},
      {"at the end of a page with a body tag", with({"<body>", "<p>"}, {}), 0},
      {"on the line where the body tag ends", with({"<body class=\"x\""}, {}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPage page(c.page);
    EXPECT_EQ(page.RemoveTables(), c.ours);
    EXPECT_EQ(page.IsUnchanged(), c.ours == 0);
  }
}

TEST(Page, KnowsWhetherItIsUnchanged) {
  const std::string table = Join({kTableStart, kRowStart, kRowEnd, kTableEnd});
  const std::string other = Join({kTableStart, kRowStart, kCellStart,
                                  PrevCell("a.htm", "Previous Topic: A"), kRowEnd, kTableEnd});
  struct tCase {
    const char* name;
    std::string text, table;
    bool unchanged;
  };
  const tCase cases[] = {
      {"its own table again", Join({"<body>"}) + table + Join({"<p>"}), table, true},
      {"another table", Join({"<body>"}) + table + Join({"<p>"}), other, false},
      {"its table elsewhere", table + Join({"<body>", "<p>"}), table, false},
      {"no table before", Join({"<body>", "<p>"}), table, false},
      {"an empty page", "", table, false},
  };
  for (const tCase& c : cases) {
    tPage page(c.text);
    page.RemoveTables();
    page.InsertTable("", c.table);
    EXPECT_EQ(page.IsUnchanged(), c.unchanged) << c.name;
  }
  tPage page("<p>\r\n");
  EXPECT_TRUE(page.IsUnchanged());
}

// A recording file: each block handed on directly, and every byte in order.
class tRecordingFile : public tOutputFile {
 public:
  void Flush() override {
    Bytes.append(OutBuf, BufUsed);
    BufUsed = 0;
    BufFree = kBufSize;
  }
  void WriteDirect(const char* data, size_t count) override {
    ++DirectWrites;
    Bytes.append(data, count);
  }
  std::string Bytes;
  int DirectWrites = 0;
};

// The common page, read with room before it and one table put in, goes to its file as one
// block made in that room; every other page goes piece by piece. Either way the file gets
// the page's bytes.
TEST(Page, WritesTheCommonPageAsOneBlock) {
  const std::string table = Join({kTableStart, kRowStart, kRowEnd, kTableEnd});
  const std::string plain = Join({"<html>", "<body>", "<p>text</p>", "</body>"});
  struct tCase {
    const char* name;
    std::string text;
    const char* anchor;
    bool restamp;
    size_t room;
    tPageWrite way;
  };
  const size_t fits = table.size();
  const tCase cases[] = {
      {"a table at the top of the body", plain, "", false, fits + 5, tPageWrite::OneBlock},
      {"room just big enough", plain, "", false, fits, tPageWrite::OneBlock},
      {"a table before an anchor's line", Join({"<body>", "<a name=\"s\">", "<p>"}), "s", false,
       fits, tPageWrite::OneBlock},
      {"no room", plain, "", false, 0, tPageWrite::Pieces},
      {"room too small", plain, "", false, fits - 1, tPageWrite::Pieces},
      {"an earlier table taken out", Join({"<body>"}) + table + Join({"<p>"}), "", true, fits,
       tPageWrite::Pieces},
      {"the body tag's line split", Join({"<body><p>text</p>"}), "", false, fits,
       tPageWrite::Pieces},
      {"no body: before the only line", Join({"<p>"}), "", false, fits, tPageWrite::Pieces},
  };
  for (const tCase& c : cases) {
    std::string buffer = std::string(c.room, '\0') + c.text;
    tPage page(std::string_view(buffer).substr(c.room));
    if (c.restamp) page.RemoveTables();
    page.InsertTable(c.anchor, table);
    const std::string expected = Flat(page);
    tRecordingFile out;
    EXPECT_EQ(page.Write(out, std::span<char>(buffer.data(), c.room)), c.way) << c.name;
    out.Flush();
    EXPECT_EQ(out.Bytes, expected) << c.name;
    if (c.way == tPageWrite::OneBlock) {
      EXPECT_EQ(out.DirectWrites, 1) << c.name;
    }
  }
  // Room elsewhere than right before the text is no room for the page.
  std::string room(fits, '\0');
  tPage page(plain);
  page.InsertTable("", table);
  tRecordingFile out;
  EXPECT_EQ(page.Write(out, room), tPageWrite::Pieces);
}

// The reference: the documented rules, line by line, on a page held as a list of lines.
Lines LinesOf(std::string_view bytes) {
  Lines lines;
  ForEachFileLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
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

size_t TableAt(const Lines& page, size_t i) {
  std::vector<std::string_view> views(page.begin() + static_cast<ptrdiff_t>(i), page.end());
  return TableLength(views);
}

// A cursor on line 1 to n (0 before the first), moved as the documented search and steps
// move it, after the body tag's line has been split where more than blanks follow its
// ">": the index of the line before which the table goes.
size_t InsertionIndex(Lines& page, const std::string& anchor, tPlacement& placement) {
  size_t cursor = page.size();  // where a search that fails leaves it
  auto line = [&](size_t i) { return i == 0 ? std::string() : page[i - 1]; };
  placement = tPlacement::Placed;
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
        for (size_t i = body, from = at + 1; i <= page.size(); ++i, from = 0) {
          // The tag ends at its ">"; another tag that begins first leaves it without one,
          // except a table of ours on lines of its own, which is passed over.
          const size_t close = page[i - 1].find_first_of("<>", from);
          if (close == std::string::npos) continue;
          if (page[i - 1][close] == '<') {
            const size_t length = close == 0 ? TableAt(page, i - 1) : 0;
            if (length == 0) break;
            i += length - 1;
            continue;
          }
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
  return cursor;
}

tPlacement InsertInto(Lines& page, const std::string& anchor, const std::string& table) {
  tPlacement placement;
  const size_t cursor = InsertionIndex(page, anchor, placement);
  const Lines lines = LinesOf(table);
  page.insert(page.begin() + static_cast<ptrdiff_t>(cursor), lines.begin(), lines.end());
  return placement;
}

// Whether the table of `length` lines at index `i` stands where InsertInto would put it into
// the page without it: before a line that holds an anchor, where the body rule puts it
// (without a split), or at the end of a page without a body tag.
bool StandsWhereInserted(const Lines& page, size_t i, size_t length) {
  size_t anchor;
  if (i + length < page.size() && HoldsNoCase(page[i + length], "<a name=\"", anchor) &&
      page[i + length].find('"', anchor + 10) != std::string::npos) {
    return true;
  }
  // Before the line where a tag with an id begins (the tag may go on over later lines).
  if (i + length < page.size()) {
    std::string rest;
    for (size_t k = i + length; k < page.size(); ++k) rest += page[k] + "\n";
    static const std::regex id("[ \t\r\n][iI][dD]=(\"[^\"]+\"|'[^']+')");
    const size_t first = page[i + length].size();
    for (size_t open = rest.find('<'); open != std::string::npos && open < first;
         open = rest.find('<', open + 1)) {
      const size_t end = rest.find_first_of("<>", open + 1);
      if (std::regex_search(rest.substr(open + 1, end - open - 1), id)) return true;
    }
  }
  Lines without = page;
  without.erase(without.begin() + static_cast<ptrdiff_t>(i),
                without.begin() + static_cast<ptrdiff_t>(i + length));
  Lines probe = without;
  tPlacement placement;
  const size_t at = InsertionIndex(probe, "", placement);
  // The body tag's line split on the way: the lines after it moved down by one.
  size_t split = 0;
  while (split < without.size() && probe[split] == without[split]) ++split;
  if (at == (probe.size() > without.size() && split < i ? i + 1 : i)) return true;
  return placement == tPlacement::NoBody && i == without.size();
}

// Our tables out, one at a time, each standing where the insertion puts one, until none is
// left; a table after the body tag's ">" on its line counts once the line is split there.
void RemoveTablesFrom(Lines& page) {
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < page.size() && !again; ++i) {
      const size_t length = TableAt(page, i);
      if (length == 0 || !StandsWhereInserted(page, i, length)) continue;
      page.erase(page.begin() + static_cast<ptrdiff_t>(i),
                 page.begin() + static_cast<ptrdiff_t>(i + length));
      again = true;
    }
    if (again) continue;
    size_t at = 0, body = 0;
    for (size_t i = 1; i <= page.size() && body == 0; ++i) {
      if (HoldsNoCase(page[i - 1], "<body", at)) body = i;
    }
    for (size_t i = body, from = at + 1; body != 0 && i <= page.size(); ++i, from = 0) {
      const size_t close = page[i - 1].find_first_of("<>", from);
      if (close == std::string::npos) continue;
      if (page[i - 1][close] == '<') {
        const size_t length = close == 0 ? TableAt(page, i - 1) : 0;
        if (length == 0) break;
        i += length - 1;
        continue;
      }
      Lines split = page;
      split[i - 1].resize(close + 1);
      split.insert(split.begin() + static_cast<ptrdiff_t>(i), page[i - 1].substr(close + 1));
      const size_t length = TableAt(split, i);
      if (length != 0 && StandsWhereInserted(split, i, length)) {
        page = split;
        again = true;
      }
      break;
    }
  }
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
// A check's verdict on the one page of `run`; false for a run that is no check.
bool CheckSaysItWouldChange(const tStampRun& run) {
  const tCheck* check = run.Check();
  return check && !check->Pages().empty() && check->Pages()[0].WouldChange;
}

struct tOutcome {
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
  std::vector<tNavText> languages;
  for (const tLanguage& row : AllLanguages()) {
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
    const tNavText& texts = pick(languages);
    tStampOptions options;
    options.Restamp = i % 3 == 1;
    options.Check = i % 3 == 2;
    options.ReportNoBody = i % 2 == 0;
    const int earlier = i % 5 == 0 ? 2 : i % 5 < 4 ? 1 : 0;  // plain runs before this one
    const bool twice = i % 7 == 0;                           // listed twice in this run
    const tNavText* earlierTexts[2] = {&pick(languages), &pick(languages)};

    const std::string path = dir.Path() + pageFile;
    WriteFileBytes(path, bytes);
    for (int k = 0; k < earlier; ++k) {
      tFakeConsole quiet;
      tTestContext ctx(quiet);
      StampPageAlone(ctx, dir.Path(), href, k == 0 ? next : prev, prev, *earlierTexts[k]);
    }
    if (i % 4 == 3) {  // stamped, then given other line ends
      std::string lf = ReadFileBytes(path);
      for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
      WriteFileBytes(path, lf);
    }
    const std::string before = ReadFileBytes(path);

    tOutcome program;
    {
      tFakeConsole console;
      tTestContext ctx(console);
      tProblems problems(ctx);
      tStampRun run(ctx, dir.Path(), options, problems);
      program.Stamped = run.StampPage(href, next, prev, texts) != tStampOutcome::Skipped;
      if (twice) {
        program.Stamped =
            run.StampPage(href, prev, next, texts) != tStampOutcome::Skipped && program.Stamped;
      }
      program.WouldChange = CheckSaysItWouldChange(run);
      program.Bytes = ReadFileBytes(path);
      program.Out = console.Out;
    }

    tOutcome reference;
    reference.Stamped = true;
    reference.Bytes = before;
    std::string scratch;
    const bool asSaved = SavedForm(before, scratch).data() == before.data();
    struct tStampCall {
      TopicLink Next, Prev;
    };
    std::vector<tStampCall> stamps = {{next, prev}};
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
      if (options.ReportNoBody) reference.Out += PlacementMessage(placement, path, anchor);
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
bool RunOnPage(const tStampOptions& options, const std::string& dir, const std::string& href,
               const TopicLink& next, const TopicLink& prev, const tNavText& texts) {
  tTestContext ctx;
  tProblems problems(ctx);
  tStampRun run(ctx, dir, options, problems);
  run.StampPage(href, next, prev, texts);
  return CheckSaysItWouldChange(run);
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
  const std::vector<tNavText> languages = [] {
    std::vector<tNavText> all;
    for (const tLanguage& row : AllLanguages()) {
      all.push_back({Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)});
    }
    return all;
  }();

  std::mt19937 rng(20091016);
  auto pick = [&rng](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
  };
  tFakeConsole console;
  tTestContext ctx(console);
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
    const tNavText& texts = pick(languages);
    std::string bytes;
    const char* lineEnd = i % 3 == 0 ? "\n" : "\r\n";
    for (const std::string& line : lines) bytes += line + lineEnd;
    WriteFileBytes(path, bytes);

    ASSERT_TRUE(StampPageAlone(ctx, dir.Path(), href, next, prev, texts));
    const std::string stamped = ReadFileBytes(path);

    tStampOptions restamp, check;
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
    StampPageAlone(ctx, dir.Path(), href, prev, next, pick(languages));
    RunOnPage(restamp, dir.Path(), href, next, prev, texts);
    EXPECT_EQ(ReadFileBytes(path), stamped);

    // Whatever state the page is in, a check says "would change" exactly when a -restamp
    // run changes its bytes.
    WriteFileBytes(path, bytes);
    for (int runs = i % 4; runs > 0; --runs) {
      StampPageAlone(ctx, dir.Path(), href,
                     pick(Lines{"p.htm", "p.htm#s1"}) == "p.htm" ? next : prev, prev,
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
