#include <gtest/gtest.h>

#include "TestUtil.h"
#include "TxtFile.h"

using Lines = std::vector<std::string>;

TEST(TxtFileSearch, FindNext) {
  tTxtFile d;
  FillDoc(d, {"<body class=x>", "text", "<body>", "end"});
  d.GoTop();
  EXPECT_TRUE(d.FindNext("<body"));  // from the head record, line 1 is tested
  EXPECT_EQ(d.LineNo(), 1);
  EXPECT_TRUE(d.FindNext("<body"));  // the current line is not tested again
  EXPECT_EQ(d.LineNo(), 3);
  EXPECT_FALSE(d.FindNext("<body"));
  EXPECT_EQ(d.LineNo(), 4);
  EXPECT_FALSE(d.FindNext("end"));  // on the last line: no move
  EXPECT_EQ(d.LineNo(), 4);
  d.GoTop();
  EXPECT_FALSE(d.FindNext(""));
  EXPECT_EQ(d.LineNo(), 4);
}

TEST(TxtFileSearch, FindPrev) {
  tTxtFile d;
  FillDoc(d, {"hit", "b", "c"});
  d.GoLast();
  EXPECT_TRUE(d.FindPrev("hit"));
  EXPECT_EQ(d.LineNo(), 1);
  EXPECT_FALSE(d.FindPrev("hit"));
  EXPECT_EQ(d.LineNo(), 0);  // a failed search ends on the head record
  d.GoTop();
  EXPECT_FALSE(d.FindPrev("hit"));
  d.GoTop();
  d.SetLine("mark");
  d.GoLast();
  EXPECT_TRUE(d.FindPrev("mark"));  // the head record is tested like a line
  EXPECT_EQ(d.LineNo(), 0);
}

TEST(TxtFileSearch, ReplaceAll) {
  tTxtFile d;
  FillDoc(d, {"aXbXc", "none", "aba"});
  d.GoTop();
  d.NextLine();
  EXPECT_EQ(d.ReplaceAll("Q", "z"), 0);
  EXPECT_EQ(d.ReplaceAll("X", "--"), 2);
  EXPECT_EQ(d.ReplaceAll("a", "aa"), 3);  // the replacement is never searched again
  EXPECT_EQ(DocLines(d), (Lines{"aa--b--c", "none", "aabaa"}));
  EXPECT_EQ(d.LineNo(), 1);  // the cursor does not move
  EXPECT_EQ(d.ReplaceAll("", "x"), 0);
  EXPECT_EQ(d.ReplaceAll("aa", "a"), 3);  // occurrences do not overlap
  EXPECT_EQ(DocLines(d), (Lines{"a--b--c", "none", "aba"}));
}

TEST(TxtFileSearch, RemoveAll) {
  tTxtFile d;
  FillDoc(d, {"<li>", "a<li>b", "</li>", "<li>", "  <li>", "<li><li>"});
  d.RemoveAll("<li>");
  EXPECT_EQ(DocLines(d), (Lines{"ab", "</li>", "  ", ""}));
  EXPECT_EQ(d.LineNo(), d.Count());
  FillDoc(d, {"<li>", "x"});
  d.RemoveAll("<li>");
  EXPECT_EQ(DocLines(d), (Lines{"x"}));
}
