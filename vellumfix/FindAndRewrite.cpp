#include "FindAndRewrite.h"

#include <vector>

#include "Bookshelf.h"
#include "Console.h"
#include "Platform.h"
#include "StrUtil.h"
#include "TempName.h"
#include "TxtFile.h"

rewritetally FindAndRewriteBookshelf(const std::string& location) {
  std::string dir = location;
  std::string pattern;
  if (EndsWith(".html", dir) || EndsWith(".htm", dir)) {
    pattern = dir;
  } else {
    dir = plat::WithTrailingSep(dir);
    pattern = dir + "*.*";
  }

  // The whole listing is taken first: a saved page replaces its file, and a listing still
  // being walked could show it again.
  const std::vector<std::string> names = plat::ListDirectory(pattern);
  if (names.empty()) {
    ReportProblemAndWait("Error: No input file[s] found in " + dir);
    return {};
  }

  const std::string dirPart = plat::DirPart(dir);
  // What a run killed part way may have left beside the page goes first.
  RemoveLeftoverTempFiles(dirPart.empty() ? std::string(".") + plat::kPathSep : dirPart);
  rewritetally tally;
  tTxtFile page;
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    if (LowerAscii(name) != "bookshelf.html") continue;
    const std::string path = dirPart + name;
    if (!page.Load(path)) {
      page.Clear();
      ReportProblemAndWait("Error: Cannot read " + path);
      ++tally.Skipped;
      continue;
    }
    if (RewriteBookshelfPage(page).BodyMissing) ReportProblem("didn't find body");
    page.Save();
    page.Clear();
    ++tally.Rewritten;
  }
  return tally;
}
