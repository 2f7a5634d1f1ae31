#include "Console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestUtil.h"

TEST(Console, ProblemsAreCountedAndWaitForEnterUnlessTurnedOff) {
  tFakeConsole console;
  console.Input = {"", ""};
  tProblems problems;
  problems.Report("one");
  problems.ReportAndWait("two");
  EXPECT_EQ(console.Reads, 1);
  tProblems scripted(/*waitForEnter=*/false);
  scripted.ReportAndWait("three");
  scripted.Count();
  EXPECT_EQ(console.Reads, 1);
  EXPECT_EQ(console.Out, "one\ntwo\nthree\n");
  EXPECT_EQ(problems.Total(), 2);
  EXPECT_EQ(scripted.Total(), 2);
  // Nobody was told to press Enter: the input is no terminal.
  EXPECT_EQ(console.Notices, "");
}

TEST(Console, AWaitAtATerminalSaysSoOnStandardError) {
  tFakeConsole console;
  console.InputFromTerminal = true;
  console.Input = {""};
  tProblems problems;
  problems.ReportAndWait("Error: Cannot read p.htm");
  EXPECT_EQ(console.Out, "Error: Cannot read p.htm\n");
  EXPECT_EQ(console.Notices, "(press Enter to go on)\n");
  EXPECT_EQ(console.Reads, 1);
  // A run that does not wait says nothing of Enter.
  tProblems scripted(/*waitForEnter=*/false);
  scripted.ReportAndWait("Error: Cannot read q.htm");
  EXPECT_EQ(console.Notices, "(press Enter to go on)\n");
}

TEST(Console, SummaryLine) {
  EXPECT_EQ(SummaryLine(1, "stamped", 0, 1), "1 page stamped, 0 skipped, 1 problem.");
  EXPECT_EQ(SummaryLine(0, "would change", 2, 3), "0 pages would change, 2 skipped, 3 problems.");
}

TEST(Console, ProgressIsOneLineRewrittenAndClearedAtTheEnd) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    tProgress progress(1000, out);
    for (int i = 0; i < 1000; ++i) progress.Step();
  }
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  EXPECT_TRUE(text.starts_with("\r0 of 1000 pages\r\r10 of 1000 pages\r")) << text;
  EXPECT_TRUE(text.ends_with("\r1000 of 1000 pages\r\r" + std::string(40, ' ') + "\r")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Rewritten once a percent, not once a page.
  EXPECT_LT(text.size(), 102u * 20 + 50);

  tProgress hidden(1000, nullptr);
  hidden.Step();
}
