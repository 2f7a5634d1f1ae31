#include "Stamper.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "Console.h"
#include "DirectoryLock.h"
#include "Errors.h"
#include "OutputFile.h"
#include "PageBytes.h"
#include "PageLinks.h"
#include "Platform.h"
#include "Stop.h"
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

// Appends `text` fit for a double-quoted attribute value. Titles in the table of contents
// are HTML already, so "&amp;" stays as it is; only a quotation mark would end the value
// early.
void AppendQuotesEscaped(std::string& out, std::string_view text) {
  for (size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    out.append(text.substr(0, quote));
    out += "&quot;";
    text.remove_prefix(quote + 1);
  }
  out.append(text);
}

// Appends one table cell's paragraph on the page `pageFile`: the button image `image` linked
// to a neighbouring topic. Both links are written relative to the page's folder.
void AppendCellLine(std::string& out, const std::string& pageFile, const TopicLink& topic,
                    const char* image, const std::string& prefix) {
  out += "<p class=\"bodytext\"><a href=\"";
  AppendQuotesEscaped(out, LinkFromPage(pageFile, topic.Href));
  out += "\" target=\"_self\"><img src=\"";
  out += LinkFromPage(pageFile, image);
  out += "\" alt=\"";
  out += prefix;
  out += ": ";
  AppendQuotesEscaped(out, topic.Title);
  out +=
      "\" height=\"16px\" width=\"16px\" vspace=\"0\" hspace=\"0\" align=\"bottom\" "
      "border=\"0\"></a></p></td>\r\n";
}

// The navigation table for the page `pageFile`, each line followed by CR LF.
std::string NavigationTable(const std::string& pageFile, const TopicLink& next,
                            const TopicLink& prev, const navtexts& texts) {
  std::string table;
  table.reserve(1024);
  table +=
      "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\r\n"
      "<tr valign=\"top\">\r\n";
  if (!prev.Title.empty()) {
    table += "<td width=\"0\">\r\n";
    AppendCellLine(table, pageFile, prev, "574.png", texts.PrevTopicText);
  }
  if (!prev.Title.empty() && !next.Title.empty()) table += "<td width=\"5px\"></td>\r\n";
  if (!next.Title.empty()) {
    table += "<td width=\"0\">\r\n";
    AppendCellLine(table, pageFile, next, "573.png", texts.NextTopicText);
  }
  table += "</tr>\r\n</table>\r\n";
  return table;
}

// The lines of `text`, each of which is followed by CR LF there.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string_view::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

void InsertNavigationTable(tTxtFile& page, std::string_view table) {
  for (std::string_view line : LinesOf(table)) page.InsertLine(line);
}

// Puts the cursor on the line after which the table goes. False when the page has no
// "<body" line to go by (the table then goes before the last line).
bool MoveToInsertionPoint(tTxtFile& page, const std::string& anchor) {
  page.GoTop();
  bool found = true;
  if (anchor.empty()) {
    found = page.FindNext("<body");
    page.NextLine();
    if (OneBasedPos("class=\"breadcrumbs\"", page.GetLine()) != 0) {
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
  for (const strrec* rec = page.FirstLine(); rec; rec = rec->Next()) {
    text.append(rec->Text());
    text += "\r\n";
  }
  return text;
}

// The key of the page `spotPath` beneath the help directory: where it really is, links
// followed, so the same page however an entry names it. A plain file name, the common case,
// is its own key; any other path is made full, by the system's rules, and then taken
// relative to the help directory again.
std::string PageKey(stamprun& run, const std::string& helpDir, const std::string& spotPath) {
  const bool plainName = !spotPath.empty() && FindSeparator(spotPath) == std::string::npos &&
                         spotPath.find(':') == std::string::npos && spotPath.back() != '.' &&
                         spotPath.back() != ' ';
  if (plainName) return spotPath;
  if (run.FullHelpDir.empty()) run.FullHelpDir = plat::AbsolutePath(helpDir);
  std::string full = plat::AbsolutePath(helpDir + spotPath);
  if (full.starts_with(run.FullHelpDir)) full.erase(0, run.FullHelpDir.size());
  return full;
}

// The help directory, held open for the run. A page's new file carries its temporary name
// from the start: a page is written in a moment, and giving an unnamed file its name would
// cost a system call per page. A run killed while it writes a page can leave that file,
// which the next run removes.
std::unique_ptr<plat::tDirectory> OpenHelpDir(const std::string& helpDir) {
  return std::make_unique<plat::tDirectory>(helpDir, plat::tNewFiles::NamedFromStart);
}

// The record of the page with `key` (added when the run reaches it the first time).
reachedpage& Reach(stamprun& run, const std::string& key, const std::string& pageFile,
                   bool& first) {
  auto [it, added] = run.Reached.try_emplace(key, run.Pages.size());
  first = added;
  if (added) {
    run.Pages.emplace_back();
    run.Pages.back().PageFile = pageFile;
  }
  return run.Pages[it->second];
}

// True when the lines up to the cursor end with `lines`.
bool EndsAtCursorWith(const tTxtFile& page, const std::vector<std::string>& lines) {
  const strrec* rec = page.Current();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line, rec = rec->Prev()) {
    if (!rec || !rec->Prev() || rec->Text() != *line) return false;
  }
  return true;
}

// A check: the page as the run so far would leave it, compared with the file's bytes.
void CheckPage(tTxtFile& page, reachedpage& record, const navtexts& texts, const stamprun& run) {
  const bool asSaved = page.LoadedAsSaved;
  const std::vector<reachedpage::stamp> stamps = record.Stamps();
  if (stamps.size() == 1) {
    // The page is as a run leaves it when its one table is the new one, in the new one's
    // place: no other arrangement of a page without tables and one table gives the same
    // lines. So the table taken out is all there is to compare.
    tTableScanner::removed old;
    const int tables = run.Tables.RemoveTables(page, &old);
    const reachedpage::stamp& s = stamps.back();
    if (!MoveToInsertionPoint(page, s.Anchor) && run.Options.ReportFallback) {
      ReportProblem(run.HelpDir->Path() + record.PageFile + " has no <body line.");
    }
    const int32_t at = page.LineNo() + 1;
    InsertNavigationTable(page, NavigationTable(s.PageFile, s.Next, s.Prev, texts));
    record.WouldChange = !asSaved || tables != 1 || at != old.LineNo ||
                         page.LineNo() - at + 1 != static_cast<int32_t>(old.Lines.size()) ||
                         !EndsAtCursorWith(page, old.Lines);
    return;
  }
  // A page listed more than once: all its tables again, and the whole text compared.
  const std::string before = asSaved ? SavedText(page) : std::string();
  run.Tables.RemoveTables(page);
  for (size_t i = 0; i < stamps.size(); ++i) {
    const reachedpage::stamp& s = stamps[i];
    const bool placed = MoveToInsertionPoint(page, s.Anchor);
    if (!placed && run.Options.ReportFallback && i + 1 == stamps.size()) {
      ReportProblem(run.HelpDir->Path() + record.PageFile + " has no <body line.");
    }
    InsertNavigationTable(page, NavigationTable(s.PageFile, s.Next, s.Prev, texts));
  }
  record.WouldChange = !asSaved || SavedText(page) != before;
}

// The quick path: the page stamped, or a check's verdict found, straight from the page's
// bytes `text` (in saved form; `asSaved` when the file holds exactly them). It gives what the
// line-by-line path gives, and leaves to it (returns false) every page it cannot decide for
// certain: earlier tables other than exactly this one, no "<body" line, a page a check has
// met before.
constexpr size_t kMaxWholePage = size_t{1} << 30;

// Replaces the page at `spot` with `page` and `table` inserted at `at`.
void WriteStamped(stamprun& run, const plat::tFileSpot& spot, std::string_view page, size_t at,
                  std::string_view table) {
  std::unique_ptr<tOutputFile_File> out = tOutputFile_File::Replacing(spot, "");
  std::string& read = run.Buffers.Read;
  if (page.data() == read.data() + stamprun::kTableRoom && table.size() <= stamprun::kTableRoom) {
    // The page as read, with room before it: the lines before the table move down into that
    // room, the table goes after them, and the new page lies in one piece, no copy of the
    // rest made.
    char* const start = read.data() + stamprun::kTableRoom - table.size();
    if (at > 0) std::memmove(start, page.data(), at);
    if (!table.empty()) std::memcpy(start + at, table.data(), table.size());
    out->WriteDirect(start, static_cast<int32_t>(page.size() + table.size()));
  } else {
    out->WriteBlock(page.data(), static_cast<int32_t>(at));
    out->WriteBlock(table.data(), static_cast<int32_t>(table.size()));
    out->WriteBlock(page.data() + at, static_cast<int32_t>(page.size() - at));
  }
  out->Commit();
}

bool StampBytes(std::string_view text, bool asSaved, const std::string& anchor,
                const std::string& table, const plat::tFileSpot& spot, reachedpage* record,
                bool first, stamprun& run) {
  const bool check = run.Options.Check;
  if (check && record->StampCount != 1) return false;
  if (text.size() > kMaxWholePage) return false;  // written in blocks of at most 2 GiB

  // The page without the tables of earlier runs, where that is quick to tell: it has none,
  // or exactly the new one (a page that is current). Anything else goes line by line.
  std::string_view page = text;
  size_t old = std::string_view::npos;
  if (check || (run.Options.Restamp && first)) {
    switch (FindTables(text, table, old)) {
      case tTablesFound::None:
        break;
      case tTablesFound::OnlyThisOne: {
        const std::vector<std::string_view> lines = LinesOf(table);
        if (run.Tables.TableLength(lines) != lines.size()) return false;
        size_t at;
        if (!FindInsertionPointWithout(text, old, table.size(), anchor, at, run.Buffers.Untabled)) {
          return false;
        }
        if (check) {
          record->WouldChange = !asSaved || at != old;
          return true;
        }
        if (at == old) {  // the page is as this run leaves it
          WriteStamped(run, spot, text, 0, {});
          return true;
        }
        std::string& rest = run.Buffers.Untabled;
        rest.assign(text.substr(0, old));
        rest.append(text.substr(old + table.size()));
        page = rest;
        break;
      }
      case tTablesFound::Others:
        return false;
    }
  }
  size_t at;
  if (!FindInsertionPoint(page, anchor, at)) return false;
  if (check) {
    record->WouldChange = true;  // the page has no table yet
    return true;
  }
  WriteStamped(run, spot, page, at, table);
  return true;
}

// The page file of a toc entry: its href up to the first "#".
std::string PageFileOf(const std::string& href) {
  const int hash = OneBasedPos("#", href);
  return hash == 0 ? href : href.substr(0, hash - 1);
}

// The first time a page of a folder below the help directory comes up, what a killed run
// may have left in that folder goes (the help directory itself is cleared at the start). The
// folder is locked for the rest of the run first, as a run working in it would lock it. No
// wait for that lock: whoever holds it (another run, or this one by another name of the
// folder) has cleared the folder already, and a run that waited could wait for itself.
void ClearFolderOnce(const std::string& helpDir, const std::string& href,
                     std::set<std::string>& cleared,
                     std::vector<std::unique_ptr<plat::tDirectoryLock>>& locks) {
  // A page of the help directory itself.
  if (FindSeparator(href) == std::string::npos && href.find(':') == std::string::npos) return;
  const std::string pageFile = PageFileOf(href);
  if (IsOutsideHelpDir(pageFile)) return;
  const std::string folder = plat::DirPart(pageFile);
  if (!cleared.insert(folder).second) return;
  auto lock = std::make_unique<plat::tDirectoryLock>();
  if (lock->Try(helpDir + folder, plat::tDirectoryLock::Exclusive) == plat::tDirectoryLock::Busy) {
    return;
  }
  locks.push_back(std::move(lock));
  RemoveLeftoverTempFiles(helpDir + folder);
}

}  // namespace

void reachedpage::AddStamp(std::string_view pageFile, std::string_view anchor,
                           const TopicLink& next, const TopicLink& prev) {
  for (std::string_view text :
       {pageFile, anchor, std::string_view(next.Href), std::string_view(next.Title),
        std::string_view(prev.Href), std::string_view(prev.Title)}) {
    const uint32_t size = static_cast<uint32_t>(text.size());
    packed_.append(reinterpret_cast<const char*>(&size), sizeof size);
    packed_.append(text);
  }
  ++StampCount;
}

std::vector<reachedpage::stamp> reachedpage::Stamps() const {
  std::vector<stamp> stamps(static_cast<size_t>(StampCount));
  size_t at = 0;
  auto take = [&](std::string& text) {
    uint32_t size;
    std::memcpy(&size, packed_.data() + at, sizeof size);
    text.assign(packed_, at + sizeof size, size);
    at += sizeof size + size;
  };
  for (stamp& s : stamps) {
    for (std::string* text :
         {&s.PageFile, &s.Anchor, &s.Next.Href, &s.Next.Title, &s.Prev.Href, &s.Prev.Title}) {
      take(*text);
    }
  }
  return stamps;
}

bool IsOutsideHelpDir(std::string_view pageFile) {
  // One segment, the common case, is outside only as ".." or after a drive.
  if (FindSeparator(pageFile) == std::string_view::npos) {
    return pageFile == ".." || (pageFile.size() >= 2 && pageFile[1] == ':');
  }
  std::vector<std::string_view> segments;
  return !SplitInsidePath(pageFile, segments);
}

void WriteButtonImages(const std::string& helpDir) {
  WriteImageIfAbsent(helpDir + "573.png", "BROWSENEXT");
  WriteImageIfAbsent(helpDir + "574.png", "BROWSEPREV");
}

bool StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtexts& texts, stamprun& run) {
  const int hash = OneBasedPos("#", href);
  const std::string pageFile = PageFileOf(href);
  const std::string anchor = hash == 0 ? std::string() : TailFrom(href, hash + 1);
  if (IsOutsideHelpDir(pageFile)) {
    ReportProblem(href + " is outside the help directory.");
    return false;
  }
  // The page is opened through the help directory itself: a symbolic link that leads out
  // of it is refused by the open, whenever it was put there.
  if (!run.HelpDir) run.HelpDir = OpenHelpDir(helpDir);
  const std::string path = helpDir + pageFile;
  plat::tInputFile in;
  plat::tFileSpot spot;
  switch (in.OpenBeneath(*run.HelpDir, pageFile, spot)) {
    case plat::tOpenResult::Opened:
      break;
    case plat::tOpenResult::Missing:
      ReportProblem(path + " does not exist.");
      return false;
    case plat::tOpenResult::Outside:
      ReportProblem(href + " is outside the help directory.");
      return false;
    case plat::tOpenResult::Unreadable:
      ReportProblem(path + " cannot be read.");
      return false;
  }
  std::string_view bytes;
  if (!ReadWhole(in, run.Buffers.Read, stamprun::kTableRoom, bytes)) {
    // Saving now would replace the page with the table alone.
    ReportProblem(path + " cannot be read.");
    return false;
  }
  in.Close();
  const std::string_view text = SavedForm(bytes, run.Buffers.Saved);
  const bool asSaved = text.data() == bytes.data();

  reachedpage* record = nullptr;
  bool first = false;
  if (run.Options.Check || run.Options.Restamp) {
    record = &Reach(run, PageKey(run, helpDir, spot.Path), pageFile, first);
    if (run.Options.Check) record->AddStamp(pageFile, anchor, next, prev);
  }
  const std::string table = NavigationTable(pageFile, next, prev, texts);
  if (run.WholePages && StampBytes(text, asSaved, anchor, table, spot, record, first, run)) {
    return true;
  }

  tTxtFile page;
  AppendLines(page, text);
  page.FileName = path;
  page.Spot = std::move(spot);
  page.LoadedAsSaved = asSaved;
  if (run.Options.Check) {
    CheckPage(page, *record, texts, run);
    return true;
  }
  if (run.Options.Restamp && first) run.Tables.RemoveTables(page);
  if (!MoveToInsertionPoint(page, anchor) && run.Options.ReportFallback) {
    ReportProblem(path + " has no <body line.");
  }
  InsertNavigationTable(page, table);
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
    WriteMsg(run.HelpDir->Path() + page.PageFile + " would change.");
    ++changed;
  }
  return changed;
}

// The pages the walk stamps: every entry without an anchor, and the first.
int PagesToStamp(tTxtFile& topics) {
  int pages = 0;
  topics.GoTop();
  while (topics.NextLine()) {
    if (pages == 0 || OneBasedPos("#", ParseTocLink(topics.LineRef()).Href) == 0) ++pages;
  }
  return pages;
}

// Ends a walk that was asked to stop, between two pages: no page is half-written.
void StopBetweenPages(const stamptally& tally, tTxtFile& topics, bool check) {
  const int done = tally.Stamped + tally.Skipped;
  const int total = PagesToStamp(topics);
  std::string line =
      "Stopped after " + GroupedNumber(done) + " of " + GroupedNumber(total) + " pages";
  // A plain run again would stamp the pages done twice.
  line += check ? "." : "; run again with -restamp to finish.";
  StopRun(line);
}

}  // namespace

stamptally StampDirectory(std::string helpDir, const navtexts& texts, const stampoptions& options) {
  helpDir = plat::WithTrailingSep(helpDir);
  // One run at a time on a help set; checks, which only read, at the same time as others.
  const auto lock = LockDirectory(
      helpDir, options.Check ? plat::tDirectoryLock::Shared : plat::tDirectoryLock::Exclusive);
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
  run.HelpDir = OpenHelpDir(helpDir);
  if (options.Restamp || options.Check) {
    run.Reached.reserve(static_cast<size_t>(topics->Count()));
    run.Pages.reserve(static_cast<size_t>(topics->Count()));
  }
  // Shown by the runs of a build script, not by a plain run, which prints as it always has.
  const bool plain = !options.Restamp && !options.Check && !options.ReportFallback;
  auto progress = std::make_unique<tProgress>(topics->Count(),
                                              plain ? nullptr : tProgress::For(topics->Count()));
  std::set<std::string> cleared = {""};
  std::vector<std::unique_ptr<plat::tDirectoryLock>> folderLocks;
  auto stamp = [&](const TopicLink& cur, const TopicLink& next, const TopicLink& prev) {
    if (StopAsked()) StopBetweenPages(tally, *topics, options.Check);
    if (!options.Check) ClearFolderOnce(helpDir, cur.Href, cleared, folderLocks);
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
  TopicLink cur = ParseTocLink(topics->LineRef());
  progress->Step();
  while (topics->NextLine()) {
    TopicLink next = ParseTocLink(topics->LineRef());
    progress->Step();
    if (OneBasedPos("#", next.Href) != 0) continue;
    stamp(cur, next, prev);
    prev = std::move(cur);
    cur = std::move(next);
  }
  stamp(cur, TopicLink(), prev);
  progress.reset();  // the line is cleared before anything more is printed
  if (options.Check) tally.Stamped = ReportChangedPages(run);
  return tally;
}
