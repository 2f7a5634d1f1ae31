/*
 * Checks the count, the wait for Enter and the wording of the summary line, with a fake console
 * that records both outputs and the number of reads.
 */
#include "Problems.h"

#include <gtest/gtest.h>

#include <string>

#include "TestUtil.h"

TEST(Problems, ProblemsAreCountedAndWaitForEnterUnlessTurnedOff) {
  tFakeConsole console;
  tTestContext ctx(console);
  console.Input = {"", ""};
  tProblems problems(ctx);
  problems.Report("one");
  problems.ReportAndWait("two");
  // Only ReportAndWait reads; Report left the input alone.
  EXPECT_EQ(console.Reads, 1);
  tProblems scripted(ctx, /*waitForEnter=*/false);
  scripted.ReportAndWait("three");
  scripted.Count();
  EXPECT_EQ(console.Reads, 1);
  EXPECT_EQ(console.Out, "one\ntwo\nthree\n");
  EXPECT_EQ(problems.Total(), 2);
  // One printed problem and one bare Count, which adds to the total without a line.
  EXPECT_EQ(scripted.Total(), 2);
  // Nobody was told to press Enter: the input is no terminal.
  EXPECT_EQ(console.Err, "");
}

TEST(Problems, AWaitAtATerminalSaysSoOnStandardError) {
  tFakeConsole console;
  tTestContext ctx(console);
  console.InputFromTerminal = true;
  console.Input = {""};
  tProblems problems(ctx);
  problems.ReportAndWait("Error: Cannot read p.htm");
  EXPECT_EQ(console.Out, "Error: Cannot read p.htm\n");
  EXPECT_EQ(console.Err, "(press Enter to go on)\n");
  EXPECT_EQ(console.Reads, 1);
  // A run that does not wait says nothing of Enter.
  tProblems scripted(ctx, /*waitForEnter=*/false);
  scripted.ReportAndWait("Error: Cannot read q.htm");
  // Still the one line from the first tProblems, as the console is shared.
  EXPECT_EQ(console.Err, "(press Enter to go on)\n");
}

TEST(Problems, SummaryLine) {
  EXPECT_EQ(SummaryLine(1, "stamped", 0, 1), "1 page stamped, 0 skipped, 1 problem.");
  EXPECT_EQ(SummaryLine(0, "would change", 2, 3), "0 pages would change, 2 skipped, 3 problems.");
  // Giving the fifth argument adds the "current" part; the cases above leave it out.
  EXPECT_EQ(SummaryLine(1, "stamped", 0, 0, 203),
            "1 page stamped, 203 current, 0 skipped, 0 problems.");
}
