/*
 * Checks what the progress line writes to standard error, from first showing to clearing.
 */
#include "Progress.h"

#include <gtest/gtest.h>

#include <string>

#include "TestUtil.h"

TEST(Progress, ProgressIsOneLineRewrittenAndClearedAtTheEnd) {
  tFakeConsole console;
  {
    // The inner block ends the object's life, so its clearing is already in the text checked
    // below.
    tProgress progress(console, 5000, true);
    for (int i = 0; i < 5000; ++i) progress.Step();
  }
  const std::string& text = console.Err;
  // One percent of 5,000 is 50 pages, so steps 1 to 49 write nothing.
  EXPECT_TRUE(text.starts_with("\r0 of 5,000 pages\r\r50 of 5,000 pages\r")) << text;
  EXPECT_TRUE(text.ends_with("\r5,000 of 5,000 pages\r\r" + std::string(40, ' ') + "\r")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Rewritten once a percent, not once a page.
  EXPECT_LT(text.size(), 102u * 24 + 50);
  EXPECT_EQ(console.Out, "");

  const std::string before = console.Err;
  tProgress hidden(console, 1000, false);
  hidden.Step();
  EXPECT_EQ(console.Err, before);
}
