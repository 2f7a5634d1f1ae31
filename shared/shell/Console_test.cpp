#include "Console.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(console.Err, "");
}

TEST(Console, AWaitAtATerminalSaysSoOnStandardError) {
  tFakeConsole console;
  console.InputFromTerminal = true;
  console.Input = {""};
  tProblems problems;
  problems.ReportAndWait("Error: Cannot read p.htm");
  EXPECT_EQ(console.Out, "Error: Cannot read p.htm\n");
  EXPECT_EQ(console.Err, "(press Enter to go on)\n");
  EXPECT_EQ(console.Reads, 1);
  // A run that does not wait says nothing of Enter.
  tProblems scripted(/*waitForEnter=*/false);
  scripted.ReportAndWait("Error: Cannot read q.htm");
  EXPECT_EQ(console.Err, "(press Enter to go on)\n");
}

TEST(Console, SummaryLine) {
  EXPECT_EQ(SummaryLine(1, "stamped", 0, 1), "1 page stamped, 0 skipped, 1 problem.");
  EXPECT_EQ(SummaryLine(0, "would change", 2, 3), "0 pages would change, 2 skipped, 3 problems.");
  EXPECT_EQ(SummaryLine(1, "stamped", 0, 0, 203),
            "1 page stamped, 203 current, 0 skipped, 0 problems.");
}

TEST(Console, ProgressIsOneLineRewrittenAndClearedAtTheEnd) {
  tFakeConsole console;
  {
    tProgress progress(5000, true);
    for (int i = 0; i < 5000; ++i) progress.Step();
  }
  const std::string& text = console.Err;
  EXPECT_TRUE(text.starts_with("\r0 of 5,000 pages\r\r50 of 5,000 pages\r")) << text;
  EXPECT_TRUE(text.ends_with("\r5,000 of 5,000 pages\r\r" + std::string(40, ' ') + "\r")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Rewritten once a percent, not once a page.
  EXPECT_LT(text.size(), 102u * 24 + 50);
  EXPECT_EQ(console.Out, "");

  const std::string before = console.Err;
  tProgress hidden(1000, false);
  hidden.Step();
  EXPECT_EQ(console.Err, before);
}

// The lines for the person at the terminal go to standard error, each with one line end,
// after what standard output has so far.
TEST(Console, ErrorLinesGoToStandardError) {
  tFakeConsole console;
  WriteMsg("out");
  WriteErrorLine("Waiting for another run in \"/srv/help/\" to finish.");
  EXPECT_EQ(console.Out, "out\n");
  EXPECT_EQ(console.Err, "Waiting for another run in \"/srv/help/\" to finish.\n");
}
