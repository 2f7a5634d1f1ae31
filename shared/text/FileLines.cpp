#include "FileLines.h"

#include "TextForm.h"

namespace {

// Whether some LF among the `n` bytes from `b` has no CR right before it (the byte before
// `b` counts), or, with `nulToo`, some byte is NUL. Blocks of 256 bytes with a branch-free
// flag each, which compilers turn into vector code (the flag is tested once a block); the
// rest byte by byte.
bool LoneLf(const unsigned char* b, size_t n, bool nulToo) {
  constexpr size_t kBlock = 256;
  const unsigned char* const before = b - 1;  // before[i] is the byte before b[i]
  const unsigned char nulMask = nulToo ? 0xFF : 0;
  // Nonzero for a bad byte: an LF's mask of ones keeps `prev ^ '\r'`, which is 0 only after
  // a CR; a NUL's mask counts only with `nulToo`.
  auto bad = [nulMask](unsigned char c, unsigned char prev) {
    const unsigned char lf = static_cast<unsigned char>(-(c == '\n'));
    const unsigned char nul = static_cast<unsigned char>(-(c == 0));
    return static_cast<unsigned char>((lf & (prev ^ '\r')) | (nul & nulMask));
  };
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const unsigned char* const p = b + i;
    const unsigned char* const q = before + i;
    unsigned char any = 0;
    for (size_t j = 0; j < kBlock; ++j) any |= bad(p[j], q[j]);
    if (any) return true;
  }
  unsigned char any = 0;
  for (; i < n; ++i) any |= bad(b[i], before[i]);
  return any != 0;
}

// True when ForEachFileLine gives the lines of `bytes` exactly as they stand, each followed
// by CR LF there: every LF has a CR before it, the bytes end with LF, and the last line is
// not a lone Ctrl-Z. With `nulToo`, also that no byte is NUL.
bool IsSavedForm(std::string_view bytes, bool nulToo) {
  if (bytes.empty()) return true;
  if (bytes.back() != '\n' || bytes.ends_with("\n\x1A\r\n") || bytes == "\x1A\r\n") return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (b[0] == '\n' || (nulToo && b[0] == 0)) return false;
  return !LoneLf(b + 1, bytes.size() - 1, nulToo);
}

}  // namespace

bool IsSavedPlainText(std::string_view bytes) {
  // Bytes that begin with a UTF-16 mark are TextFormOf's to judge.
  if (Utf16MarkOf(bytes) != tTextForm::Bytes) return false;
  return IsSavedForm(bytes, true);
}

std::string_view SavedForm(std::string_view bytes, std::string& scratch) {
  if (IsSavedForm(bytes, false)) return bytes;
  scratch.clear();
  ForEachFileLine(bytes, [&scratch](std::string_view line) {
    scratch.append(line);
    scratch += "\r\n";
  });
  return scratch;
}
