#include "FindAndRewrite.h"

#include <vector>

#include "Bookshelf.h"
#include "DirectoryLock.h"
#include "Platform.h"
#include "Problems.h"
#include "Stop.h"
#include "StrUtil.h"
#include "TempName.h"
#include "TxtFile.h"

namespace {

// Whether a line of `page` is the mark of an earlier tidying run.
bool HasTidiedMark(tTxtFile& page) {
  page.GoTop();
  while (page.NextLine()) {
    if (page.LineRef() == kTidiedMark) return true;
  }
  return false;
}

}  // namespace

tRewriteTally FindAndRewriteBookshelf(const tContext& ctx, const std::string& location,
                                      bool waitForEnter, bool once) {
  tProblems problems(ctx, waitForEnter);
  std::string dir = location;
  std::string pattern;
  if (dir.ends_with(".html") || dir.ends_with(".htm")) {
    pattern = dir;
  } else {
    dir = plat::WithTrailingSep(dir);
    pattern = dir + "*.*";
  }

  // The whole listing is taken first: a saved page replaces its file, and a listing still
  // being walked could show it again.
  const std::vector<std::string> names = plat::ListDirectory(pattern);
  if (names.empty()) {
    problems.ReportAndWait("Error: No input file[s] found in " + dir);
    tRewriteTally none;
    none.Problems = problems.Total();
    return none;
  }

  const std::string dirPart = plat::DirPart(dir);
  const std::string folderPath = dirPart.empty() ? std::string(".") + plat::kPathSep : dirPart;
  // One run at a time in a folder; then what a run killed part way may have left beside the
  // page goes.
  const auto lock = LockDirectory(ctx, folderPath, plat::tDirectoryLock::Exclusive);
  // The page is opened and replaced through the folder itself, so that a link that leads
  // out of it is refused, whenever it was put there; the leftovers are removed through it
  // as well.
  const plat::tDirectory folder(folderPath, plat::tNewFiles::UnnamedUntilComplete, ctx.Fault);
  RemoveLeftoverTempFiles(folder, "");
  tRewriteTally tally;
  tally.Listed = true;
  tally.Location = dir;
  tTxtFile page;
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    const std::string lowered = LowerAscii(name);
    if (lowered == "bookshelf.htm" && tally.NearMiss.empty()) tally.NearMiss = name;
    if (lowered != "bookshelf.html") continue;
    const std::string path = dirPart + name;
    const plat::tOpenResult opened = page.LoadBeneath(folder, name, ctx.MaxPageBytes);
    if (opened != plat::tOpenResult::Opened) {
      page.Clear();
      if (opened == plat::tOpenResult::Outside)
        problems.ReportAndWait("Error: " + path + " leads outside " + folderPath);
      else
        problems.ReportAndWait("Error: Cannot read " + path);
      ++tally.Skipped;
      continue;
    }
    page.FileName = path;  // messages name the page as listed
    if (page.Form == tTextForm::NotText) {
      page.Clear();
      problems.ReportAndWait(path + " is not a text file.");
      ++tally.Skipped;
      continue;
    }
    if (once && HasTidiedMark(page)) {
      page.Clear();
      ++tally.Current;
      continue;
    }
    if (RewriteBookshelfPage(page).BodyMissing) problems.Report("didn't find body");
    if (once) {
      page.GoLast();
      page.InsertLine(std::string(kTidiedMark));
    }
    // Asked to stop: the new page is dropped before anything of it is written.
    if (StopAsked(ctx)) StopRun(ctx, "Stopped before " + path + " was rewritten; it is as it was.");
    page.Save();
    page.Clear();
    ++tally.Rewritten;
  }
  tally.Problems = problems.Total();
  return tally;
}
