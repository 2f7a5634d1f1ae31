#include "TextForm.h"

#include <gtest/gtest.h>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

}  // namespace

TEST(TextForm, FormOfBytes) {
  struct tCase {
    std::string bytes;
    tTextForm form;
  } cases[] = {
      {"", tTextForm::Bytes},
      {"<html>\r\n", tTextForm::Bytes},
      {"\xEF\xBB\xBF<html>", tTextForm::Bytes},
      {"\xFF\xFE", tTextForm::Utf16Le},
      {Bytes({0xFF, 0xFE, '<', 0}), tTextForm::Utf16Le},
      {Bytes({0xFE, 0xFF, 0, '<'}), tTextForm::Utf16Be},
      // NULs without a mark: UTF-16 without its mark, or a binary file, is no text; a page
      // that writes the character once among its text is.
      {Bytes({'<', 0, 'b', 0}), tTextForm::NotText},
      {Bytes({'a', 'b', 0}), tTextForm::NotText},
      {"<p>" + std::string(96, 'x') + Bytes({0}), tTextForm::NotText},
      {"<p>" + std::string(97, 'x') + Bytes({0}), tTextForm::Bytes},
      {"<code>" + Bytes({0}) + "</code>" + std::string(4000, 'x'), tTextForm::Bytes},
      {std::string(4000, 'x') + Bytes({0x89, 'P', 'N', 'G', 0, 0, 0, 13}), tTextForm::NotText},
      // An odd number of bytes is no UTF-16: the mark's bytes are then two characters.
      {"\xFF\xFE<", tTextForm::Bytes},
      {Bytes({0xFF, 0xFE, '<', 0, 'a'}), tTextForm::NotText},
      {"\xFF", tTextForm::Bytes},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(TextFormOf(c.bytes), c.form) << testing::PrintToString(c.bytes);
  }
}

// Decoding and encoding again gives the file's bytes, whatever units it holds; the text is
// the characters in UTF-8.
TEST(TextForm, Utf16RoundTrip) {
  struct tCase {
    std::string le;  // the file in UTF-16 LE, mark included
    std::string text;
  } cases[] = {
      {Bytes({0xFF, 0xFE}), ""},
      {Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0}), "a\r\n"},
      {Bytes({0xFF, 0xFE, 0xE9, 0, 0x68, 0x88, 0, 0}), std::string("\xC3\xA9\xE8\xA1\xA8\0", 6)},
      {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},  // U+1F600
      {Bytes({0xFF, 0xFE, 0xFF, 0xFE}), "\xEF\xBB\xBF"},  // a second mark is a character
      // Surrogates without their partners survive as their own sequences.
      {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 'a', 0}),
       "\xED\xA0\xBD"
       "a"},
      {Bytes({0xFF, 0xFE, 0x00, 0xDE}), "\xED\xB8\x80"},
      {Bytes({0xFF, 0xFE, 0x00, 0xDE, 0x3D, 0xD8}), "\xED\xB8\x80\xED\xA0\xBD"},
  };
  for (const tCase& c : cases) {
    std::string be = c.le;
    for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    std::string text;
    DecodeUtf16(c.le, tTextForm::Utf16Le, text);
    EXPECT_EQ(text, c.text) << testing::PrintToString(c.le);
    EXPECT_EQ(EncodeUtf16(text, tTextForm::Utf16Le), c.le) << testing::PrintToString(c.le);
    DecodeUtf16(be, tTextForm::Utf16Be, text);
    EXPECT_EQ(text, c.text) << testing::PrintToString(be);
    EXPECT_EQ(EncodeUtf16(text, tTextForm::Utf16Be), be) << testing::PrintToString(be);
  }
}

// Bytes that begin no UTF-8 sequence (a text in a code page) are their own characters, so
// nothing is lost; the other bytes of a broken sequence count one by one.
TEST(TextForm, EncodesStrayBytesAsThemselves) {
  EXPECT_EQ(EncodeUtf16("\xE9t\xE9", tTextForm::Utf16Le),
            Bytes({0xFF, 0xFE, 0xE9, 0, 't', 0, 0xE9, 0}));
  EXPECT_EQ(EncodeUtf16("\xE8\xA1", tTextForm::Utf16Le), Bytes({0xFF, 0xFE, 0xE8, 0, 0xA1, 0}));
  EXPECT_EQ(EncodeUtf16("\xC0\xAF", tTextForm::Utf16Be), Bytes({0xFE, 0xFF, 0, 0xC0, 0, 0xAF}));
}

TEST(TextForm, DropUtf8Mark) {
  std::string line = "\xEF\xBB\xBF<ul id=\"expand\">";
  EXPECT_TRUE(DropUtf8Mark(line));
  EXPECT_EQ(line, "<ul id=\"expand\">");
  EXPECT_FALSE(DropUtf8Mark(line));
  line = "\xEF\xBB";
  EXPECT_FALSE(DropUtf8Mark(line));
}
