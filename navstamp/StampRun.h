// One run over the topic pages: what it was asked to do, and what it keeps from page to
// page, each with one job: the page reader and its buffers, the folders locked and cleared
// (a run that writes), the pages reached (a check's records, a restamp's first visits).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Context.h"
#include "FolderLocks.h"
#include "NavTable.h"
#include "PageCheck.h"
#include "PageReader.h"
#include "Platform.h"
#include "Problems.h"
#include "ResolvedPaths.h"
#include "Stamper.h"
#include "TocReader.h"

// What a run does besides stamping each page.
struct tStampOptions {
  // The tables that navstamp wrote on a page earlier go before it gets its new one: the
  // first time the run reaches the page, so that a page listed twice keeps two tables. A
  // page that would come out as it is, is not written.
  bool Restamp = false;
  // Changes nothing, not even the images: finds the pages that a Restamp run would change,
  // and reports what such a run would report, a missing image file as well.
  bool Check = false;
  // Reports a page that gets its table before its last line because it has no "<body".
  bool ReportNoBody = false;
  // The code of the language the tables are written in ("ENU"), named by a check whose
  // pages are stamped in another.
  std::string Language = "ENU";
  // Whether a problem that needs the user's eye waits for Enter: never in a build script's
  // run.
  bool WaitForEnter = true;
  // The files the reading order comes from instead of toc.htm (-toc), and the CSS selector
  // list whose elements hold the links of a contents page (-select).
  std::vector<std::string> TocFiles = {};
  std::string Select = {};
};

class tStampRun {
 public:
  // Opens the help directory `helpDir` (ending with a separator) for the run: pages are
  // opened and replaced through it. The problems met are reported to and counted in
  // `problems`. `ctx` (its limit, fault hook and stop flag) must outlive the run.
  tStampRun(const tContext& ctx, const std::string& helpDir, const tStampOptions& options,
            tProblems& problems);
  tStampRun(const tStampRun&) = delete;
  tStampRun& operator=(const tStampRun&) = delete;

  // The help directory, held open for the run: the images and contents files are reached
  // through it as the pages are.
  const plat::tDirectory& HelpDir() const { return *helpDir_; }
  // Room for the records of `pages` pages, known before the walk begins.
  void Expect(int pages);

  // Inserts the navigation table into the page that `href` names, its links and image
  // sources written as seen from the page's folder; in a check, the verdict on the page
  // instead. Throws tStoppedBeforePage when the run is asked to stop while it waits for the
  // lock of the page's folder.
  tStampOutcome StampPage(const std::string& href, const TopicLink& next, const TopicLink& prev,
                          const tNavText& texts);

  // A check's records and report; none in other runs.
  const tCheck* Check() const { return check_ ? &*check_ : nullptr; }

 private:
  const tStampOptions options_;
  tProblems& problems_;
  // A page's new file carries its temporary name from the start: see the constructor.
  const std::unique_ptr<plat::tDirectory> helpDir_;
  tResolvedPaths paths_;
  tPageReader reader_;
  tFolderLocks folders_;                       // used by a run that writes
  std::optional<tCheck> check_;                // a check's
  std::unordered_set<std::string> restamped_;  // a restamp run's pages reached, by key
};
