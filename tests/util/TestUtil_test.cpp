/*
 * Checks that scratch directories are distinct, usable and gone with their contents after their
 * scope, and that an impossible base raises an error. The second test would hang, not just fail,
 * if the constructor retried on every error.
 */
#include "TestUtil.h"

#include <filesystem>

#include <gtest/gtest.h>

TEST(ScopedTempDir, MakesAFreshDirectoryAndRemovesItWithItsContents) {
  std::string first;
  {
    tScopedTempDir a;
    tScopedTempDir b;
    first = a.Path();
    EXPECT_NE(a.Path(), b.Path());
    WriteFileBytes(a.Path() + "page.htm", "x");
    EXPECT_EQ(ListNames(a.Path()), "page.htm");
  }
  EXPECT_FALSE(PathExists(first));
}

TEST(ScopedTempDir, FailsInsteadOfRetryingWhenNoDirectoryCanBeMade) {
  tScopedTempDir dir;
  const std::string file = dir.Path() + "file";
  WriteFileBytes(file, "x");
  // Under a regular file every name fails, and never because it is taken.
  EXPECT_THROW(tScopedTempDir{file}, std::filesystem::filesystem_error);
  EXPECT_THROW(tScopedTempDir{file + "/below"}, std::filesystem::filesystem_error);
}
