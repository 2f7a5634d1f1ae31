#include "PageLinks.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkFromPage, WritesLinksRelativeToThePagesFolder) {
  struct Case {
    const char* page;
    const char* target;
    const char* link;
  };
  const Case cases[] = {
      // A page in the help directory itself: every link as it was.
      {"a.htm", "sub/b.htm", "sub/b.htm"},
      {"a.htm", "./sub//b.htm", "./sub//b.htm"},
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
  for (const Case& c : cases) {
    EXPECT_EQ(LinkFromPage(c.page, c.target), c.link) << c.page << " -> " << c.target;
  }
}

}  // namespace
