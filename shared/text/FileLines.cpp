#include "FileLines.h"

namespace {

// Whether some LF among the `n` bytes from `b` has no CR right before it (the byte before
// `b` counts). Blocks of 64 bytes with a branch-free flag each, which compilers turn into
// vector code; the rest byte by byte.
bool LoneLf(const unsigned char* b, size_t n) {
  const unsigned char* const before = b - 1;  // before[i] is the byte before b[i]
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const unsigned char* const p = b + i;
    const unsigned char* const q = before + i;
    unsigned char bad = 0;
    for (size_t j = 0; j < 64; ++j) {
      bad |= static_cast<unsigned char>((p[j] == '\n') > (q[j] == '\r'));
    }
    if (bad) return true;
  }
  unsigned char bad = 0;
  for (; i < n; ++i) bad |= static_cast<unsigned char>((b[i] == '\n') > (before[i] == '\r'));
  return bad != 0;
}

// True when ForEachFileLine gives the lines of `bytes` exactly as they stand, each followed
// by CR LF there: every LF has a CR before it, the bytes end with LF, and the last line is
// not a lone Ctrl-Z.
bool IsSavedForm(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.back() != '\n' || bytes.ends_with("\n\x1A\r\n") || bytes == "\x1A\r\n") return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  return b[0] != '\n' && !LoneLf(b + 1, bytes.size() - 1);
}

}  // namespace

std::string_view SavedForm(std::string_view bytes, std::string& scratch) {
  if (IsSavedForm(bytes)) return bytes;
  scratch.clear();
  ForEachFileLine(bytes, [&scratch](std::string_view line) {
    scratch.append(line);
    scratch += "\r\n";
  });
  return scratch;
}
