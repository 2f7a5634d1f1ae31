// The forms a text file comes in. Most pages are bytes, worked on as they are (UTF-8, or a
// single-byte or double-byte code page). A file that begins with a UTF-16 byte-order mark is
// worked on as UTF-8 and written back in UTF-16 with the same mark. A file that holds NUL
// bytes without such a mark is no text: it is reported and left alone.
#pragma once

#include <string>
#include <string_view>

enum class tTextForm { Bytes, Utf16Le, Utf16Be, NotText };

// The form of a file's whole `bytes`: UTF-16 when they begin with FF FE (little-endian) or
// FE FF (big-endian) and are a whole number of 16-bit units; else NotText when two NUL bytes
// stand together (binary formats) or NULs are one byte in a hundred or more (UTF-16 without a
// mark has one in nearly every other byte of its markup); else Bytes. A stray NUL in a page
// of text, as a generator writes for the character itself, leaves it text.
tTextForm TextFormOf(std::string_view bytes);
// The UTF-16 form whose byte-order mark `bytes` begin with; Bytes when they begin with none.
tTextForm Utf16MarkOf(std::string_view bytes);

inline bool IsUtf16(tTextForm form) {
  return form == tTextForm::Utf16Le || form == tTextForm::Utf16Be;
}

// `bytes` of a UTF-16 form, the mark included, as UTF-8 in `text` without the mark. A
// surrogate without its partner becomes its own three-byte sequence, so that EncodeUtf16
// gives the file's bytes back exactly.
void DecodeUtf16(std::string_view bytes, tTextForm form, std::string& text);

// The mark of `form` followed by `text` (UTF-8, lone surrogates as DecodeUtf16 makes them)
// in UTF-16 of that form. A byte that begins no UTF-8 sequence stands for the character of
// its own value.
std::string EncodeUtf16(std::string_view text, tTextForm form);

// Drops a UTF-8 byte-order mark from the front of `text`, the first line of a file; true
// when there was one.
bool DropUtf8Mark(std::string& text);
