#include "Stamper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "Console.h"
#include "DirectoryLock.h"
#include "Errors.h"
#include "FileLines.h"
#include "NavTable.h"
#include "OutputFile.h"
#include "Page.h"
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

// Reads the rest of `in` into `buffer`, after the first `room` bytes, which are left free:
// `bytes` are the bytes read. False when a read failed.
bool ReadWhole(plat::tInputFile& in, std::string& buffer, size_t room, std::string_view& bytes) {
  // One read for the whole file: a read that gives fewer bytes than asked, and exactly the
  // size the file had when it was opened, has reached the end. The buffer only grows, so
  // that the next page finds room without a new allocation.
  const size_t expected = static_cast<size_t>(in.SizeAtOpen());
  if (buffer.size() < room + expected + 1) buffer.resize(room + expected + 1);
  size_t have = 0;
  for (;;) {
    if (room + have == buffer.size()) buffer.resize(2 * buffer.size());
    const long asked = static_cast<long>(buffer.size() - room - have);
    const long n = in.Read(buffer.data() + room + have, asked);
    if (n < 0) return false;
    have += static_cast<size_t>(n);
    if (n == 0 || (n < asked && have == expected)) break;
  }
  bytes = std::string_view(buffer.data() + room, have);
  return true;
}

// A check: the page as the run so far would leave it, its tables in the order the entries
// gave them (`table` is the latest), compared with the file's bytes.
void CheckPage(std::string_view text, bool asSaved, const std::string& anchor,
               const std::string& table, reachedpage& record, const navtextrec& texts,
               const stamprun& run) {
  tPage page(text);
  page.RemoveTables();
  bool placed = true;
  std::vector<std::string> tables;
  if (record.StampCount == 1) {
    placed = page.InsertTable(anchor, table);
  } else {
    const std::vector<reachedpage::stamp> stamps = record.Stamps();
    tables.reserve(stamps.size());  // the page keeps views of them
    for (const reachedpage::stamp& s : stamps) {
      tables.push_back(NavigationTable(s.PageFile, s.Next, s.Prev, texts));
      placed = page.InsertTable(s.Anchor, tables.back());
    }
  }
  if (!placed && run.Options.ReportFallback) {
    ReportProblem(run.HelpDir->Path() + record.PageFile + " has no <body line.");
  }
  record.WouldChange = !asSaved || !page.IsUnchanged();
}

// The largest block handed to the output file at once.
constexpr size_t kMaxBlock = size_t{1} << 30;

void WriteBlocks(tOutputFile& out, std::string_view bytes) {
  for (; !bytes.empty(); bytes.remove_prefix(std::min(bytes.size(), kMaxBlock))) {
    out.WriteBlock(bytes.data(), static_cast<int32_t>(std::min(bytes.size(), kMaxBlock)));
  }
}

// Replaces the page at `spot` with `page`.
void WritePage(stamprun& run, const plat::tFileSpot& spot, const tPage& page) {
  std::unique_ptr<tOutputFile_File> out = tOutputFile_File::Replacing(spot, "");
  const std::span<const std::string_view> pieces = page.Pieces();
  const std::string_view text = page.Text();
  char* const read = run.Buffers.Read.data();
  // The page as read with a table put in, the common case, and room before it: the lines
  // before the table move down into that room, the table goes after them, and the new page
  // lies in one piece, no copy of the rest made.
  if (pieces.size() == 3 && text.data() == read + stamprun::kTableRoom &&
      pieces[0].data() == text.data() && pieces[1].size() <= stamprun::kTableRoom &&
      pieces[2].data() == text.data() + pieces[0].size() &&
      pieces[0].size() + pieces[2].size() == text.size() && text.size() < kMaxBlock) {
    char* const start = read + stamprun::kTableRoom - pieces[1].size();
    std::memmove(start, pieces[0].data(), pieces[0].size());
    std::memcpy(start + pieces[0].size(), pieces[1].data(), pieces[1].size());
    out->WriteDirect(start, static_cast<int32_t>(text.size() + pieces[1].size()));
  } else {
    for (const std::string_view piece : pieces) WriteBlocks(*out, piece);
  }
  out->Commit();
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
               const TopicLink& prev, const navtextrec& texts, stamprun& run) {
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
  if (run.Options.Check) {
    CheckPage(text, asSaved, anchor, table, *record, texts, run);
    return true;
  }
  tPage page(text);
  if (run.Options.Restamp && first) page.RemoveTables();
  if (!page.InsertTable(anchor, table) && run.Options.ReportFallback) {
    ReportProblem(path + " has no <body line.");
  }
  WritePage(run, spot, page);
  return true;
}

bool StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtextrec& texts) {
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

stamptally StampDirectory(std::string helpDir, const navtextrec& texts,
                          const stampoptions& options) {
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
  auto progress =
      std::make_unique<tProgress>(topics->Count(), plain ? nullptr : tProgress::For(topics->Count()));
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
