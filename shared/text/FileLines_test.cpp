#include "FileLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "TextForm.h"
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
  // Lines of every length up to 300 in saved form: long enough for the block loop, with line
  // ends at every offset within a block of 256 bytes, and in the tail after the last block
  // (of two lengths).
  std::string page;
  for (int i = 0; i <= 300; ++i) page += std::string(static_cast<size_t>(i), 'x') + "\r\n";
  for (const size_t size : {page.size(), page.size() - 200}) {
    const std::string text = page.substr(0, page.rfind('\n', size - 1) + 1);
    std::string scratch;
    EXPECT_EQ(SavedForm(text, scratch).data(), text.data());
    EXPECT_TRUE(IsSavedPlainText(text));
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
      std::string broken = text;
      broken.erase(lf - 1, 1);  // the CR before this LF
      SCOPED_TRACE(lf);
      EXPECT_EQ(SavedForm(broken, scratch), text);
      EXPECT_FALSE(IsSavedPlainText(broken));
    }
  }
}

TEST(IsSavedPlainText, IsTheFormAndTheSavedFormOfTheBytesAtOnce) {
  // True exactly for bytes without a NUL that do not begin with a UTF-16 mark and that
  // SavedForm hands back unchanged; TextFormOf then takes them as they are.
  auto expected = [](const std::string& bytes) {
    std::string scratch;
    return bytes.find('\0') == std::string::npos && !bytes.starts_with("\xFF\xFE") &&
           !bytes.starts_with("\xFE\xFF") && SavedForm(bytes, scratch).data() == bytes.data();
  };
  const Lines cases = {"",
                       "a\r\n",
                       "a\n",
                       "a",
                       std::string("\0\r\n", 3),
                       std::string("a\0b\r\n", 5),
                       std::string("a\r\n\0\r\n", 6),
                       "\xFF\xFE"
                       "a\r\n\r\n",
                       "\xFE\xFF"
                       "a\r\n\r\n",
                       "\xFF\xFE\r\n",
                       "\xFF"
                       "a\r\n",
                       "\x1A\r\n",
                       "a\r\n\x1A\r\n"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(IsSavedPlainText(bytes), expected(bytes));
    if (IsSavedPlainText(bytes)) {
      EXPECT_EQ(TextFormOf(bytes), tTextForm::Bytes);
    }
  }
  // A NUL anywhere in a long page in saved form: in each block and in the tail.
  std::string page;
  for (int i = 0; i <= 300; ++i) page += std::string(static_cast<size_t>(i % 37), 'x') + "\r\n";
  ASSERT_TRUE(IsSavedPlainText(page));
  for (size_t at = 0; at < page.size(); at += 7) {
    std::string withNul = page;
    withNul[at] = '\0';
    EXPECT_FALSE(IsSavedPlainText(withNul)) << at;
  }
  std::string lastNul = page;
  lastNul[lastNul.size() - 3] = '\0';
  EXPECT_FALSE(IsSavedPlainText(lastNul));
}

}  // namespace
