#include "Navstamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform.h"
#include "TestUtil.h"

namespace {

const char kBanner[] = "Navstamp v03 (09/16/2009)\nby Havrelin\n\n";

TEST(NavstampMain, AsksUntilTheAnswerIsYesOrNo) {
  struct Case {
    const char* name;
    std::vector<std::string> input;
    std::string promptEnd;  // what follows the closing quotation mark
    int reads;
    bool works;
  };
  const Case cases[] = {
      {"yes", {"y"}, "?", 1, true},
      {"yes after wrong answers", {"yes", "", "\t Y  "}, "???", 3, true},
      {"no", {"N"}, "?", 1, false},
      {"no after a wrong answer", {"x", " n"}, "??", 2, false},
      {"end of input", {}, "?\n", 1, false},
      {"end of input after a wrong answer", {"maybe"}, "??\n", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    console.Input.assign(c.input.begin(), c.input.end());
    EXPECT_EQ(NavstampMain("navstamp.exe -path \"" + dir.Path() + "\""), 0);
    const std::string shown = plat::AbsolutePath(dir.Path());
    std::string expected =
        kBanner + ("Navstamp to the HTML files in \"" + shown + "\"") + c.promptEnd;
    if (c.works) expected += "Error: No toc.htm file found in " + shown + "\n";
    EXPECT_EQ(console.Out, expected);
    EXPECT_EQ(console.Reads, c.reads);
    EXPECT_EQ(PathExists(dir.Path() + "573.png"), c.works);
  }
}

TEST(NavstampMain, SwitchSkipsTheQuestion) {
  for (const char* word : {"-y", "/Y", "-Y"}) {
    SCOPED_TRACE(word);
    tScopedTempDir dir;
    tFakeConsole console;
    EXPECT_EQ(NavstampMain("navstamp " + std::string(word) + " -dir \"" + dir.Path() + "\""), 0);
    const std::string shown = plat::AbsolutePath(dir.Path());
    EXPECT_EQ(console.Out, kBanner + ("Navstamp to the HTML files in \"" + shown + "\".\n") +
                               "Error: No toc.htm file found in " + shown + "\n");
    EXPECT_EQ(console.Reads, 0);
  }
}

TEST(NavstampMain, AnEmptyCommandLineShowsTheUsage) {
  tFakeConsole console;
  EXPECT_EQ(NavstampMain(""), 0);
  EXPECT_EQ(console.Out, std::string(kBanner) +
                             "\n Syntax:  navstamp -path <directory>\n"
                             "                           [-lang ENU* | FRA | ITA | ESN | KOR | "
                             "JPN | PTB]\n\n Examples: navstamp -path c:\\test\n"
                             "           navstamp -path x:\\directory -lang fra\n\n");
  EXPECT_EQ(console.Reads, 0);
}

}  // namespace
