#include "Stamper.h"

#include <memory>
#include <set>
#include <vector>

#include "Console.h"
#include "Errors.h"
#include "OutputFile.h"
#include "PageLinks.h"
#include "Platform.h"
#include "StrUtil.h"
#include "TempName.h"

namespace {

void WriteImageIfAbsent(const std::string& path, const std::string& resourceName) {
  if (plat::FileExists(path)) return;
  std::string_view bytes;
  if (!plat::FindResource("EXEFILE", resourceName, bytes)) {
    throw tFatalError("Cannot write file \"" + path + "\". The program lacks its image " +
                      resourceName + ".");
  }
  tOutputFile_File out(path);
  out.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  out.Commit();
}

// `text` fit for a double-quoted attribute value. Titles in the table of contents are HTML
// already, so "&amp;" stays as it is; only a quotation mark would end the value early.
std::string QuotesEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// One table cell's paragraph on the page `pageFile`: the button image `image` linked to a
// neighbouring topic. Both links are written relative to the page's folder.
std::string CellLine(const std::string& pageFile, const TopicLink& topic, const char* image,
                     const std::string& prefix) {
  return "<p class=\"bodytext\"><a href=\"" + QuotesEscaped(LinkFromPage(pageFile, topic.Href)) +
         "\" target=\"_self\"><img src=\"" + LinkFromPage(pageFile, image) + "\" alt=\"" + prefix +
         ": " + QuotesEscaped(topic.Title) +
         "\" height=\"16px\" width=\"16px\" vspace=\"0\" hspace=\"0\" align=\"bottom\" "
         "border=\"0\"></a></p></td>";
}

void InsertNavigationTable(tTxtFile& page, const std::string& pageFile, const TopicLink& next,
                           const TopicLink& prev, const navtexts& texts) {
  page.InsertLine("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">");
  page.InsertLine("<tr valign=\"top\">");
  if (!prev.Title.empty()) {
    page.InsertLine("<td width=\"0\">");
    page.InsertLine(CellLine(pageFile, prev, "574.png", texts.PrevTopicText));
  }
  if (!prev.Title.empty() && !next.Title.empty()) page.InsertLine("<td width=\"5px\"></td>");
  if (!next.Title.empty()) {
    page.InsertLine("<td width=\"0\">");
    page.InsertLine(CellLine(pageFile, next, "573.png", texts.NextTopicText));
  }
  page.InsertLine("</tr>");
  page.InsertLine("</table>");
}

// Puts the cursor on the line after which the table goes. False when the page has no
// "<body" line to go by (the table then goes before the last line).
bool MoveToInsertionPoint(tTxtFile& page, const std::string& anchor) {
  page.GoTop();
  bool found = true;
  if (anchor.empty()) {
    found = page.FindNext("<body");
    page.NextLine();
    if (Pos("class=\"breadcrumbs\"", page.GetLine()) != 0) {
      page.NextLine();
    } else {
      page.PrevLine();
    }
  } else if (page.FindNext("<a name=\"" + anchor + "\"")) {
    page.PrevLine();
  }
  return found;
}

// What Save would write for the page.
std::string SavedText(const tTxtFile& page) {
  std::string text;
  for (const strrec* rec = page.Head->next; rec; rec = rec->next) {
    text.append(rec->text.View());
    text += "\r\n";
  }
  return text;
}

// The record of the page at `realPage` (added when the run reaches it the first time).
reachedpage& Reach(stamprun& run, const std::string& realPage, const std::string& path,
                   bool& first) {
  auto [it, added] = run.Reached.try_emplace(realPage, run.Pages.size());
  first = added;
  if (added) run.Pages.push_back({path, {}, false});
  return run.Pages[it->second];
}

// True when the lines up to the cursor end with `lines`.
bool EndsAtCursorWith(const tTxtFile& page, const std::vector<std::string>& lines) {
  const strrec* rec = page.Current;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line, rec = rec->prev) {
    if (!rec || !rec->prev || rec->text.View() != *line) return false;
  }
  return true;
}

// A check: the page as the run so far would leave it, compared with the file's bytes.
void CheckPage(tTxtFile& page, reachedpage& record, const navtexts& texts, const stamprun& run) {
  const bool asSaved = page.LoadedAsSaved;
  if (record.Stamps.size() == 1) {
    // The page is as a run leaves it when its one table is the new one, in the new one's
    // place: no other arrangement of a page without tables and one table gives the same
    // lines. So the table taken out is all there is to compare.
    tTableScanner::removed old;
    const int tables = run.Tables.RemoveTables(page, &old);
    const reachedpage::stamp& s = record.Stamps.back();
    if (!MoveToInsertionPoint(page, s.Anchor) && run.Options.ReportFallback) {
      ReportProblem(record.Path + " has no <body line.");
    }
    const int32_t at = page.LineNo + 1;
    InsertNavigationTable(page, s.PageFile, s.Next, s.Prev, texts);
    record.WouldChange = !asSaved || tables != 1 || at != old.LineNo ||
                         page.LineNo - at + 1 != static_cast<int32_t>(old.Lines.size()) ||
                         !EndsAtCursorWith(page, old.Lines);
    return;
  }
  // A page listed more than once: all its tables again, and the whole text compared.
  const std::string before = asSaved ? SavedText(page) : std::string();
  run.Tables.RemoveTables(page);
  for (size_t i = 0; i < record.Stamps.size(); ++i) {
    const reachedpage::stamp& s = record.Stamps[i];
    const bool placed = MoveToInsertionPoint(page, s.Anchor);
    if (!placed && run.Options.ReportFallback && i + 1 == record.Stamps.size()) {
      ReportProblem(record.Path + " has no <body line.");
    }
    InsertNavigationTable(page, s.PageFile, s.Next, s.Prev, texts);
  }
  record.WouldChange = !asSaved || SavedText(page) != before;
}

// The page file of a toc entry: its href up to the first "#".
std::string PageFileOf(const std::string& href) {
  const int hash = Pos("#", href);
  return hash == 0 ? href : href.substr(0, hash - 1);
}

// The first time a page of a folder below the help directory comes up, what a killed run
// may have left in that folder goes (the help directory itself is cleared at the start).
void ClearFolderOnce(const std::string& helpDir, const std::string& href,
                     std::set<std::string>& cleared) {
  const std::string pageFile = PageFileOf(href);
  if (IsOutsideHelpDir(pageFile)) return;
  const std::string folder = plat::DirPart(pageFile);
  if (cleared.insert(folder).second) RemoveLeftoverTempFiles(helpDir + folder);
}

}  // namespace

bool IsOutsideHelpDir(std::string_view pageFile) {
  std::vector<std::string_view> segments;
  return !SplitInsidePath(pageFile, segments);
}

void WriteButtonImages(const std::string& helpDir) {
  WriteImageIfAbsent(helpDir + "573.png", "BROWSENEXT");
  WriteImageIfAbsent(helpDir + "574.png", "BROWSEPREV");
}

bool StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtexts& texts, stamprun& run) {
  const int hash = Pos("#", href);
  const std::string pageFile = PageFileOf(href);
  const std::string anchor = hash == 0 ? std::string() : TailFrom(href, hash + 1);
  if (IsOutsideHelpDir(pageFile)) {
    ReportProblem(href + " is outside the help directory.");
    return false;
  }
  // The page is opened through the help directory itself: a symbolic link that leads out
  // of it is refused by the open, whenever it was put there.
  if (!run.HelpDir) run.HelpDir = std::make_unique<plat::tDirectory>(helpDir);
  const std::string path = helpDir + pageFile;
  tTxtFile page;
  switch (page.LoadBeneath(*run.HelpDir, pageFile)) {
    case plat::tOpenResult::Opened:
      break;
    case plat::tOpenResult::Missing:
      ReportProblem(path + " does not exist.");
      return false;
    case plat::tOpenResult::Outside:
      ReportProblem(href + " is outside the help directory.");
      return false;
    case plat::tOpenResult::Unreadable:
      // Saving now would replace the page with the table alone.
      ReportProblem(path + " cannot be read.");
      return false;
  }
  // Where the page really is, links followed: the same page however an entry names it.
  const std::string realPage = plat::AbsolutePath(helpDir + page.Spot.Path);
  if (run.Options.Check) {
    bool first;
    reachedpage& record = Reach(run, realPage, path, first);
    record.Stamps.push_back({pageFile, anchor, next, prev});
    CheckPage(page, record, texts, run);
    return true;
  }
  if (run.Options.Restamp) {
    bool first;
    Reach(run, realPage, path, first);
    if (first) run.Tables.RemoveTables(page);
  }
  if (!MoveToInsertionPoint(page, anchor) && run.Options.ReportFallback) {
    ReportProblem(path + " has no <body line.");
  }
  InsertNavigationTable(page, pageFile, next, prev, texts);
  page.Save();
  return true;
}

bool StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtexts& texts) {
  stamprun run;
  return StampPage(helpDir, href, next, prev, texts, run);
}

namespace {

// A check writes no image: a missing one is what a run would add.
void ReportMissingImages(const std::string& helpDir) {
  for (const char* name : {"573.png", "574.png"}) {
    if (!plat::FileExists(helpDir + name)) ReportProblem(helpDir + name + " does not exist.");
  }
}

// A check's verdicts, known once every entry of a page has been seen: one line per page
// that a run would change, in the order the pages were reached. Returns how many.
int ReportChangedPages(const stamprun& run) {
  int changed = 0;
  for (const reachedpage& page : run.Pages) {
    if (!page.WouldChange) continue;
    WriteMsg(page.Path + " would change.");
    ++changed;
  }
  return changed;
}

}  // namespace

stamptally StampDirectory(std::string helpDir, const navtexts& texts, const stampoptions& options) {
  helpDir = plat::WithTrailingSep(helpDir);
  // What a run killed part way may have left beside the images and pages goes first (a
  // check changes nothing).
  if (options.Check) {
    ReportMissingImages(helpDir);
  } else {
    RemoveLeftoverTempFiles(helpDir);
    WriteButtonImages(helpDir);
  }
  stamptally tally;
  std::unique_ptr<tTxtFile> topics = ReadTopicLines(helpDir);
  if (!topics) return tally;

  stamprun run;
  run.Options = options;
  run.HelpDir = std::make_unique<plat::tDirectory>(helpDir);
  // Shown by the runs of a build script, not by a plain run, which prints as it always has.
  const bool plain = !options.Restamp && !options.Check && !options.ReportFallback;
  auto progress =
      std::make_unique<tProgress>(topics->Count, plain ? nullptr : tProgress::For(topics->Count));
  std::set<std::string> cleared = {""};
  auto stamp = [&](const TopicLink& cur, const TopicLink& next, const TopicLink& prev) {
    if (!options.Check) ClearFolderOnce(helpDir, cur.Href, cleared);
    if (StampPage(helpDir, cur.Href, next, prev, texts, run)) {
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
  TopicLink cur = ParseTocLink(topics->GetLine());
  progress->Step();
  while (topics->NextLine()) {
    TopicLink next = ParseTocLink(topics->GetLine());
    progress->Step();
    if (Pos("#", next.Href) != 0) continue;
    stamp(cur, next, prev);
    prev = std::move(cur);
    cur = std::move(next);
  }
  stamp(cur, TopicLink(), prev);
  progress.reset();  // the line is cleared before anything more is printed
  if (options.Check) tally.Stamped = ReportChangedPages(run);
  return tally;
}
