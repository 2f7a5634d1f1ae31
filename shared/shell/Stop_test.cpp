#include "Stop.h"

#include <gtest/gtest.h>

#include "Console.h"
#include "Errors.h"
#include "Platform.h"
#include "TestUtil.h"

TEST(Stop, AStopEndsTheRunWithItsSignalAndLine) {
  EXPECT_FALSE(StopAsked());
  plat::SetStopSignal(15);
  EXPECT_TRUE(StopAsked());
  try {
    StopRun("Stopped here.");
    ADD_FAILURE() << "no tStopped";
  } catch (const tStopped& e) {
    EXPECT_STREQ(e.what(), "Stopped here.");
    EXPECT_EQ(e.Signal, 15);
  }
  plat::SetStopSignal(0);
  EXPECT_FALSE(StopAsked());
}

// Nobody is left to answer once the run was asked to stop: no read waits for it.
TEST(Stop, AStopEndsAReadOfTheConsole) {
  tFakeConsole console;
  console.Input = {"y"};
  plat::SetStopSignal(2);
  std::string line;
  EXPECT_THROW(ReadConsoleLine(line), tStopped);
  plat::SetStopSignal(0);
  EXPECT_EQ(console.Reads, 0);
}
