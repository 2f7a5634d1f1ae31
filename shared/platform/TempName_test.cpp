#include "TempName.h"

#include <gtest/gtest.h>

#include "Platform.h"
#include "TestUtil.h"

TEST(TempName, OnlyNamesOfOurOwnAreRecognised) {
  const std::string name = TempNameFor("topic 1.htm", 4711);
  EXPECT_TRUE(name.starts_with(".topic 1.htm.4711-")) << name;
  EXPECT_TRUE(IsTempName(name));
  EXPECT_TRUE(IsTempName(TempNameFor("a.b.htm", 1)));
  std::string changed = name;
  changed[3] = 'X';  // another page's name with this check value
  const char* const others[] = {
      "",
      ".tmp",
      ".htm.1-0123456789abcdef.tmp",
      ".p.htm.1-0123456789abcdef.tmp",
      ".p.htm.x-0123456789abcdef.tmp",
      "topic.htm",
      ".topic.htm.17qD1V",
  };
  EXPECT_FALSE(IsTempName(changed));
  EXPECT_FALSE(IsTempName(name.substr(1)));
  EXPECT_FALSE(IsTempName(name + "x"));
  for (const char* other : others) EXPECT_FALSE(IsTempName(other)) << other;
}

TEST(TempName, LeftoversAreRemovedAndNothingElse) {
  tScopedTempDir dir;
  const std::string ours = TempNameFor("page.htm", 99);
  std::string lookalike = ours;
  lookalike[lookalike.size() - 5] = lookalike[lookalike.size() - 5] == '0' ? '1' : '0';
  for (const std::string& name : {std::string("page.htm"), ours, lookalike})
    WriteFileBytes(dir.Path() + name, "x");
  RemoveLeftoverTempFiles(dir.Path());
  EXPECT_EQ(ListNames(dir.Path()), lookalike + " page.htm");
}
