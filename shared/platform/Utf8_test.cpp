/*
 * Checks the encoder at each UTF-8 length from one to four bytes, and the validator on both sides
 * of its limits, such as F4 8F against F4 90.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, EncodesEveryLength) {
  EXPECT_EQ(Utf16ToUtf8(u"Next Topic"), "Next Topic");
  // The expected text is split after each A9 because a hex escape takes in every hex digit that
  // follows, and "c" and "d" are such digits.
  EXPECT_EQ(Utf16ToUtf8(u"pr\u00e9c\u00e9dente"),
            "pr\xc3\xa9"
            "c\xc3\xa9"
            "dente");
  EXPECT_EQ(Utf16ToUtf8(u"\u6b21\u306e"), "\xe6\xac\xa1\xe3\x81\xae");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");  // a surrogate pair
  // Built from a number because a literal may not name a surrogate by a universal character name.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(Utf8, TellsWellFormedText) {
  struct {
    const char* name;
    std::string text;
    bool valid;
  } const cases[] = {
      {"ASCII", "index.htm", true},
      {"German", "\xc3\x84nderungen.htm", true},
      {"Japanese", "\xe3\x81\xaf\xe3\x81\x98\xe3\x82\x81\xe3\x81\xab.htm", true},
      {"four bytes", "\xf0\x9f\x98\x80", true},
      {"highest", "\xf4\x8f\xbf\xbf", true},
      {"empty", "", true},
      {"ANSI byte", "\xc4nderungen.htm", false},
      {"continuation alone", "\x84", false},
      {"cut short", "\xe3\x81", false},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong three bytes", "\xe0\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"lead byte F5", "\xf5\x80\x80\x80", false},
      {"ASCII where a continuation belongs", "\xe3\x81x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.name;
}
