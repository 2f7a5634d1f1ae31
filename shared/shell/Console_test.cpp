#include "Console.h"

#include <gtest/gtest.h>

#include <string>

#include "TestUtil.h"

// The lines for the person at the terminal go to standard error, each with one line end,
// after what standard output has so far.
TEST(Console, ErrorLinesGoToStandardError) {
  tFakeConsole console;
  tTestContext ctx(console);
  WriteMsg(ctx, "out");
  WriteErrorLine(ctx, "Waiting for another run in \"/srv/help/\" to finish.");
  EXPECT_EQ(console.Out, "out\n");
  EXPECT_EQ(console.Err, "Waiting for another run in \"/srv/help/\" to finish.\n");
}
