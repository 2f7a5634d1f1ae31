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

// The page of `bytes` written to a file, loaded, rewritten and saved: the outcome, then the
// saved bytes.
std::string Rewritten(tRewriteOutcome (*rewrite)(tTxtFile&, tPassSet), tPassSet passes,
                      const uint8_t* bytes, size_t size) {
  WriteWholeFile(ScratchDir() + "bookshelf.html", bytes, size);
  const plat::tDirectory folder(ScratchDir());
  tTxtFile page;
  Require(page.LoadBeneath(folder, "bookshelf.html") == plat::tOpenResult::Opened,
          "Load failed on a readable file");
  const tRewriteOutcome outcome = rewrite(page, passes);
  CheckedLines(page);
  page.Save();
  return (outcome.BodyMissing ? "no body\n" : "body\n") + ReadWholeFile(page.FileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const tPassSet passes = PassesFor(data[0]);
  Require(Rewritten(RewriteBookshelfPage, passes, data, size) ==
              Rewritten(ReferenceRewrite, passes, data, size),
          "the rewrite and the reference differ");
  return 0;
}
