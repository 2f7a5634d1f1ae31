// POSIX-only: a bookshelf page that is a symbolic link.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "FindAndRewrite.h"
#include "Platform.h"
#include "TestUtil.h"

namespace {

const std::string kPage = "<html>\n<body>\n<table cellpadding=\"2\">\n</table>\n";
const std::string kRewritten = "<html>\r\n<body>\r\n<table cellpadding=\"0\">\r\n</table>\r\n";

// A bookshelf page that is a symbolic link is followed while it stays in its folder; one
// that leads out is reported and neither it nor its target changes.
TEST(FindAndRewriteBookshelfPosix, LinkedPageIsFollowedOnlyWithinItsFolder) {
  tScopedTempDir temp;
  const std::string folder = temp.Path() + "docs" + plat::kPathSep;
  std::filesystem::create_directory(folder);
  WriteFileBytes(temp.Path() + "outside.html", kPage);
  WriteFileBytes(folder + "inside.html", kPage);
  std::filesystem::create_symlink("../outside.html", folder + "bookshelf.html");
  {
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input = {""};
    const tRewriteTally tally = FindAndRewriteBookshelf(ctx, folder);
    EXPECT_EQ(console.Out, "Error: " + folder + "bookshelf.html leads outside " + folder + "\n");
    EXPECT_EQ(console.Reads, 1);
    EXPECT_EQ(tally.Rewritten, 0);
    EXPECT_EQ(tally.Skipped, 1);
  }
  EXPECT_EQ(ReadFileBytes(temp.Path() + "outside.html"), kPage);
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "bookshelf.html"));

  std::filesystem::remove(folder + "bookshelf.html");
  std::filesystem::create_symlink("inside.html", folder + "bookshelf.html");
  tFakeConsole console;
  tTestContext ctx(console);
  EXPECT_EQ(FindAndRewriteBookshelf(ctx, folder).Rewritten, 1);
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(ReadFileBytes(folder + "inside.html"), kRewritten);
}

}  // namespace
