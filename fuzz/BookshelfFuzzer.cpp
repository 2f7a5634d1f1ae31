// Page bytes through the bookshelf rewrite: it must end (libFuzzer's -timeout catches a
// hang), keep the page's chain of lines sound, and leave no marker line behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Bookshelf.h"
#include "FuzzUtil.h"
#include "StrUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchDir() + "bookshelf.html";
  WriteWholeFile(path, data, size);
  tTxtFile page;
  Require(page.Load(path), "Load failed on a readable file");
  RewriteBookshelfPage(page);
  for (const std::string& line : CheckedLines(page)) {
    for (const char* marker : {"***b4***", "***after***", "***after last***"})
      Require(line.find(marker) == std::string::npos, "a marker line left in the page");
  }
  return 0;
}
