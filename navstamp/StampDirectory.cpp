// The run over a help set: images first, then the reading order, then the walk that hands
// each topic and its neighbours to the stamp run, with progress, stops and the summary.
#include "StampDirectory.h"

#include <memory>
#include <vector>

#include "ButtonFiles.h"
#include "DirectoryLock.h"
#include "PageLinks.h"
#include "Platform.h"
#include "Problems.h"
#include "Progress.h"
#include "ReadingOrder.h"
#include "Stop.h"
#include "StrUtil.h"
#include "TempName.h"
#include "TocReader.h"

namespace {

// A line that is neither a link nor table markup is reported when the walk reaches it, and
// one line of input is read and discarded so that the user can take note before going on.
void ReportNotALink(const tTocEntry& entry, tProblems& problems) {
  if (entry.Read.NotALink) {
    problems.ReportAndWait("not <a href=>: \"" + std::string(entry.Read.Shown) + "\"");
  }
}

// Ends a walk that was asked to stop, between two pages: no page is half-written.
[[noreturn]] void StopBetweenPages(const tContext& ctx, int done, int pages, bool check) {
  std::string line =
      "Stopped after " + GroupedNumber(done) + " of " + GroupedNumber(pages) + " pages";
  // A plain run again would stamp the pages done twice.
  line += check ? "." : "; run again with -restamp to finish.";
  StopRun(ctx, line);
}

}  // namespace

tStampTally StampDirectory(const tContext& ctx, std::string helpDir, const tNavText& texts,
                           const tStampOptions& options) {
  helpDir = plat::WithTrailingSep(helpDir);
  // One run at a time on a help set; checks, which only read, at the same time as others.
  const auto lock = LockDirectory(
      ctx, helpDir, options.Check ? plat::tDirectoryLock::Shared : plat::tDirectoryLock::Exclusive);
  // What a run killed part way may have left beside the images and pages goes first (a
  // check changes nothing).
  tProblems problems(ctx, options.WaitForEnter);
  // Both through the run's handle on the help directory, as the pages.
  tStampRun run(ctx, helpDir, options, problems);
  if (options.Check) {
    ReportImagesToWrite(run.HelpDir(), problems);
  } else {
    RemoveLeftoverTempFiles(run.HelpDir(), "");
    WriteButtonImages(run.HelpDir());
  }
  tStampTally tally;
  const std::optional<tReadingOrder> order =
      options.TocFiles.empty()
          ? ReadTocOrder(ctx, helpDir, problems)
          : ReadContentsOrder(ctx, run.HelpDir(), options.TocFiles, options.Select, problems);
  if (!order) {
    tally.Problems = problems.Total();
    return tally;
  }
  const std::vector<tTocEntry>& entries = order->Entries;
  const int pages = order->Pages;
  run.Expect(pages);
  // Shown by the runs of a build script, not by a plain run, which prints as it always has.
  const bool plain = !options.Restamp && !options.Check && !options.ReportNoBody;
  auto progress =
      std::make_unique<tProgress>(ctx.Console, pages, !plain && tProgress::Wanted(pages));
  int done = 0;
  auto stamp = [&](const tTocEntry& cur, const TopicLink& next, const TopicLink& prev) {
    if (!cur.IsPage) return;
    if (StopAsked(ctx)) StopBetweenPages(ctx, done, pages, options.Check);
    tStampOutcome outcome = tStampOutcome::Skipped;
    try {
      outcome = run.StampPage(cur.Read.Link.Href, next, prev, texts);
    } catch (const tStoppedBeforePage&) {
      StopBetweenPages(ctx, done, pages, options.Check);
    }
    switch (outcome) {
      case tStampOutcome::Stamped:
        ++tally.Stamped;
        break;
      case tStampOutcome::Current:
        ++tally.Current;
        break;
      case tStampOutcome::Skipped:
        ++tally.Skipped;
        break;
    }
    ++done;
    progress->Step();
  };

  // A page is stamped once the entry after it is known, so that the message for a line
  // comes before the page of the entry above it is stamped.
  TopicLink prev;
  const tTocEntry* cur = &entries.front();
  ReportNotALink(*cur, problems);
  for (size_t i = 1; i < entries.size(); ++i) {
    const tTocEntry& next = entries[i];
    ReportNotALink(next, problems);
    if (next.Passed) {
      ++tally.Skipped;
      continue;
    }
    stamp(*cur, next.Read.Link, prev);
    prev = cur->Read.Link;
    cur = &next;
  }
  stamp(*cur, TopicLink(), prev);
  progress.reset();  // the line is cleared before anything more is printed
  if (const tCheck* check = run.Check()) tally.Stamped = check->ReportChanged(ctx);
  tally.Problems = problems.Total();
  return tally;
}
