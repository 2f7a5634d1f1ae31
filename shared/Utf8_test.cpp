/*
 * Checks the conversion against exact bytes, from one to four per character.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, EncodesEveryLength) {
  EXPECT_EQ(Utf16ToUtf8(u"Next Topic"), "Next Topic");
  // The expected literal is split because \xa9 would take a following c or d as another hex digit.
  EXPECT_EQ(Utf16ToUtf8(u"pr\u00e9c\u00e9dente"),
            "pr\xc3\xa9"
            "c\xc3\xa9"
            "dente");
  EXPECT_EQ(Utf16ToUtf8(u"\u6b21\u306e"), "\xe6\xac\xa1\xe3\x81\xae");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");  // a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}
