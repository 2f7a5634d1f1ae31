// A check: what it keeps of each page it reaches, its verdict on a page, and its report of
// the pages that a -restamp run would change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Languages.h"
#include "NavTable.h"
#include "Page.h"
#include "TocReader.h"

// One page as a run has seen it so far.
class tReachedPage {
 public:
  // One table the page got.
  struct stamprec {
    std::string PageFile;  // as the entry names it: the links are written from its folder
    std::string Anchor;
    TopicLink Next, Prev;
  };
  // The tables the page got, in order, kept by a check, which replays them. A run keeps them
  // for every page, and nearly every page gets one: they are packed into one small block.
  void AddStamp(std::string_view pageFile, std::string_view anchor, const TopicLink& next,
                const TopicLink& prev);
  std::vector<stamprec> Stamps() const;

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
                     std::string_view table, tReachedPage& page, const navtextrec& texts);

// Known once every entry has been seen: one line per page that a run would change, in the
// order the pages were reached, then, when `stampedIn` names a language, that the pages are
// stamped in it rather than in `language`. Returns how many pages would change.
int ReportChangedPages(const std::vector<tReachedPage>& pages, const std::string& helpDir,
                       std::string_view stampedIn, std::string_view language);

// The code of a language other than `language` in which `text` (in saved form) holds
// exactly the tables that `page` got; empty when there is none or the text holds no table.
std::string_view LanguageStampedIn(std::string_view text, const tReachedPage& page,
                                   std::string_view language);
