// Stamping one topic page: reading it, taking out the tables of earlier runs, putting the
// new table in its place and writing the page, or, in a check, the verdict on it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "NavTable.h"
#include "PageCheck.h"
#include "Platform.h"
#include "Problems.h"
#include "TocReader.h"

// What a run does besides stamping each page.
struct stampoptionrec {
  // The tables that navstamp wrote on a page earlier go before it gets its new one: the
  // first time the run reaches the page, so that a page listed twice keeps two tables. A
  // page that would come out as it is, is not written.
  bool Restamp = false;
  // Changes nothing, not even the images: finds the pages that a Restamp run would change,
  // and reports what such a run would report, a missing image file as well.
  bool Check = false;
  // Reports a page that gets its table before its last line because it has no "<body".
  bool ReportFallback = false;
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

// One run over the pages: what it does, and what it keeps from page to page.
class tStampRun {
 public:
  // Opens the help directory `helpDir` (ending with a separator) for the run: pages are
  // opened and replaced through it. The problems met are reported to and counted in
  // `problems`.
  tStampRun(const std::string& helpDir, const stampoptionrec& options, tProblems& problems);

  const stampoptionrec Options;
  tProblems& Problems;
  const std::unique_ptr<plat::tDirectory> HelpDir;
  // The pages reached so far, by where they really are, in the order first reached (kept
  // only by a Restamp run or a check).
  std::unordered_map<std::string, size_t> Reached;
  std::vector<tReachedPage> Pages;
  // A check's finding: the code of another language in which a page that would change is
  // current; empty when no such page was met.
  std::string_view StampedIn;
  std::string FullHelpDir;  // the help directory's full path, once a page needs it
  // In a run that writes (not a check): the first time a page of a folder below the help
  // directory is found, what a killed run may have left in that folder goes: the folder the
  // page really is in, reached beneath the help directory (the help directory itself is
  // cleared at the start). The folder, and each folder between it and the help directory,
  // is locked for the rest of the run first, parent before child, as a run working in it
  // would lock it (LockedFolders: their keys).
  std::set<std::string> ClearedFolders, LockedFolders;
  std::vector<std::unique_ptr<plat::tDirectoryLock>> FolderLocks;
  // Kept from page to page, so that a page costs no new memory: the file's bytes (read
  // behind room for the table), the same in saved form when they differ, and the text of
  // a page in UTF-16 as UTF-8.
  static constexpr size_t kTableRoom = 4096;
  struct {
    std::string Read, Saved, Decoded;
  } Buffers;
};

// What became of one page.
enum class tStampOutcome {
  Stamped,  // written with its table (in a check: looked at)
  Current,  // a -restamp run found it stamped so already and left it as it was
  Skipped,  // missing, unreadable or outside the help directory: reported and left alone
};

// Thrown by StampPage when the run is asked to stop while it waits for the lock of the page's
// folder, which another run holds: the page is not touched, and the run ends there.
struct tStoppedBeforePage {};

// Inserts the navigation table into the page that `href` names, as part of `run`, its links
// and image sources written as seen from the page's folder.
tStampOutcome StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
                        const TopicLink& prev, const navtextrec& texts, tStampRun& run);

// True for a page path that is absolute or climbs out of the help directory through ".."
// segments. "/" and "\" both separate segments, on every platform.
bool IsOutsideHelpDir(std::string_view pageFile);
