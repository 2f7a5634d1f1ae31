// Stamping the help set: the button images, and a navigation table with links to the
// previous and next topic inserted into every topic page.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "NavTable.h"
#include "Platform.h"
#include "TocReader.h"

// What a run does besides stamping each page.
struct stampoptions {
  // The tables that navstamp wrote on a page earlier go before it gets its new one: the
  // first time the run reaches the page, so that a page listed twice keeps two tables.
  bool Restamp = false;
  // Changes nothing, not even the images: finds the pages that a Restamp run would change,
  // and reports what such a run would report, a missing image file as well.
  bool Check = false;
  // Reports a page that gets its table before its last line because it has no "<body".
  bool ReportFallback = false;
};

// One page as the run has seen it so far.
struct reachedpage {
  std::string PageFile;  // as the entry that reached it first names it
  // One table the page got.
  struct stamp {
    std::string PageFile;  // as the entry names it: the links are written from its folder
    std::string Anchor;
    TopicLink Next, Prev;
  };
  // The tables the page got, in order, kept by a check, which replays them. A run keeps them
  // for every page, and nearly every page gets one: they are packed into one small block.
  void AddStamp(std::string_view pageFile, std::string_view anchor, const TopicLink& next,
                const TopicLink& prev);
  std::vector<stamp> Stamps() const;
  int StampCount = 0;
  bool WouldChange = false;  // a check's verdict after the latest stamp

 private:
  std::string packed_;  // each stamp's six texts, each behind its length
};

// One run over the pages: what it does, and what it keeps from page to page.
struct stamprun {
  stampoptions Options;
  // The help directory, held open for the run: pages are opened and replaced through it.
  std::unique_ptr<plat::tDirectory> HelpDir;
  // The pages reached so far, by where they really are, in the order first reached (kept
  // only by a Restamp run or a check).
  std::unordered_map<std::string, size_t> Reached;
  std::string FullHelpDir;  // the help directory's full path, once a page needs it
  std::vector<reachedpage> Pages;
  // Kept from page to page, so that a page costs no new memory: the file's bytes (read
  // behind room for the table), and the same in saved form when they differ.
  static constexpr size_t kTableRoom = 4096;
  struct {
    std::string Read, Saved;
  } Buffers;
};

// What a run did: pages stamped (in a check: pages that would change) and pages skipped
// (missing, unreadable or outside the help directory).
struct stamptally {
  int Stamped = 0;
  int Skipped = 0;
};

// The whole work of a confirmed run on `helpDir`.
stamptally StampDirectory(std::string helpDir, const navtextrec& texts,
                          const stampoptions& options = {});

// Writes 573.png and 574.png into `helpDir` unless a file of that name is there already.
// Throws tFatalError when an image cannot be written.
void WriteButtonImages(const std::string& helpDir);

// Inserts the navigation table into the page that `href` names, as part of `run`, its links
// and image sources written as seen from the page's folder. A missing page, one that cannot
// be read, or one outside the help directory is reported and left alone: then the result is
// false.
bool StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtextrec& texts, stamprun& run);
// The same as a plain run of its own.
bool StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtextrec& texts);

// True for a page path that is absolute or climbs out of the help directory through ".."
// segments. "/" and "\" both separate segments, on every platform.
bool IsOutsideHelpDir(std::string_view pageFile);
