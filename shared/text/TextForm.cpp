/*
 * Judges from the leading mark and the NUL bytes whether a file is UTF-16, plain bytes or no text,
 * and converts between UTF-16 and UTF-8. The form that TextFormOf returns gives DecodeUtf16 and
 * EncodeUtf16 their byte order. Decoding skips the mark and encoding writes it again, so the text
 * between them carries none.
 */
#include "TextForm.h"

#include <algorithm>
#include <cstring>

#include "Utf8.h"

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

void PutUnit(std::string& out, char16_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

// The character that begins at `text[i]` and how many bytes it takes. Any sequence of the
// UTF-8 pattern counts, surrogates included; a byte that begins none is one character of its
// own value.
char32_t NextChar(std::string_view text, size_t i, size_t& length) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
  // Bytes from 0xF5 up got length 3 above, but no sequence begins with them.
  if (c >= 0xF5) length = 1;
  if (length == 1 || text.size() - i < length) {
    length = 1;
    return c;
  }
  // Keeps the lead byte's payload bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  char32_t cp = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is used up, so the next call looks afresh at the byte that broke the
      // sequence.
      length = 1;
      return c;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms and values above U+10FFFF are no sequence.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    length = 1;
    return c;
  }
  return cp;
}

}  // namespace

tTextForm Utf16MarkOf(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return tTextForm::Utf16Le;
  if (bytes.starts_with("\xFE\xFF")) return tTextForm::Utf16Be;
  return tTextForm::Bytes;
}

tTextForm TextFormOf(std::string_view bytes) {
  if (const tTextForm marked = Utf16MarkOf(bytes); marked != tTextForm::Bytes) {
    // A marked file of odd size holds no whole number of units, so the NUL tests below judge it.
    if (bytes.size() % 2 == 0) return marked;
  }
  if (!std::memchr(bytes.data(), 0, bytes.size())) return tTextForm::Bytes;
  const size_t nuls = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
  const bool binary = bytes.find(std::string_view("\0\0", 2)) != std::string_view::npos;
  // One NUL in 100 bytes is NotText, one in 101 still Bytes; two in a row are NotText at any size.
  return binary || nuls * 100 >= bytes.size() ? tTextForm::NotText : tTextForm::Bytes;
}

void DecodeUtf16(std::string_view bytes, tTextForm form, std::string& text) {
  const bool big = form == tTextForm::Utf16Be;
  const auto unit = [&](size_t i) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(big ? (a << 8 | b) : (b << 8 | a));
  };
  text.clear();
  text.reserve(bytes.size());
  // Starts behind the two-byte mark, which the caller must have made sure of; an odd last byte is
  // dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t next = unit(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(text, c);
  }
}

std::string EncodeUtf16(std::string_view text, tTextForm form) {
  const bool big = form == tTextForm::Utf16Be;
  std::string out;
  // Enough for any input: each byte yields at most one unit, and the mark takes two bytes.
  out.reserve(2 * text.size() + 2);
  PutUnit(out, 0xFEFF, big);
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const char32_t c = NextChar(text, i, length);
    i += length;
    if (c >= 0x10000) {
      PutUnit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), big);
      PutUnit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), big);
    } else {
      PutUnit(out, static_cast<char16_t>(c), big);
    }
  }
  return out;
}

bool DropUtf8Mark(std::string& text) {
  if (!text.starts_with(kUtf8Mark)) return false;
  text.erase(0, std::strlen(kUtf8Mark));
  return true;
}
