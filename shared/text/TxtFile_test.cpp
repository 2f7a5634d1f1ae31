#include "TxtFile.h"

#include <gtest/gtest.h>

#include <random>

#include "TestUtil.h"

using Lines = std::vector<std::string>;

// Puts the cursor on line `n` (0 for the head record).
static void At(tTxtFile& d, int n) {
  d.GoTop();
  ASSERT_TRUE(n == 0 || d.SkipForward(n));
}

TEST(TxtFile, NewDocument) {
  tTxtFile d;
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.LineNo(), 0);
  EXPECT_EQ(d.FileName, "Untitled.Txt");
  EXPECT_FALSE(d.NextLine());
  EXPECT_EQ(d.GetLine(), "");
}

TEST(TxtFile, HeadRecordIsPositionZero) {
  tTxtFile d;
  FillDoc(d, {"L1", "L2"});
  d.GoTop();
  d.SetLine("head");  // changes the head record, which is never a line
  EXPECT_EQ(d.GetLine(), "head");
  EXPECT_TRUE(d.NextLine());
  EXPECT_EQ(d.GetLine(), "L1");
  EXPECT_EQ(d.LineNo(), 1);
  EXPECT_EQ(DocLines(d), (Lines{"L1", "L2"}));
}

TEST(TxtFile, InsertLine) {
  tTxtFile d;
  FillDoc(d, {"L1", "L2"});
  d.GoTop();
  d.InsertLine("X");
  EXPECT_EQ(DocLines(d), (Lines{"X", "L1", "L2"}));
  EXPECT_EQ(d.GetLine(), "X");
  EXPECT_EQ(d.LineNo(), 1);
  EXPECT_EQ(d.Count(), 3);
  d.GoLast();
  d.InsertLine("Y");
  EXPECT_EQ(DocLines(d), (Lines{"X", "L1", "L2", "Y"}));
  EXPECT_EQ(d.LineNo(), 4);
  EXPECT_TRUE(d.ChainIsSound());
}

// One deletion from a given line of L1..L4: the lines left, the current line and LineNo.
TEST(TxtFile, Deletions) {
  struct tCase {
    const char* name;
    int from;
    void (*op)(tTxtFile&);
    Lines left;
    const char* current;
    int lineNo;
  } cases[] = {
      {"DeleteLine middle", 2, [](tTxtFile& d) { d.DeleteLine(); }, {"L1", "L3", "L4"}, "L3", 2},
      {"DeleteLine last", 4, [](tTxtFile& d) { d.DeleteLine(); }, {"L1", "L2", "L3"}, "L3", 3},
      {"DeleteLine head",
       0,
       [](tTxtFile& d) { d.DeleteLine(); },
       {"L1", "L2", "L3", "L4"},
       "L1",
       1},
      {"DeleteLineBack middle",
       2,
       [](tTxtFile& d) { d.DeleteLineBack(); },
       {"L1", "L3", "L4"},
       "L1",
       1},
      {"DeleteLineBack first",
       1,
       [](tTxtFile& d) { d.DeleteLineBack(); },
       {"L2", "L3", "L4"},
       "",
       0},
      {"DeleteLines(5) from 2", 2, [](tTxtFile& d) { d.DeleteLines(5); }, {"L1"}, "L1", 1},
      {"DeleteLines(2) from 2", 2, [](tTxtFile& d) { d.DeleteLines(2); }, {"L1", "L4"}, "L4", 2},
      {"DeleteLines(2) at 0", 0, [](tTxtFile& d) { d.DeleteLines(2); }, {"L3", "L4"}, "L3", 1},
      {"DeleteLines(0) at 0",
       0,
       [](tTxtFile& d) { d.DeleteLines(0); },
       {"L1", "L2", "L3", "L4"},
       "L1",
       1},
      {"DeleteLines(-1) on 2",
       2,
       [](tTxtFile& d) { d.DeleteLines(-1); },
       {"L1", "L2", "L3", "L4"},
       "L2",
       2},
      {"DeleteToEnd on 2", 2, [](tTxtFile& d) { d.DeleteToEnd(); }, {"L1", ""}, "", 2},
      {"DeleteToEnd on 4", 4, [](tTxtFile& d) { d.DeleteToEnd(); }, {"L1", "L2", "L3", ""}, "", 4},
  };
  for (const tCase& c : cases) {
    tTxtFile d;
    FillDoc(d, {"L1", "L2", "L3", "L4"});
    At(d, c.from);
    c.op(d);
    EXPECT_EQ(DocLines(d), c.left) << c.name;
    EXPECT_EQ(d.Count(), static_cast<int>(c.left.size())) << c.name;
    EXPECT_EQ(d.GetLine(), c.current) << c.name;
    EXPECT_EQ(d.LineNo(), c.lineNo) << c.name;
    EXPECT_TRUE(d.ChainIsSound()) << c.name;
  }
}

TEST(TxtFile, DeleteLineBackThenNextLineContinues) {
  tTxtFile d;
  FillDoc(d, {"L1", "L2", "L3"});
  At(d, 2);
  d.DeleteLineBack();
  ASSERT_TRUE(d.NextLine());
  EXPECT_EQ(d.GetLine(), "L3");
}

TEST(TxtFile, LosingTheCurrentLineAndRecovering) {
  tTxtFile d;
  d.DeleteLine();  // head record of an empty document: no current line
  EXPECT_FALSE(d.HasCurrent());
  EXPECT_EQ(d.GetLine(), "");
  EXPECT_FALSE(d.NextLine());
  EXPECT_FALSE(d.PrevLine());
  EXPECT_FALSE(d.SkipForward(1));
  EXPECT_FALSE(d.SkipBack(1));
  EXPECT_FALSE(d.FindNext("x"));
  d.InsertLine("ignored");
  d.DeleteLines(3);
  d.DeleteToEnd();
  d.GoTop();
  EXPECT_TRUE(d.HasCurrent());
  EXPECT_EQ(d.Count(), 0);

  // DeleteToEnd at position 0 frees the head record too; Clear makes the document usable.
  FillDoc(d, {"L1", "L2"});
  d.GoTop();
  d.DeleteToEnd();
  EXPECT_EQ(d.FirstLine(), nullptr);
  EXPECT_EQ(d.Count(), 0);
  EXPECT_TRUE(d.ChainIsSound());
  d.GoTop();
  EXPECT_FALSE(d.HasCurrent());
  d.Clear();
  d.InsertLine("again");
  EXPECT_EQ(DocLines(d), (Lines{"again"}));
}

TEST(TxtFile, Moves) {
  tTxtFile d;
  FillDoc(d, {"L1", "L2", "L3", "L4", "L5"});
  At(d, 0);
  EXPECT_FALSE(d.PrevLine());
  At(d, 1);
  EXPECT_TRUE(d.PrevLine());
  EXPECT_EQ(d.LineNo(), 0);

  At(d, 2);
  EXPECT_FALSE(d.SkipBack(2));  // ends on the head record: false even after two steps
  EXPECT_EQ(d.LineNo(), 0);
  At(d, 3);
  EXPECT_TRUE(d.SkipBack(2));
  EXPECT_EQ(d.GetLine(), "L1");
  EXPECT_TRUE(d.SkipBack(0));
  EXPECT_EQ(d.LineNo(), 1);

  At(d, 1);
  EXPECT_TRUE(d.SkipForward(2));
  EXPECT_EQ(d.LineNo(), 3);
  EXPECT_FALSE(d.SkipForward(5));
  EXPECT_EQ(d.LineNo(), 5);
  At(d, 2);
  EXPECT_FALSE(d.SkipForward(-1));  // never reaches its count: runs to the last line
  EXPECT_EQ(d.LineNo(), 5);
  EXPECT_TRUE(d.SkipForward(0));

  At(d, 5);
  EXPECT_TRUE(d.BackTwo());
  EXPECT_EQ(d.GetLine(), "L3");
  At(d, 1);
  EXPECT_TRUE(d.BackTwo());
  EXPECT_EQ(d.LineNo(), 0);
  EXPECT_FALSE(d.BackTwo());
  EXPECT_EQ(d.LineNo(), 0);

  At(d, 4);
  d.SetMark();
  d.GoTop();
  d.GoToMark();
  EXPECT_EQ(d.GetLine(), "L4");
  EXPECT_EQ(d.LineNo(), 4);
  d.GoLast();
  EXPECT_EQ(d.LineNo(), 5);
}

TEST(TxtFile, ClearNamesTheDocumentUntitled) {
  tTxtFile d;
  FillDoc(d, {"L1"});
  d.FileName = "page.htm";
  d.Clear();
  EXPECT_EQ(d.FileName, "Untitled.Txt");
  EXPECT_EQ(d.Count(), 0);
}

// Every line keeps its own bytes through any mix of edits: texts from empty to longer than
// the store's chunks, replaced by longer ones, shorter ones and parts of themselves, copies
// of other lines, lines deleted and inserted again (enough for the store to gather its
// texts anew several times), the document cleared and refilled. A plain list of strings
// follows the same edits.
TEST(TxtFileStore, EditsKeepEveryLinesBytes) {
  std::mt19937 rng(7);
  const size_t sizes[] = {0, 1, 15, 16, 40, 200, 4095, 4097, 70000, 300000};
  auto text = [&]() {
    size_t size = sizes[rng() % 10];
    if (size >= 70000 && rng() % 8 != 0) size = 30;  // big lines now and then
    std::string t(size, ' ');
    for (char& c : t) c = static_cast<char>('a' + rng() % 26);
    return t;
  };
  tTxtFile d;
  Lines model;
  for (int step = 0; step < 3000; ++step) {
    if (step == 1500) {
      d.Clear();
      model.clear();
    }
    const int n = static_cast<int>(model.size());
    const int line = n == 0 ? 0 : 1 + static_cast<int>(rng() % n);
    switch (n == 0 ? 0 : rng() % 6) {
      case 0: {  // insert after a line, or at the top
        const int after = static_cast<int>(rng() % (n + 1));
        const std::string t = text();
        At(d, after);
        d.InsertLine(t);
        model.insert(model.begin() + after, t);
        break;
      }
      case 1:
      case 2: {  // replace by a new text of any size
        const std::string t = text();
        At(d, line);
        d.SetLine(t);
        model[line - 1] = t;
        break;
      }
      case 3: {  // replace by a part of itself, read straight from the document
        At(d, line);
        const size_t from = model[line - 1].size() / 3;
        d.SetLine(d.LineRef().substr(from, from + 1));
        model[line - 1] = model[line - 1].substr(from, from + 1);
        break;
      }
      case 4:
        At(d, line);
        d.DeleteLine();
        model.erase(model.begin() + (line - 1));
        break;
      case 5:  // a copy of a line, read straight from the document, inserted after it
        At(d, line);
        d.InsertLine(d.LineRef());
        model.insert(model.begin() + line, model[line - 1]);
        break;
    }
    ASSERT_EQ(d.Count(), static_cast<int32_t>(model.size())) << "step " << step;
    if (step % 50 == 0 || step == 2999) {
      ASSERT_TRUE(DocLines(d) == model) << "step " << step;
    }
  }
}

TEST(TxtFile, SplitLineCutAndPaste) {
  tTxtFile d;
  FillDoc(d, {"L1", "<td><table>", "L3", "L4", "L5"});
  At(d, 2);
  d.SplitLine(4);
  EXPECT_EQ(DocLines(d), (Lines{"L1", "<td>", "<table>", "L3", "L4", "L5"}));
  EXPECT_EQ(d.LineRef(), "<table>");
  EXPECT_EQ(d.LineNo(), 3);

  At(d, 3);
  const tLineRun run = d.CutLines(2);  // "<table>", "L3"
  EXPECT_EQ(DocLines(d), (Lines{"L1", "<td>", "L4", "L5"}));
  EXPECT_EQ(d.LineRef(), "<td>");
  EXPECT_EQ(d.LineNo(), 2);
  EXPECT_EQ(d.Count(), 4);
  d.GoLast();
  d.PasteLines(run);  // after the last line: the pasted lines end the document
  EXPECT_EQ(DocLines(d), (Lines{"L1", "<td>", "L4", "L5", "<table>", "L3"}));
  EXPECT_EQ(d.LineRef(), "L3");
  EXPECT_EQ(d.LineNo(), 6);
  EXPECT_EQ(d.Current()->Next(), nullptr);
  EXPECT_TRUE(d.ChainIsSound());

  At(d, 5);
  const tLineRun last = d.CutLines(2);  // the last two lines
  EXPECT_EQ(d.Current()->Next(), nullptr);
  EXPECT_TRUE(d.ChainIsSound());
  d.GoTop();
  d.PasteLines(last);
  EXPECT_EQ(DocLines(d), (Lines{"<table>", "L3", "L1", "<td>", "L4", "L5"}));
  EXPECT_EQ(d.LineNo(), 2);
}

// Split lines share their bytes and moved lines keep theirs: every line still keeps its own
// bytes through replacements by shorter and longer texts, deletions and the store gathering
// its texts anew, and through documents big enough for the store's large blocks.
TEST(TxtFileStore, SplitsAndMovesKeepEveryLinesBytes) {
  std::mt19937 rng(14);
  auto text = [&](size_t size) {
    std::string t(size, ' ');
    for (char& c : t) c = static_cast<char>('a' + rng() % 26);
    return t;
  };
  struct tRun {
    size_t lines;
    int steps;
    size_t longText;  // a text longer than the chunks, or than a large block
  };
  for (const tRun run : {tRun{40, 4000, 70000}, tRun{200000, 200, size_t{5} << 20}}) {
    tTxtFile d;
    Lines model;
    for (size_t i = 0; i < run.lines; ++i) model.push_back(text(rng() % 60));
    FillDoc(d, model);
    for (int step = 0; step < run.steps; ++step) {
      const int n = static_cast<int>(model.size());
      const int line = 1 + static_cast<int>(rng() % n);
      At(d, line);
      std::string& t = model[line - 1];
      switch (rng() % 4) {
        case 0: {  // split anywhere, the ends included
          const size_t at = rng() % (t.size() + 1);
          d.SplitLine(at);
          model.insert(model.begin() + line, t.substr(at));
          model[line - 1].resize(at);
          break;
        }
        case 1: {  // replace by a shorter or a longer text
          const std::string by = text(rng() % 2 ? t.size() / 2 : rng() % 8 ? 80 : run.longText);
          d.SetLine(by);
          t = by;
          break;
        }
        case 2: {  // move up to three lines behind another line
          const int k = std::min(1 + static_cast<int>(rng() % 3), n - line + 1);
          if (k == n) break;
          const tLineRun cut = d.CutLines(k);
          const Lines moved(model.begin() + (line - 1), model.begin() + (line - 1 + k));
          model.erase(model.begin() + (line - 1), model.begin() + (line - 1 + k));
          const int after = static_cast<int>(rng() % (model.size() + 1));
          At(d, after);
          d.PasteLines(cut);
          model.insert(model.begin() + after, moved.begin(), moved.end());
          ASSERT_EQ(d.LineNo(), after + k);
          break;
        }
        case 3:
          if (n > 1) {
            d.DeleteLine();
            model.erase(model.begin() + (line - 1));
          }
          break;
      }
      ASSERT_EQ(d.Count(), static_cast<int32_t>(model.size())) << "step " << step;
      if (step % 500 == 0 || step == run.steps - 1) {
        ASSERT_TRUE(DocLines(d) == model) << "step " << step;
      }
    }
  }
}
