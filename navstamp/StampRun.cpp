// A stamp run's steps for one topic: open the page, check it or stamp it, and keep what
// later pages need (the folders locked, the pages a restamp or a check has reached).
#include "StampRun.h"

#include "PageLinks.h"
#include "WholeFile.h"

namespace {

// A page in UTF-16 is worked on as UTF-8, and the neighbours' titles and links reach it as
// the characters they are, whatever the code page of toc.htm.
TopicLink InUtf8(const TopicLink& link) {
  return {plat::TextAsUtf8(link.Href), plat::TextAsUtf8(link.Title)};
}

}  // namespace

// A page's new file carries its temporary name from the start: a page is written in a
// moment, and giving an unnamed file its name would cost a system call per page. A run
// killed while it writes a page can leave that file, which the next run removes.
tStampRun::tStampRun(const tContext& ctx, const std::string& helpDir, const tStampOptions& options,
                     tProblems& problems)
    : options_(options),
      problems_(problems),
      helpDir_(
          std::make_unique<plat::tDirectory>(helpDir, plat::tNewFiles::NamedFromStart, ctx.Fault)),
      paths_(helpDir),
      reader_(*helpDir_, ctx.MaxPageBytes, problems),
      folders_(ctx, *helpDir_, paths_) {
  if (options.Check) check_.emplace(helpDir, options.Language);
}

void tStampRun::Expect(int pages) {
  if (check_) check_->Expect(static_cast<size_t>(pages));
  if (options_.Restamp) restamped_.reserve(static_cast<size_t>(pages));
}

tStampOutcome tStampRun::StampPage(const std::string& href, const TopicLink& next,
                                   const TopicLink& prev, const tNavText& texts) {
  // A page the memory cannot hold, with its table or in saved form, is never written in
  // part: the new file, if started, goes, and the page keeps its bytes.
  return TooLargeIfOutOfMemory(helpDir_->Path() + std::string(PageFileOf(href)), [&] {
    const std::optional<tOpenedPage> page = reader_.Open(href, check_ ? nullptr : &folders_);
    if (!page) return tStampOutcome::Skipped;
    // Only a page in UTF-16 needs the links converted: the others take them as they are.
    std::optional<TopicLink> nextUtf8, prevUtf8;
    if (IsUtf16(page->Form)) {
      nextUtf8 = InUtf8(next);
      prevUtf8 = InUtf8(prev);
    }
    const TopicLink& nextIn = nextUtf8 ? *nextUtf8 : next;
    const TopicLink& prevIn = prevUtf8 ? *prevUtf8 : prev;
    const std::string table = NavigationTable(page->LinkFile, nextIn, prevIn, texts);
    if (check_) {
      check_->Look(paths_.PageKey(page->Spot.Path), *page, nextIn, prevIn, table, texts, problems_);
      return tStampOutcome::Stamped;
    }
    const bool firstVisit =
        options_.Restamp && restamped_.insert(paths_.PageKey(page->Spot.Path)).second;
    return StampOpenedPage(*page, table,
                           {.RemoveTables = firstVisit,
                            .KeepCurrent = options_.Restamp,
                            .ReportPlacement = options_.ReportNoBody},
                           problems_);
  });
}
