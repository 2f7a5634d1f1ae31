#include "StampDirectory.h"

#include <memory>
#include <vector>

#include "ButtonFiles.h"
#include "Console.h"
#include "DirectoryLock.h"
#include "PageLinks.h"
#include "Platform.h"
#include "Stop.h"
#include "StrUtil.h"
#include "TempName.h"
#include "TocReader.h"

namespace {

// Reads one topic line. A line that is neither a link nor table markup is reported, and one
// line of input is read and discarded so that the user can take note before going on.
TopicLink ReadTopic(std::string_view line, tProblems& problems) {
  toclinerec read = ParseTocLink(line);
  if (read.Unreadable) problems.ReportAndWait("not <a href=>: \"" + std::string(line) + "\"");
  return std::move(read.Link);
}

// The pages the walk stamps: every entry without an anchor, and the first.
int PagesToStamp(tTxtFile& topics) {
  int pages = 0;
  topics.GoTop();
  while (topics.NextLine()) {
    if (pages == 0 || OneBasedPos("#", ParseTocLink(topics.LineRef()).Link.Href) == 0) ++pages;
  }
  return pages;
}

// Ends a walk that was asked to stop, between two pages: no page is half-written.
void StopBetweenPages(const stamptallyrec& tally, tTxtFile& topics, bool check) {
  const int done = tally.Stamped + tally.Skipped;
  const int total = PagesToStamp(topics);
  std::string line =
      "Stopped after " + GroupedNumber(done) + " of " + GroupedNumber(total) + " pages";
  // A plain run again would stamp the pages done twice.
  line += check ? "." : "; run again with -restamp to finish.";
  StopRun(line);
}

}  // namespace

stamptallyrec StampDirectory(std::string helpDir, const navtextrec& texts,
                             const stampoptionrec& options) {
  helpDir = plat::WithTrailingSep(helpDir);
  // One run at a time on a help set; checks, which only read, at the same time as others.
  const auto lock = LockDirectory(
      helpDir, options.Check ? plat::tDirectoryLock::Shared : plat::tDirectoryLock::Exclusive);
  // What a run killed part way may have left beside the images and pages goes first (a
  // check changes nothing).
  tProblems problems(options.WaitForEnter);
  // Both through the run's handle on the help directory, as the pages.
  tStampRun run(helpDir, options, problems);
  if (options.Check) {
    ReportMissingImages(helpDir, problems);
  } else {
    RemoveLeftoverTempFiles(*run.HelpDir, "");
    WriteButtonImages(*run.HelpDir);
  }
  stamptallyrec tally;
  std::unique_ptr<tTxtFile> topics = ReadTopicLines(helpDir, problems);
  if (!topics) {
    tally.Problems = problems.Total();
    return tally;
  }

  if (options.Restamp || options.Check) {
    run.Reached.reserve(static_cast<size_t>(topics->Count()));
    run.Pages.reserve(static_cast<size_t>(topics->Count()));
  }
  // Shown by the runs of a build script, not by a plain run, which prints as it always has.
  const bool plain = !options.Restamp && !options.Check && !options.ReportFallback;
  auto progress = std::make_unique<tProgress>(topics->Count(),
                                              plain ? nullptr : tProgress::For(topics->Count()));
  auto stamp = [&](const TopicLink& cur, const TopicLink& next, const TopicLink& prev) {
    if (StopAsked()) StopBetweenPages(tally, *topics, options.Check);
    // A link out of the set ("http:", "mailto:") is a neighbour, not a page to stamp.
    if (HasScheme(cur.Href)) return;
    bool stamped = false;
    try {
      stamped = StampPage(helpDir, cur.Href, next, prev, texts, run);
    } catch (const tStoppedBeforePage&) {
      StopBetweenPages(tally, *topics, options.Check);
    }
    if (stamped) {
      ++tally.Stamped;
    } else {
      ++tally.Skipped;
    }
  };

  // A page is stamped once the entry after it is known. Entries with an anchor are
  // neither stamped nor neighbours, except the first.
  topics->GoTop();
  TopicLink prev;
  topics->NextLine();
  TopicLink cur = ReadTopic(topics->LineRef(), problems);
  progress->Step();
  while (topics->NextLine()) {
    TopicLink next = ReadTopic(topics->LineRef(), problems);
    progress->Step();
    if (OneBasedPos("#", next.Href) != 0) continue;
    stamp(cur, next, prev);
    prev = std::move(cur);
    cur = std::move(next);
  }
  stamp(cur, TopicLink(), prev);
  progress.reset();  // the line is cleared before anything more is printed
  if (options.Check) {
    tally.Stamped =
        ReportChangedPages(run.Pages, run.HelpDir->Path(), run.StampedIn, options.Language);
  }
  tally.Problems = problems.Total();
  return tally;
}
