// How the bytes of a file become lines, and how big a file may be, for everything that reads
// pages: the text document's Load and navstamp's pages alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The most bytes a page (and so a line) may have in the programs' runs: a bigger one, or one
// the memory cannot hold, ends the run with TooLarge, the page untouched; never is a page or
// line cut short. Memory decides long before the limit in practice. Every reader of pages is
// handed its limit, so that tests can run that path with small files.
inline constexpr uint64_t kMaxPageBytes = static_cast<uint64_t>(PTRDIFF_MAX) / 4;

// Calls `onLine(text)` for each line of `bytes`, the whole of a file, in order. A line ends
// at LF, and one CR directly before the LF is not part of it; a CR that ends the file is
// dropped as well. The bytes after the last LF are a last line when they are not empty. A
// last line of exactly one Ctrl-Z (0x1A) is no line. Every other byte stays as it is.
template <class OnLine>
void ForEachFileLine(std::string_view bytes, OnLine&& onLine) {
  const char* const data = bytes.data();
  const size_t size = bytes.size();
  for (size_t at = 0; at < size;) {
    const void* lf = std::memchr(data + at, '\n', size - at);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    const size_t next = lf ? end + 1 : size;
    if (end > at && data[end - 1] == '\r') --end;
    const std::string_view line(data + at, end - at);
    if (!lf && line.empty()) break;  // only a CR was left
    // Nothing but a CR may follow the last line.
    const bool last = next == size || (next + 1 == size && data[next] == '\r');
    if (last && line == std::string_view("\x1A", 1)) break;
    onLine(line);
    at = next;
  }
}

// The bytes that the lines of a file of `bytes` give when each is followed by CR LF, as a
// saved document or page holds them. Returns `bytes` itself when they are in that form
// already, the common case, which is told without looking at the lines one by one; else
// builds the form in `scratch`.
std::string_view SavedForm(std::string_view bytes, std::string& scratch);

// True for the common page, told in one pass over its bytes: they hold no NUL and do not
// begin with a UTF-16 mark, so TextFormOf gives tTextForm::Bytes, and they are in saved form,
// so SavedForm gives them back as they are.
bool IsSavedPlainText(std::string_view bytes);
