// Page bytes through the bookshelf rewrite as the program runs it and through the
// pass-by-pass reference: both must save the same bytes and report the same outcome. The first
// byte picks the passes (one of them alone, either walk, or all nine; a page that begins
// with "<" gets all nine) and stays part of the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Bookshelf.h"
#include "BookshelfReference.h"
#include "FuzzUtil.h"

namespace {

tPassSet PassesFor(uint8_t first) {
  const int pick = first % 16;
  if (pick < 9) return OnlyPass(pick + 1);
  if (pick == 9) return PassesFromTo(1, 7);
  if (pick == 10) return PassesFromTo(8, 9);
  return kAllPasses;
}

// The page loaded from `path`, rewritten and saved to `out`: the outcome, then the saved
// bytes.
std::string Rewritten(rewriteoutcome (*rewrite)(tTxtFile&, tPassSet), tPassSet passes,
                      const std::string& path, const std::string& out) {
  tTxtFile page;
  Require(page.Load(path), "Load failed on a readable file");
  const rewriteoutcome outcome = rewrite(page, passes);
  CheckedLines(page);
  page.FileName = out;
  page.Save();
  return (outcome.BodyMissing ? "no body\n" : "body\n") + ReadWholeFile(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallNullConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = ScratchDir() + "bookshelf.html";
  const std::string out = ScratchDir() + "saved.html";
  WriteWholeFile(path, data, size);
  const tPassSet passes = PassesFor(data[0]);
  Require(Rewritten(RewriteBookshelfPage, passes, path, out) ==
              Rewritten(ReferenceRewrite, passes, path, out),
          "the rewrite and the reference differ");
  return 0;
}
