// File bytes through Load and Save. The saved bytes must be the loaded bytes with every line
// ending in CR LF: a CR directly before an LF, and a CR that ends the file, dropped; a last
// line of the single byte 0x1A dropped. Count must equal the lines walked. A file in UTF-16
// (its byte-order mark first) is the same for its text, and is saved in its form again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzUtil.h"
#include "TextForm.h"
#include "TxtFile.h"

namespace {

// The lines a file holds, by the rules above, worked out independently of Load.
std::vector<std::string> ExpectedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = bytes.find('\n', start);
    std::string line =
        bytes.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lf == std::string::npos) {
      if (!line.empty()) lines.push_back(line);
      break;
    }
    lines.push_back(line);
    start = lf + 1;
  }
  if (!lines.empty() && lines.back() == "\x1A") lines.pop_back();
  return lines;
}

// The first byte steers: from 0xF0 up it puts a long first line before the rest of the
// input, so that the rest straddles the 64000-byte boundary of Load's reads.
std::string FileBytes(const uint8_t* data, size_t size) {
  if (size == 0) return std::string();
  std::string bytes;
  if (data[0] >= 0xF0) bytes.assign(64000 - 16 + (data[0] & 0x0F), 'x');
  bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = FileBytes(data, size);
  const std::string path = ScratchDir() + "page.htm";
  WriteWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

  const tTextForm form = TextFormOf(bytes);
  std::string text = bytes;
  if (IsUtf16(form)) DecodeUtf16(bytes, form, text);
  const std::vector<std::string> expected = ExpectedLines(text);
  const plat::tDirectory folder(ScratchDir());
  tTxtFile doc;
  Require(doc.LoadBeneath(folder, "page.htm") == plat::tOpenResult::Opened,
          "Load failed on a readable file");
  const std::vector<std::string> lines = CheckedLines(doc);
  Require(lines == expected, "Load gave other lines than the file holds");
  Require(doc.Form == form, "Load took the file for another form");
  Require(doc.LineNo() == doc.Count(), "Load did not end on the last line");

  doc.Save();
  std::string saved;
  for (const std::string& line : expected) saved += line + "\r\n";
  Require(ReadWholeFile(path) == (IsUtf16(form) ? EncodeUtf16(saved, form) : saved),
          "Save wrote other bytes than the lines with CR LF");
  Require(doc.LineNo() == doc.Count(), "Save moved the cursor");

  // A saved file holds CR LF line ends only; it loads by the same rules. Not so a file of
  // bytes that begins as a UTF-16 mark does but was no UTF-16 (an odd number of bytes): its
  // line ends may make the count even, and then it reads as UTF-16. The programs never save
  // such a file with NUL bytes; one without them is left as a known edge.
  const std::string written = ReadWholeFile(path);
  if (!IsUtf16(form) && IsUtf16(TextFormOf(written))) return 0;
  tTxtFile again;
  Require(again.Load(path), "Load failed on the saved file");
  Require(CheckedLines(again) == ExpectedLines(saved), "the saved file loads as other lines");
  return 0;
}
