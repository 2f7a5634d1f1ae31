// A check: what it keeps of each page it reaches, its verdict on a page, and its report of
// the pages that a -restamp run would change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Context.h"
#include "Languages.h"
#include "NavTable.h"
#include "Page.h"
#include "PageReader.h"
#include "Problems.h"
#include "TocReader.h"

// One page as a run has seen it so far.
class tReachedPage {
 public:
  // One table the page got.
  struct tGivenTable {
    std::string PageFile;  // as the entry names it: the links are written from its folder
    std::string Anchor;
    TopicLink Next, Prev;
  };
  // The tables the page got, in order, kept by a check, which replays them. A run keeps them
  // for every page, and nearly every page gets one: they are packed into one small block.
  void AddStamp(std::string_view pageFile, std::string_view anchor, const TopicLink& next,
                const TopicLink& prev);
  std::vector<tGivenTable> Stamps() const;

  std::string PageFile;  // as the entry that reached it first names it
  int StampCount = 0;
  bool WouldChange = false;  // a check's verdict after the latest stamp

 private:
  std::string packed_;  // each stamp's six texts, each behind its length
};

// A check's verdict on the page whose file holds `text` in saved form (`asSaved` when it
// holds exactly those bytes): whether a -restamp run would change it, which puts in, once
// the earlier tables are out, each table the page got, the latest being `table` for
// `anchor`. Sets page.WouldChange; returns where the latest table went.
tPlacement CheckPage(std::string_view text, bool asSaved, std::string_view anchor,
                     std::string_view table, tReachedPage& page, const tNavText& texts);

// Known once every entry has been seen: one line per page that a run would change, in the
// order the pages were reached, then, when `stampedIn` names a language, that the pages are
// stamped in it rather than in `language`. Returns how many pages would change.
int ReportChangedPages(const tContext& ctx, const std::vector<tReachedPage>& pages,
                       const std::string& helpDir, std::string_view stampedIn,
                       std::string_view language);

// The code of a language other than `language` in which `text` (in saved form) holds
// exactly the tables that `page` got; empty when there is none or the text holds no table.
std::string_view LanguageStampedIn(std::string_view text, const tReachedPage& page,
                                   std::string_view language);

// What a check keeps from page to page: each page it reached, in the order first reached,
// and a language other than its own in which the pages are stamped, once one is met.
class tCheck {
 public:
  // Pages are named below `helpDir`; the tables are compared in `language`.
  tCheck(std::string helpDir, std::string language)
      : helpDir_(std::move(helpDir)), language_(std::move(language)) {}
  // Room for `pages` pages, known before the walk begins.
  void Expect(size_t pages);

  // The verdict on `page`, whose key (where it really is) is `key`, after it got `table`
  // with links to `next` and `prev`. A table that could not go where the author wants it
  // is reported, under the name the page was first reached by.
  void Look(const std::string& key, const tOpenedPage& page, const TopicLink& next,
            const TopicLink& prev, std::string_view table, const tNavText& texts,
            tProblems& problems);
  // Known once every entry has been seen: see ReportChangedPages.
  int ReportChanged(const tContext& ctx) const;
  const std::vector<tReachedPage>& Pages() const { return pages_; }

 private:
  std::string helpDir_;
  std::string language_;
  std::unordered_map<std::string, size_t> reached_;  // index into pages_ by key
  std::vector<tReachedPage> pages_;
  std::string_view stampedIn_;
};
