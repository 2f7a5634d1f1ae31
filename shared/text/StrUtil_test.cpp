#include "StrUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(StrUtil, TrimAndCase) {
  EXPECT_EQ(Trim(std::string("\t \x01 a b \r\n\0", 11)), "a b");
  EXPECT_EQ(Trim(" \x7f "), "\x7f");
  EXPECT_EQ(UpperAscii("aZ\xe9y"), "AZ\xe9Y");
  EXPECT_EQ(LowerAscii("Az\xc9Y"), "az\xc9y");
}

// Contains and ContainsNoCase against plain finds, on texts of every length around the eight
// positions tested at once, with fragments that begin and end with common and seldom bytes,
// placed at every position, in both cases, and cut short.
TEST(StrUtil, ContainsAgreesWithAPlainFind) {
  const char* const fragments[] = {"a",     "*",        "<",        "</div>", "><table",
                                   "***",   "***b4***", "z2\"",     "xz",     "</table",
                                   "word ", " ",        "<P CLASS", "\xE9 z"};
  const std::string filler = "<p class=\"x\">Ab c*d</P>  \xC9T\xE9 z2\"x";
  for (const char* f : fragments) {
    const std::string fragment = f;
    const std::string lowered = LowerAscii(fragment);
    for (size_t length = 0; length <= 40; ++length) {
      for (size_t at = 0; at <= length + 1; ++at) {
        std::string text = filler.substr(0, std::min(length, filler.size()));
        text.resize(length, 'q');
        // The fragment at `at`, whole or cut short by the text's end, in upper case on odd
        // lengths; at == length + 1 leaves the text as it is.
        for (size_t k = 0; at <= length && k < fragment.size() && at + k < length; ++k)
          text[at + k] = length % 2 ? UpperAscii(fragment.substr(k, 1))[0] : fragment[k];
        SCOPED_TRACE("fragment [" + fragment + "] text [" + text + "]");
        EXPECT_EQ(Contains(fragment, text), text.find(fragment) != std::string::npos);
        EXPECT_EQ(ContainsNoCase(lowered, text),
                  (LowerAscii(text) + " ").find(lowered) != std::string::npos);
      }
    }
  }
}

// FindEither against find_first_of, from every start, past the end included.
TEST(StrUtil, FindEitherAgreesWithFindFirstOf) {
  for (const std::string_view text : {"", "<", "ab>c<d", "no marks", ">>"}) {
    for (size_t from = 0; from <= text.size() + 1; ++from) {
      EXPECT_EQ(FindEither(text, '<', '>', from), text.find_first_of("<>", from))
          << text << " from " << from;
    }
  }
}

TEST(StrUtil, GroupedNumber) {
  const struct {
    long long n;
    const char* text;
  } cases[] = {{0, "0"},         {999, "999"},        {1000, "1,000"},
               {1204, "1,204"},  {100000, "100,000"}, {1234567, "1,234,567"},
               {-5000, "-5,000"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.text) << c.n;
}
