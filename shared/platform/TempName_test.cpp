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

// A page whose name has the most the file system takes (255 bytes on POSIX, 255 UTF-16 units
// on Windows) gets a temporary name that fits too, cut at a whole character, still told from
// every other name by its check value.
TEST(TempName, ANameAtTheLimitGetsAShorterForm) {
  const bool windows = plat::kPathSep == '\\';
  // "日" is 3 bytes and one UTF-16 unit; "é" 2 bytes and one unit.
  std::string wide;
  while (plat::NameLength(wide + "\xE6\x97\xA5.htm") <= plat::kMaxNameLength)
    wide += "\xE6\x97\xA5";
  const std::string names[] = {std::string(251, 'p') + ".htm", wide + ".htm",
                               std::string(200, 'x') + "\xC3\xA9" + std::string(49, 'y') + ".htm"};
  EXPECT_EQ(wide.size(), windows ? 251u * 3 : 249u);
  for (const std::string& base : names) {
    SCOPED_TRACE(base);
    EXPECT_LE(plat::NameLength(base), plat::kMaxNameLength);
    const std::string name = TempNameFor(base, 4294967295u);
    EXPECT_LE(plat::NameLength(name), plat::kMaxNameLength);
    EXPECT_TRUE(IsTempName(name));
    EXPECT_TRUE(name.find("~") != std::string::npos);
    // A prefix of whole characters: the name is UTF-8 when the page's name is.
    const size_t tilde = name.rfind('~');
    EXPECT_EQ(base.substr(0, tilde - 1), name.substr(1, tilde - 1));
    EXPECT_NE(static_cast<unsigned char>(base[tilde - 1]) & 0xC0, 0x80);
    // Another page with the same prefix gets another name; a changed byte is not ours.
    std::string other = base;
    other[other.size() - 5] ^= 1;
    EXPECT_NE(TempNameFor(other, 4294967295u), name);
    std::string changed = name;
    changed[1] ^= 1;
    EXPECT_FALSE(IsTempName(changed));
  }
  // A name short enough keeps the usual form.
  const std::string usual = TempNameFor(std::string(200, 'p') + ".htm", 1);
  EXPECT_EQ(usual.find('~'), std::string::npos);
  EXPECT_EQ(usual.size(), 1 + 204 + 2 + 1 + 16 + 4u);
}
