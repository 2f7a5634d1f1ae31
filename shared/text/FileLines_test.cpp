#include "FileLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "TxtFile.h"

namespace {

using Lines = std::vector<std::string>;

// What Load and then Save make of a file of `bytes`.
std::string LoadedAndSaved(const std::string& bytes) {
  tScopedTempDir dir;
  WriteFileBytes(dir.Path() + "p.htm", bytes);
  const plat::tDirectory folder(dir.Path());
  tTxtFile doc;
  doc.LoadBeneath(folder, "p.htm");
  doc.Save();
  return ReadFileBytes(dir.Path() + "p.htm");
}

std::string EachLineWithCrLf(const std::string& bytes) {
  std::string text;
  ForEachFileLine(bytes, [&](std::string_view line) {
    text.append(line);
    text += "\r\n";
  });
  return text;
}

TEST(ForEachFileLine, FollowsTheLoadRules) {
  struct tCase {
    std::string bytes;
    Lines lines;
  };
  const tCase cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\r\n", {"a\r"}},
      {"a\n\rb", {"a", "\rb"}},
      {"a\r\n\r\n", {"a", ""}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"\x1A", {}},
      {"a\n\x1A\r", {"a"}},
      {"a\n\x1A\n\r", {"a"}},
      {"\x1A\x1A\n", {"\x1A\x1A"}},
      {"\x1A\na", {"\x1A", "a"}},
  };
  for (const tCase& c : cases) {
    Lines lines;
    ForEachFileLine(c.bytes, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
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
    EXPECT_EQ(saved, EachLineWithCrLf(bytes));
    // Bytes that are in that form already are handed back as they are.
    EXPECT_EQ(saved.data() == bytes.data(), saved == bytes);
  }
}

TEST(SavedForm, FindsALoneLfAnywhereInALongPage) {
  // Lines of every length up to 70 in saved form: long enough for the block loop, with line
  // ends at 62 of the 64 offsets within a block, and in the tail after the last block (2
  // bytes long, then 58).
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

}  // namespace
