/*
 * Checks the string helpers at their edges: empty arguments, patterns longer than the text,
 * positions outside it and non-ASCII bytes.
 */
#include "StrUtil.h"

#include <gtest/gtest.h>

TEST(StrUtil, PrefixAndSuffixTests) {
  struct Case {
    const char* pattern;
    const char* text;
    bool begins, ends;
  } cases[] = {
      {"", "", true, true},          {"", "abc", true, true},       {"a", "", false, false},
      {"abcd", "abc", false, false}, {"abc", "abc", true, true},    {"ab", "abc", true, false},
      {"bc", "abc", false, true},    {"ABC", "xabc", false, false}, {"Bc", "abc", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BeginsWith(c.pattern, c.text), c.begins) << c.pattern << " / " << c.text;
    EXPECT_EQ(EndsWith(c.pattern, c.text), c.ends) << c.pattern << " / " << c.text;
  }
}

TEST(StrUtil, TailFrom) {
  EXPECT_EQ(TailFrom("abc", 1), "abc");
  EXPECT_EQ(TailFrom("abc", 3), "c");
  // One past the end: 4 exceeds the size 3, so nothing is left.
  EXPECT_EQ(TailFrom("abc", 4), "");
  EXPECT_EQ(TailFrom("", 1), "");
  EXPECT_EQ(TailFrom("", 7), "");
  EXPECT_EQ(TailFrom("abc", 0), "abc");
}

TEST(StrUtil, PosTrimAndCase) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  // An empty fragment gives 0, the same as not found, since real positions count from 1.
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("x", "abc"), 0);
  // The explicit length 11 keeps the final NUL in the input; bytes up to 32 are trimmed, so \x01
  // and NUL go too.
  EXPECT_EQ(Trim(std::string("\t \x01 a b \r\n\0", 11)), "a b");
  EXPECT_EQ(Trim(" \x7f "), "\x7f");
  // Only a to z are folded, so the byte \xe9 stays as it is.
  EXPECT_EQ(UpperAscii("aZ\xe9y"), "AZ\xe9Y");
  EXPECT_EQ(LowerAscii("Az\xc9Y"), "az\xc9y");
}
