#include "PageBytes.h"

#include <cstring>

#include "StrUtil.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The first line of every navigation table, and the part of it looked for: it begins with a
// digit, a byte far rarer in a page than the markup bytes the line begins and ends with.
const std::string_view kTableLine = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">";
const size_t kSought = kTableLine.find('0');

// The offset just past the line end of the line that holds `at`.
size_t NextLineStart(std::string_view text, size_t at) {
  const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
  return static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1;
}

// Whether some LF among the `n` bytes from `b` has no CR right before it (the byte before `b`
// counts). Blocks of 64 bytes with a branch-free flag each, which compilers turn into vector
// code even at -O2; the rest byte by byte.
inline __attribute__((always_inline)) bool LoneLf(const unsigned char* b, size_t n) {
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

bool LoneLfBaseline(const unsigned char* b, size_t n) {
  return LoneLf(b, n);
}

#if defined(__x86_64__)
// The same with 32-byte vectors, for the processors that have them. The flags are gathered
// over the whole text and looked at once: a page in saved form, the common case, is read to
// its end anyway. Two vectors a round, so that the loop costs little beside the compares.
__attribute__((target("avx2"))) bool LoneLfAvx2(const unsigned char* b, size_t n) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  __m256i bad = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    for (size_t at = i; at < i + 64; at += 32) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
      const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at - 1));
      bad = _mm256_or_si256(
          bad, _mm256_andnot_si256(_mm256_cmpeq_epi8(prev, cr), _mm256_cmpeq_epi8(here, lf)));
    }
  }
  return !_mm256_testz_si256(bad, bad) || LoneLf(b + i, n - i);
}
#endif

bool LoneLfHere(const unsigned char* b, size_t n) {
#if defined(__x86_64__)
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (avx2) return LoneLfAvx2(b, n);
#endif
  return LoneLfBaseline(b, n);
}

// True when every line of `bytes` ends with CR LF and the last is not a lone Ctrl-Z.
bool IsSavedForm(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.back() != '\n' || bytes.ends_with("\n\x1A\r\n") || bytes == "\x1A\r\n") return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  return b[0] != '\n' && !LoneLfHere(b + 1, bytes.size() - 1);
}

// What the insertion rule searches for: the anchor, or without one the "<body" line.
std::string SearchedFragment(std::string_view anchor) {
  return anchor.empty() ? std::string("<body") : "<a name=\"" + std::string(anchor) + "\"";
}

size_t LineStart(std::string_view text, size_t at) {
  while (at > 0 && text[at - 1] != '\n') --at;
  return at;
}

// The insertion rule on `text`, given the first `hit` of the fragment it searches for (npos
// for none). No fragment searched for holds a line end, so a hit in the whole text lies
// within one line, and the first hit is on the first line that holds the fragment.
bool InsertionPointAt(std::string_view text, std::string_view anchor, size_t hit, size_t& offset) {
  constexpr size_t npos = std::string_view::npos;
  if (!anchor.empty()) {
    // Before the anchor's line; after the last line when the page has no such anchor.
    offset = hit == npos ? text.size() : LineStart(text, hit);
    return true;
  }
  if (hit == npos) return false;
  // After the "<body" line, or, when the line below it holds breadcrumbs, after the line
  // below that; never past the end. A "<body" line that ends the page is its own next line.
  const size_t bodyStart = LineStart(text, hit);
  const size_t afterBody = NextLineStart(text, hit);
  const size_t below = afterBody == text.size() ? bodyStart : afterBody;
  const size_t belowEnd = NextLineStart(text, below);
  if (ZeroBasedFind("class=\"breadcrumbs\"", text.substr(0, belowEnd), below) == npos) {
    offset = afterBody == text.size() ? bodyStart : afterBody;
  } else {
    offset = belowEnd == text.size() ? belowEnd : NextLineStart(text, belowEnd);
  }
  return true;
}

bool Searchable(std::string_view anchor) {
  return anchor.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

bool ReadWhole(plat::tInputFile& in, std::string& buffer, size_t room, std::string_view& bytes) {
  // One read for the whole file: a read that gives fewer bytes than asked, and exactly the
  // size the file had when it was opened, has reached the end. The buffer only grows, so
  // that the next page finds room without a new allocation.
  const size_t expected = static_cast<size_t>(in.SizeAtOpen());
  if (buffer.size() < room + expected + 1) buffer.resize(room + expected + 1);
  size_t have = 0;
  for (;;) {
    if (room + have == buffer.size()) buffer.resize(2 * buffer.size());
    const long asked = static_cast<long>(buffer.size() - room - have);
    const long n = in.Read(buffer.data() + room + have, asked);
    if (n < 0) return false;
    have += static_cast<size_t>(n);
    if (n == 0 || (n < asked && have == expected)) break;
  }
  bytes = std::string_view(buffer.data() + room, have);
  return true;
}

std::string_view SavedForm(std::string_view bytes, std::string& scratch) {
  // Load splits lines at LF and drops one CR before it; a last line without LF counts
  // (without a CR that ends the file), and a last line of just Ctrl-Z is dropped.
  if (IsSavedForm(bytes)) return bytes;

  scratch.clear();
  size_t lastLine = 0;
  for (size_t at = 0; at < bytes.size();) {
    const void* lf = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    size_t end =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    const size_t next = lf ? end + 1 : end;
    if (end > at && bytes[end - 1] == '\r') --end;
    if (lf || end > at) {
      lastLine = scratch.size();
      scratch.append(bytes.substr(at, end - at));
      scratch += "\r\n";
    }
    at = next;
  }
  if (std::string_view(scratch).substr(lastLine) == "\x1A\r\n") scratch.resize(lastLine);
  return scratch;
}

void AppendLines(tTxtFile& page, std::string_view text) {
  page.GoLast();
  for (size_t at = 0; at < text.size();) {
    const size_t next = NextLineStart(text, at);
    page.InsertLine(text.substr(at, next - at - 2));
    at = next;
  }
}

bool FindInsertionPoint(std::string_view text, std::string_view anchor, size_t& offset) {
  return Searchable(anchor) &&
         InsertionPointAt(text, anchor, ZeroBasedFind(SearchedFragment(anchor), text), offset);
}

bool FindInsertionPointWithout(std::string_view text, size_t cut, size_t size,
                               std::string_view anchor, size_t& offset, std::string& scratch) {
  if (!Searchable(anchor)) return false;
  // The rule looks at the first hit's line and at most the two lines after it: when the hit
  // lies before the cut, a few lines after the cut are all the rest it needs. No hit can
  // span the cut, which is a line start.
  const std::string fragment = SearchedFragment(anchor);
  const std::string_view head = text.substr(0, cut), tail = text.substr(cut + size);
  size_t hit = ZeroBasedFind(fragment, head);
  size_t take = tail.size();
  if (hit != std::string_view::npos) {
    take = 0;
    for (int i = 0; i < 3 && take < tail.size(); ++i) take = NextLineStart(tail, take);
  }
  scratch.assign(head);
  scratch.append(tail.substr(0, take));
  if (hit == std::string_view::npos) hit = ZeroBasedFind(fragment, scratch, head.size());
  return InsertionPointAt(scratch, anchor, hit, offset);
}

tTablesFound FindTables(std::string_view text, std::string_view table, size_t& at) {
  size_t found = 0;
  const std::string_view sought = kTableLine.substr(kSought);
  for (size_t tail = ZeroBasedFind(sought, text, kSought); tail != std::string_view::npos;
       tail = ZeroBasedFind(sought, text, tail + 1)) {
    const size_t hit = tail - kSought;
    if ((hit > 0 && text[hit - 1] != '\n') ||
        text.substr(hit, kSought) != kTableLine.substr(0, kSought) ||
        text.substr(tail + sought.size(), 2) != "\r\n") {
      continue;
    }
    if (found++ > 0) return tTablesFound::Others;
    at = hit;
  }
  if (found == 0) return tTablesFound::None;
  return text.substr(at, table.size()) == table ? tTablesFound::OnlyThisOne : tTablesFound::Others;
}
