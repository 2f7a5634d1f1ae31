// Loading a document from a file and saving it back with CR LF line ends.
#include <cstring>
#include <memory>

#include "Errors.h"
#include "OutputFile.h"
#include "Platform.h"
#include "TxtFile.h"

namespace {
constexpr long kReadBlock = 64000;
}

bool tTxtFile::Load(const std::string& fileName) {
  Clear();
  FileName = fileName;
  plat::tInputFile in;
  if (!in.Open(fileName)) return false;

  std::unique_ptr<char[]> buf(new char[kReadBlock]);
  std::string pending;
  bool heldCR = false;  // a CR that ended the previous block
  bool ok = true;
  for (;;) {
    long n = in.Read(buf.get(), kReadBlock);
    if (n < 0) ok = false;
    if (n <= 0) break;
    const char* p = buf.get();
    const char* end = p + n;
    if (heldCR && *p != '\n') pending += '\r';
    heldCR = false;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!lf) {
        size_t len = end - p;
        if (p[len - 1] == '\r') {
          heldCR = true;
          --len;
        }
        pending.append(p, len);
        break;
      }
      size_t len = lf - p;
      if (len > 0 && p[len - 1] == '\r') --len;
      if (pending.empty()) {
        InsertLine(std::string_view(p, len));
      } else {
        pending.append(p, len);
        InsertLine(pending);
        pending.clear();
      }
      p = lf + 1;
    }
  }
  in.Close();
  // After a failed read the text in hand may be cut short: keep it out of the document.
  if (ok && !pending.empty()) InsertLine(pending);

  if (Count > 0) {
    GoLast();
    if (Current->text.size() == 1 && Current->text[0] == '\x1A') DeleteLine();
  }
  Modified = false;
  return ok;
}

void tTxtFile::Save() {
  if (Head) {
    SetMark();
    std::unique_ptr<tOutputFile_File> out;
    try {
      out = std::make_unique<tOutputFile_File>(FileName);
    } catch (const tFatalError&) {
      out = std::make_unique<tOutputFile_File>(FileName);  // one more attempt
    }
    for (strrec* rec = Head->next; rec; rec = rec->next) out->WriteLine(rec->text);
    out->Commit();
    GoToMark();
  }
  Modified = false;
}
