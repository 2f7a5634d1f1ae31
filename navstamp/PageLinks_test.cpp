#include "PageLinks.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkFromPage, WritesLinksRelativeToThePagesFolder) {
  struct tCase {
    const char* page;
    const char* target;
    const char* link;
  };
  const tCase cases[] = {
      // A page in the help directory itself: every link as it was.
      {"a.htm", "sub/b.htm", "sub/b.htm"},
      // Empty segments go, also from the top: a browser keeps them in the address.
      {"a.htm", "./sub//b.htm", "sub/b.htm"},
      {"a.htm", "sub//b.htm?q=//x#y//z", "sub/b.htm?q=//x#y//z"},
      {"a.htm", "sub/./b.htm?q=//x", "sub/./b.htm?q=//x"},
      // A page with no name (an entry without a link): every link as it was.
      {"", "sub//b.htm", "sub//b.htm"},
      {"./", "sub//b.htm", "sub//b.htm"},
      {"a.htm", "sub\\b.htm#x", "sub\\b.htm#x"},
      {"./a.htm", "573.png", "573.png"},
      {"sub/../a.htm", "x/../b.htm", "x/../b.htm"},
      // Pages in folders.
      {"sub/c.htm", "b.htm", "../b.htm"},
      {"sub/c.htm", "573.png", "../573.png"},
      {"a/b/c.htm", "574.png", "../../574.png"},
      {"sub/c.htm", "sub/d.htm", "d.htm"},
      {"sub/c.htm", "sub/c.htm#top", "c.htm#top"},
      {"a/b/c.htm", "a/d.htm", "../d.htm"},
      {"a/b/c.htm", "a/b/e/d.htm", "e/d.htm"},
      {"a/b/c.htm", "x/y/d.htm#s1", "../../x/y/d.htm#s1"},
      {"a/c.htm", "ab/d.htm", "../ab/d.htm"},
      {"a/c.htm", "a", "../a"},
      {"a\\b\\c.htm", "a\\d.htm", "../d.htm"},
      {"a/./b//c.htm", "./a//b/./d.htm", "d.htm"},
      {"a/x/../c.htm", "x/../b.htm#s", "../b.htm#s"},
      {"a/c.htm", "a/..", "../"},
      {"a/c.htm", "b.htm#a/b", "../b.htm#a/b"},
      {"sub/c.htm", "x/s.htm?q=a/b#c", "../x/s.htm?q=a/b#c"},
      // Nothing inside the help directory: copied unchanged.
      {"sub/c.htm", "http://example.org/x.htm", "http://example.org/x.htm"},
      {"sub/c.htm", "mailto:me@example.org", "mailto:me@example.org"},
      {"sub/c.htm", "/abs/b.htm", "/abs/b.htm"},
      {"sub/c.htm", "\\abs\\b.htm", "\\abs\\b.htm"},
      {"sub/c.htm", "c:\\b.htm", "c:\\b.htm"},
      {"sub/c.htm", "../b.htm", "../b.htm"},
      {"sub/c.htm", "x/../../b.htm#a", "x/../../b.htm#a"},
      {"sub/c.htm", "#top", "#top"},
      {"sub/c.htm", "", ""},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(LinkFromPage(c.page, c.target), c.link) << c.page << " -> " << c.target;
  }
}

}  // namespace

namespace {

TEST(HasScheme, TellsSchemesFromDrivesAndNames) {
  for (const char* href : {"http://example.com/help/", "https:x", "mailto:me@example.org",
                           "ms-help:x", "a+b.c-d:x", "X1:y"}) {
    EXPECT_TRUE(HasScheme(href)) << href;
  }
  for (const char* href : {"c:x.htm", "c:\\x.htm", "a.htm", "", ":x", "1ab:x", "a_b:x", "ab",
                           "sub/x:y.htm", "ab/c:d", "%41b:x"}) {
    EXPECT_FALSE(HasScheme(href)) << href;
  }
}

TEST(PageFileOf, DropsQueryAndAnchor) {
  struct tCase {
    const char* href;
    const char* file;
    const char* anchor;
  };
  const tCase cases[] = {
      {"a.htm", "a.htm", ""},
      {"a.htm#top", "a.htm", "top"},
      {"extras/search.htm?q=x&amp;lang=en", "extras/search.htm", ""},
      {"s.htm?q=a#b", "s.htm", "b"},
      {"s.htm#b?q", "s.htm", "b?q"},
      {"#only", "", "only"},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(PageFileOf(c.href), c.file) << c.href;
    EXPECT_EQ(AnchorOf(c.href), c.anchor) << c.href;
  }
}

TEST(PercentDecoded, DecodesEscapesOnly) {
  struct tCase {
    const char* name;
    bool decoded;
    const char* result;
  };
  const tCase cases[] = {
      {"My%20Page.htm", true, "My Page.htm"},
      {"%E4%BD%BF%E3%81%84%E6%96%B9.htm", true, "\xE4\xBD\xBF\xE3\x81\x84\xE6\x96\xB9.htm"},
      {"%2e%2E/x.htm", true, "../x.htm"},
      {"100%.htm", false, ""},
      {"a%2.htm", false, ""},
      {"a%zz%41", true, "a%zzA"},
      {"plain.htm", false, ""},
      {"a%00b.htm", false, ""},
      {"ends%4", false, ""},
  };
  for (const tCase& c : cases) {
    std::string decoded;
    EXPECT_EQ(PercentDecoded(c.name, decoded), c.decoded) << c.name;
    if (c.decoded) {
      EXPECT_EQ(decoded, c.result) << c.name;
    }
  }
}

}  // namespace

// In Shift-JIS, "表" is 95 5C and "ソ" is 83 5C: their second byte is no separator, while a
// "\\" after a whole character still is. Runs where the system's code page is Shift-JIS
// (ctest's "japanese" run); skipped elsewhere.
TEST(PageLinks, DoubleByteSecondBytesAreNoSeparators) {
  if (!plat::IsTrailByte("\x95\x5C", 1)) GTEST_SKIP() << "the system's code page is not Shift-JIS";
  const std::string top = "\x95\x5C\x8E\xA6.htm", sub = "\x83\x5C\x83\x74\x83\x67";
  EXPECT_EQ(FindSeparator(top), std::string::npos);
  EXPECT_EQ(FindSeparator(sub + "\\x.htm"), sub.size());
  EXPECT_EQ(FindSeparator("\xB1\\x.htm"), 1u);  // a single-byte katakana, then "\\"
  std::vector<std::string_view> segments;
  const std::string path = sub + "\\" + top;
  EXPECT_TRUE(SplitInsidePath(path, segments));
  EXPECT_EQ(segments, (std::vector<std::string_view>{sub, top}));
  EXPECT_EQ(LinkFromPage(top, "a.htm"), "a.htm");
  EXPECT_EQ(LinkFromPage(sub + "/p.htm", top), "../" + top);
  EXPECT_EQ(LinkFromPage(sub + "/p.htm", sub + "/" + top + "#s"), top + "#s");
}
