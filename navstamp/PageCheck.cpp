/*
 * Predicts which help pages a restamp would alter, without writing them. For each table a page
 * gets, Look finds or creates the page's record, adds the stamp to it and has CheckPage rebuild
 * the page in memory from the text with its tables removed. The stamp has to be recorded before
 * the check, because the rebuild goes by the stamps and their count. Each check overwrites the
 * page's verdict, so the report is meaningful only after the last entry.
 */
#include "PageCheck.h"

#include <cstdint>
#include <cstring>

#include "Console.h"
#include "Page.h"
#include "Problems.h"

void tReachedPage::AddStamp(std::string_view pageFile, std::string_view anchor,
                            const TopicLink& next, const TopicLink& prev) {
  // Stamps() reads the texts back in this same order, so the two lists must change together. An
  // empty text still takes its 8 length bytes; "a.htm" takes 8 + 5 = 13.
  for (std::string_view text :
       {pageFile, anchor, std::string_view(next.Href), std::string_view(next.Title),
        std::string_view(prev.Href), std::string_view(prev.Title)}) {
    const uint64_t size = text.size();
    packed_.append(reinterpret_cast<const char*>(&size), sizeof size);
    packed_.append(text);
  }
  ++StampCount;
}

std::vector<tReachedPage::tGivenTable> tReachedPage::Stamps() const {
  // StampCount alone says how many stamps to read, so it must match what AddStamp packed.
  std::vector<tGivenTable> stamps(static_cast<size_t>(StampCount));
  size_t at = 0;
  auto take = [&](std::string& text) {
    uint64_t size;
    // Copied out rather than read in place, since a length can start at any offset, such as 13
    // after "a.htm".
    std::memcpy(&size, packed_.data() + at, sizeof size);
    text.assign(packed_, at + sizeof size, size);
    at += sizeof size + size;
  };
  for (tGivenTable& s : stamps) {
    for (std::string* text :
         {&s.PageFile, &s.Anchor, &s.Next.Href, &s.Next.Title, &s.Prev.Href, &s.Prev.Title}) {
      take(*text);
    }
  }
  return stamps;
}

namespace {

// Inserts into `page` one table per stamp, in `texts`, as a restamp run puts them back;
// `tables` keeps the tables, which the page views. Gives the last table's placement.
tPlacement ReplayStamps(tPage& page, const std::vector<tReachedPage::tGivenTable>& stamps,
                        const tNavText& texts, std::vector<std::string>& tables) {
  tPlacement placement = tPlacement::Placed;
  // The reserve covers only this call's stamps, so `tables` must come in empty.
  tables.reserve(stamps.size());  // no reallocation: the page keeps views of them
  for (const tReachedPage::tGivenTable& s : stamps) {
    tables.push_back(NavigationTable(s.PageFile, s.Next, s.Prev, texts));
    placement = page.InsertTable(s.Anchor, tables.back());
  }
  // Earlier placements are dropped here: Look reported each one when its stamp was the latest.
  return placement;
}

}  // namespace

tPlacement CheckPage(std::string_view text, bool asSaved, std::string_view anchor,
                     std::string_view table, tReachedPage& page, const tNavText& texts) {
  tPage checked(text);
  checked.RemoveTables();
  // Lives in this function because the page still views the tables when IsUnchanged compares them.
  std::vector<std::string> tables;
  // A page listed once, the common case, has its table at hand already.
  const tPlacement placement = page.StampCount == 1
                                   ? checked.InsertTable(anchor, table)
                                   : ReplayStamps(checked, page.Stamps(), texts, tables);
  // A file not in saved form would be rewritten even if its tables match. With two entries for a
  // page that holds both tables, the first check says true and the second, replaying both, sets it
  // back to false.
  page.WouldChange = !asSaved || !checked.IsUnchanged();
  return placement;
}

int ReportChangedPages(const tContext& ctx, const std::vector<tReachedPage>& pages,
                       const std::string& helpDir, std::string_view stampedIn,
                       std::string_view language) {
  int changed = 0;
  for (const tReachedPage& page : pages) {
    if (!page.WouldChange) continue;
    // The names are joined with nothing between, so `helpDir` must end in its own separator.
    WriteMsg(ctx, helpDir + page.PageFile + " would change.");
    ++changed;
  }
  if (!stampedIn.empty()) {
    WriteMsg(ctx, "Pages are stamped in " + std::string(stampedIn) + "; the check was for " +
                      std::string(language) + " (-lang).");
  }
  return changed;
}

std::string_view LanguageStampedIn(std::string_view text, const tReachedPage& page,
                                   std::string_view language) {
  if (FindTableLine(text) == std::string_view::npos) return {};  // no table to compare
  const std::vector<tReachedPage::tGivenTable> stamps = page.Stamps();
  for (const tLanguage& row : AllLanguages()) {
    // CheckPage has already compared the page in this language.
    if (row.Code == language) continue;
    tPage checked(text);
    checked.RemoveTables();
    std::vector<std::string> tables;
    ReplayStamps(checked, stamps, TextsOf(row), tables);
    if (checked.IsUnchanged()) return row.Code;
  }
  return {};
}

void tCheck::Expect(size_t pages) {
  reached_.reserve(pages);
  pages_.reserve(pages);
}

void tCheck::Look(const std::string& key, const tOpenedPage& page, const TopicLink& next,
                  const TopicLink& prev, std::string_view table, const tNavText& texts,
                  tProblems& problems) {
  // The size before the append is the new page's index: the third page gets 2. A known key keeps
  // its old index.
  const auto [at, added] = reached_.try_emplace(key, pages_.size());
  if (added) {
    pages_.emplace_back();
    pages_.back().PageFile = page.PageFile;
  }
  tReachedPage& record = pages_[at->second];
  record.AddStamp(page.LinkFile, page.Anchor, next, prev);
  const tPlacement placement =
      CheckPage(page.Text, page.AsSaved, page.Anchor, table, record, texts);
  const std::string problem = PlacementProblem(placement, helpDir_ + record.PageFile, page.Anchor);
  if (!problem.empty()) problems.Report(problem);
  // Pages stamped with another -lang differ in every table: the check names that language
  // once, so the user need not guess why every page would change.
  if (record.WouldChange && page.AsSaved && stampedIn_.empty()) {
    stampedIn_ = LanguageStampedIn(page.Text, record, language_);
  }
}

int tCheck::ReportChanged(const tContext& ctx) const {
  return ReportChangedPages(ctx, pages_, helpDir_, stampedIn_, language_);
}
