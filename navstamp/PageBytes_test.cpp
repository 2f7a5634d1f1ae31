#include "PageBytes.h"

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

const char kTable[] = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">";

// What Load and then Save make of a file of `bytes`.
std::string LoadedAndSaved(const std::string& bytes) {
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "p.htm", bytes);
  tTxtFile doc;
  doc.Load(dir.Path() + "p.htm");
  doc.Save();
  return ReadFileBytes(dir.Path() + "p.htm");
}

TEST(SavedForm, IsWhatLoadAndSaveMakeOfAnyBytes) {
  const Lines cases = {"",          "a",
                       "a\r\n",     "a\n",
                       "a\r",       "a\r\r\n",
                       "\r\n",      "\n",
                       "\r",        "a\rb\r\n",
                       "\x1A",      "\x1A\r\n",
                       "a\r\n\x1A", "a\r\n\x1A\r\n",
                       "a\n\x1A\n", "\x1A\x1A\r\n",
                       "a\r\n\r\n", "\0\r\n\xFF"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::string scratch;
    EXPECT_EQ(SavedForm(bytes, scratch), LoadedAndSaved(bytes));
  }
  // And random bytes, line ends and Ctrl-Z frequent among them.
  std::mt19937 rng(7);
  const std::string alphabet = "\r\n\x1A<a";
  for (int i = 0; i < 300; ++i) {
    std::string bytes(std::uniform_int_distribution<size_t>(0, 12)(rng), ' ');
    for (char& c : bytes) c = alphabet[std::uniform_int_distribution<size_t>(0, 4)(rng)];
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::string scratch;
    const std::string_view saved = SavedForm(bytes, scratch);
    EXPECT_EQ(saved, LoadedAndSaved(bytes));
    // Bytes that are in that form already are handed back as they are.
    EXPECT_EQ(saved.data() == bytes.data(), saved == bytes);
  }
}

TEST(SavedForm, FindsALoneLfAnywhereInALongPage) {
  // Lines of every length up to 70 in saved form: long enough for the vector loops, with
  // line ends at 62 of the 64 offsets within a block, and in the tail after the last block
  // (2 bytes long, then 58).
  std::string page;
  for (int i = 0; i <= 70; ++i) page += std::string(static_cast<size_t>(i), 'x') + "\r\n";
  for (const size_t size : {page.size(), page.size() - 5}) {
    const std::string text = page.substr(0, page.rfind('\n', size - 1) + 1);
    std::string scratch;
    EXPECT_EQ(SavedForm(text, scratch).data(), text.data());
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
      std::string broken = text;
      broken.erase(lf - 1, 1);  // the CR before this LF
      SCOPED_TRACE(lf);
      EXPECT_EQ(SavedForm(broken, scratch), text);
    }
  }
}

// The outcome of one page of a run: the bytes the page ends with, what the run printed, the
// result, and a check's verdict.
struct Outcome {
  std::string Bytes, Out;
  bool Stamped = false, WouldChange = false;
};

// Random pages in every state, run through the quick path and through the line-by-line
// path: both must leave the same bytes and print the same, in plain runs, -restamp runs
// and checks, for pages listed once and twice.
TEST(StampPage, QuickAndLineByLinePathsAgree) {
  const Lines vocabulary = {"<html>",
                            "<body>",
                            "<body class=\"x\">",
                            "<p class=\"breadcrumbs\">Home</p>",
                            "<a name=\"s1\"></a>",
                            "<p>text</p>",
                            "",
                            "\x1A",
                            "a\rb",
                            "</html>",
                            kTable,
                            "<tr valign=\"top\">",
                            "</tr>",
                            "</table>"};
  const Lines endings = {"\r\n", "\r\n", "\r\n", "\n", "\r\r\n", ""};
  const Lines hrefs = {"p.htm", "p.htm#s1", "sub/p.htm", "p.htm#a\rb"};
  const std::vector<TopicLink> neighbours = {
      {}, {"a.htm", "Topic A"}, {"sub/b.htm", "B \"2\""}, {"c.htm#s1", "<body>"}};
  std::vector<navtexts> languages;
  for (const languagerec& row : AllLanguages()) {
    languages.push_back({Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)});
  }
  std::mt19937 rng(20240917);
  auto pick = [&rng](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
  };
  tScopedTempDir dirs[2];
  for (const tScopedTempDir& dir : dirs) std::filesystem::create_directory(dir.Path() + "sub");

  for (int i = 0; i < 1500; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    std::string bytes;
    for (size_t n = std::uniform_int_distribution<size_t>(0, 10)(rng); n > 0; --n) {
      bytes += pick(vocabulary) + pick(endings);
    }
    const std::string href = pick(hrefs);
    const TopicLink next = pick(neighbours), prev = pick(neighbours);
    const navtexts& texts = pick(languages);
    stampoptions options;
    options.Restamp = i % 3 == 1;
    options.Check = i % 3 == 2;
    options.ReportFallback = i % 2 == 0;
    const int earlier = i % 5 == 0 ? 2 : i % 5 < 4 ? 1 : 0;  // plain runs before this one
    const bool twice = i % 7 == 0;                           // listed twice in this run
    const navtexts* earlierTexts[2] = {&pick(languages), &pick(languages)};

    Outcome outcomes[2];
    for (int quick = 0; quick < 2; ++quick) {
      const std::string& dir = dirs[quick].Path();
      const std::string path = dir + href.substr(0, href.find('#'));
      WriteFileBytes(path, bytes);
      for (int k = 0; k < earlier; ++k) {
        tFakeConsole quiet;
        StampPage(dir, href, k == 0 ? next : prev, prev, *earlierTexts[k]);
      }
      if (i % 4 == 3) {  // stamped, then given other line ends
        std::string lf = ReadFileBytes(path);
        for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
        WriteFileBytes(path, lf);
      }
      tFakeConsole console;
      stamprun run;
      run.Options = options;
      run.WholePages = quick == 1;
      Outcome& o = outcomes[quick];
      o.Stamped = StampPage(dir, href, next, prev, texts, run);
      if (twice) o.Stamped = StampPage(dir, href, prev, next, texts, run) && o.Stamped;
      o.WouldChange = !run.Pages.empty() && run.Pages[0].WouldChange;
      o.Bytes = ReadFileBytes(path);
      o.Out = console.Out;
      for (size_t at; (at = o.Out.find(dir)) != std::string::npos;)
        o.Out.replace(at, dir.size(), "<dir>/");
    }
    EXPECT_EQ(outcomes[1].Bytes, outcomes[0].Bytes);
    EXPECT_EQ(outcomes[1].Out, outcomes[0].Out);
    EXPECT_EQ(outcomes[1].Stamped, outcomes[0].Stamped);
    EXPECT_EQ(outcomes[1].WouldChange, outcomes[0].WouldChange);
  }
}

}  // namespace
