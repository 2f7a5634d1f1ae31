#include "Stop.h"

#include <gtest/gtest.h>

#include "Console.h"
#include "Errors.h"
#include "Platform.h"
#include "TestUtil.h"

TEST(Stop, AStopEndsTheRunWithItsSignalAndLine) {
  tTestContext ctx;
  EXPECT_FALSE(StopAsked(ctx));
  ctx.StopFlag.Ask(15);
  EXPECT_TRUE(StopAsked(ctx));
  try {
    StopRun(ctx, "Stopped here.");
    ADD_FAILURE() << "no tStopped";
  } catch (const tStopped& e) {
    EXPECT_STREQ(e.what(), "Stopped here.");
    EXPECT_EQ(e.Signal, 15);
  }
}

// Nobody is left to answer once the run was asked to stop: no read waits for it.
TEST(Stop, AStopEndsAReadOfTheConsole) {
  tFakeConsole console;
  tTestContext ctx(console);
  console.Input = {"y"};
  ctx.StopFlag.Ask(2);
  std::string line;
  EXPECT_THROW(ReadConsoleLine(ctx, line), tStopped);
  EXPECT_EQ(console.Reads, 0);
}
