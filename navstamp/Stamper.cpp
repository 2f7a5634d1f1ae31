#include "Stamper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "DirectoryLock.h"
#include "Errors.h"
#include "FileLines.h"
#include "NavTable.h"
#include "OutputFile.h"
#include "Page.h"
#include "PageLinks.h"
#include "Platform.h"
#include "Problems.h"
#include "StrUtil.h"
#include "TempName.h"
#include "TextForm.h"
#include "WholeFile.h"

namespace {

// The key of the page `spotPath` beneath the help directory: where it really is, links
// followed, so the same page however an entry names it, in the case the file system ignores
// folded. A plain file name, the common case, needs nothing more; any other path is made
// full, by the system's rules, and then taken relative to the help directory again.
std::string PageKey(tStampRun& run, const std::string& helpDir, const std::string& spotPath) {
  const bool plainName = !spotPath.empty() && FindSeparator(spotPath) == std::string::npos &&
                         spotPath.find(':') == std::string::npos && spotPath.back() != '.' &&
                         spotPath.back() != ' ';
  if (plainName) return plat::FileNameKey(spotPath);
  if (run.FullHelpDir.empty()) run.FullHelpDir = plat::AbsolutePath(helpDir);
  std::string full = plat::AbsolutePath(helpDir + spotPath);
  if (full.starts_with(run.FullHelpDir)) full.erase(0, run.FullHelpDir.size());
  return plat::FileNameKey(full);
}

// The record of the page with `key` (added when the run reaches it the first time).
tReachedPage& Reach(tStampRun& run, const std::string& key, const std::string& pageFile,
                    bool& first) {
  auto [it, added] = run.Reached.try_emplace(key, run.Pages.size());
  first = added;
  if (added) {
    run.Pages.emplace_back();
    run.Pages.back().PageFile = pageFile;
  }
  return run.Pages[it->second];
}

// Before the first page of a folder below the help directory is written: locks each folder
// from the help directory down to the page's, parent before child, for the rest of the run
// (see tStampRun::ClearedFolders), waiting with the wait line while another run holds one,
// then clears the page's folder. A run on a folder below holds that folder's lock for its
// whole run and never takes one above it, so two runs never wait for each other. Throws
// tStoppedBeforePage when a stop is asked for while it waits. The page `in`, opened before, is
// closed first (on Windows an open page could not be replaced by the run that holds the
// lock): true when it took a lock, and the page is to be opened again.
bool LockAndClearFolder(tStampRun& run, const std::string& helpDir, const plat::tFileSpot& spot,
                        plat::tInputFile& in) {
  const std::string folder = plat::DirPart(spot.Path);
  if (folder.empty() || run.ClearedFolders.contains(folder)) return false;
  // One spelling per folder ("sub/./" is "sub/"): a run must not wait for its own lock.
  if (run.FullHelpDir.empty()) run.FullHelpDir = plat::AbsolutePath(helpDir);
  std::string full = plat::AbsolutePath(helpDir + spot.Path);
  full = full.starts_with(run.FullHelpDir) ? plat::DirPart(full.substr(run.FullHelpDir.size()))
                                           : folder;
  bool locked = false;
  for (size_t end = FindSeparator(full); end != std::string::npos;
       end = FindSeparator(full, end + 1)) {
    const std::string step = full.substr(0, end + 1);
    if (!run.LockedFolders.insert(plat::FileNameKey(step)).second) continue;
    in.Close();
    auto lock =
        LockDirectoryUnlessStopped(run.HelpDir->Path() + step, plat::tDirectoryLock::Exclusive);
    if (!lock) throw tStoppedBeforePage();
    run.FolderLocks.push_back(std::move(lock));
    locked = true;
  }
  run.ClearedFolders.insert(folder);
  RemoveLeftoverTempFiles(*run.HelpDir, folder);
  return locked;
}

// A table that could not go where the page's author would want it: said by checks and
// strict runs, which look for what needs fixing.
void ReportPlacement(tPlacement placement, const std::string& path, const std::string& anchor,
                     tProblems& problems) {
  if (placement == tPlacement::NoBody) problems.Report(path + " has no <body line.");
  if (placement == tPlacement::NoAnchor) {
    problems.Report(path + " has no <a name=\"" + anchor + "\"> anchor.");
  }
}

// Replaces the page at `spot` with `page`, written in `form`.
void WritePage(tStampRun& run, const plat::tFileSpot& spot, const tPage& page, tTextForm form) {
  auto out = std::make_unique<tOutputFile_File>(spot);
  const std::span<const std::string_view> pieces = page.Pieces();
  if (IsUtf16(form)) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    const std::string bytes = EncodeUtf16(text, form);
    out->WriteBlock(bytes.data(), bytes.size());
    out->Commit();
    return;
  }
  // A page as read, with no copy made of it, has the room for the table before it.
  char* const read = run.Buffers.Read.data();
  const bool asRead = page.Text().data() == read + tStampRun::kTableRoom;
  page.Write(*out, asRead ? std::span<char>(read, tStampRun::kTableRoom) : std::span<char>());
  out->Commit();
}

}  // namespace

// A page's new file carries its temporary name from the start: a page is written in a
// moment, and giving an unnamed file its name would cost a system call per page. A run
// killed while it writes a page can leave that file, which the next run removes.
tStampRun::tStampRun(const std::string& helpDir, const stampoptionrec& options, tProblems& problems)
    : Options(options),
      Problems(problems),
      HelpDir(std::make_unique<plat::tDirectory>(helpDir, plat::tNewFiles::NamedFromStart)) {}

bool IsOutsideHelpDir(std::string_view pageFile) {
  // One segment, the common case, is outside only as ".." or, on Windows, after a drive.
  if (FindSeparator(pageFile) == std::string_view::npos) {
    return pageFile == ".." || plat::StartsWithDrive(pageFile);
  }
  std::vector<std::string_view> segments;
  return !SplitInsidePath(pageFile, segments);
}

namespace {

// True for a page that was opened; otherwise reports why not.
bool OpenedOrReported(plat::tOpenResult opened, const plat::tInputFile& in, const std::string& href,
                      const std::string& path, tProblems& problems) {
  switch (opened) {
    case plat::tOpenResult::Opened:
      return true;
    case plat::tOpenResult::Missing:
      problems.Report(path + " does not exist.");
      return false;
    case plat::tOpenResult::Outside:
      problems.Report(href + " is outside the help directory.");
      return false;
    case plat::tOpenResult::Unreadable:
      problems.Report(path + " cannot be read.");
      return false;
    case plat::tOpenResult::Unresolved:
      problems.Report(path + " cannot be located. " + plat::ErrorText(in.OpenError()));
      return false;
  }
  return false;
}

tStampOutcome StampOne(const std::string& helpDir, const std::string& href, const TopicLink& next,
                       const TopicLink& prev, const navtextrec& texts, tStampRun& run) {
  // The table's links are relative to the page's address as the toc writes it; the file
  // may be found under the name that address decodes to.
  const std::string linkFile(PageFileOf(href));
  std::string pageFile = linkFile;
  const std::string anchor(AnchorOf(href));
  if (IsOutsideHelpDir(pageFile)) {
    run.Problems.Report(href + " is outside the help directory.");
    return tStampOutcome::Skipped;
  }
  // The page is opened through the help directory itself: a symbolic link that leads out
  // of it is refused by the open, whenever it was put there.
  std::string path = helpDir + pageFile;
  plat::tInputFile in;
  plat::tFileSpot spot;
  plat::tOpenResult opened = in.OpenBeneath(*run.HelpDir, pageFile, spot);
  // Generators write "My%20Page.htm" for "My Page.htm": the name as written comes first,
  // then the name it stands for, confined like any other.
  std::string decoded;
  if (opened == plat::tOpenResult::Missing && PercentDecoded(pageFile, decoded)) {
    if (IsOutsideHelpDir(decoded)) {
      run.Problems.Report(href + " is outside the help directory.");
      return tStampOutcome::Skipped;
    }
    plat::tOpenResult second = in.OpenBeneath(*run.HelpDir, decoded, spot);
    if (second != plat::tOpenResult::Missing) {
      opened = second;
      pageFile = std::move(decoded);
      path = helpDir + pageFile;
    }
  }
  if (!OpenedOrReported(opened, in, href, path, run.Problems)) return tStampOutcome::Skipped;
  if (!run.Options.Check && LockAndClearFolder(run, helpDir, spot, in)) {
    // Read the page as another run that held the folder may have left it.
    if (!OpenedOrReported(in.OpenBeneath(*run.HelpDir, pageFile, spot), in, href, path,
                          run.Problems)) {
      return tStampOutcome::Skipped;
    }
  }
  std::string& buffer = run.Buffers.Read;
  const std::optional<std::string_view> read =
      ReadWholeFile(in, path, [&buffer](size_t have, size_t want) {
        // The buffer only grows, so that the next page finds room without a new allocation.
        const size_t needed = tStampRun::kTableRoom + have + want;
        if (buffer.size() < needed) buffer.resize(needed);
        return buffer.data() + tStampRun::kTableRoom;
      });
  if (!read) {
    // Saving now would replace the page with the table alone.
    run.Problems.Report(path + " cannot be read.");
    return tStampOutcome::Skipped;
  }
  in.Close();
  std::string_view bytes = *read;
  // A page in UTF-16 is worked on as UTF-8, and the neighbours' titles and links reach it
  // as the characters they are, whatever the code page of toc.htm.
  const tTextForm form = TextFormOf(bytes);
  if (form == tTextForm::NotText) {
    run.Problems.Report(path + " is not a text file.");
    return tStampOutcome::Skipped;
  }
  TopicLink nextIn = next, prevIn = prev;
  if (IsUtf16(form)) {
    DecodeUtf16(bytes, form, run.Buffers.Decoded);
    bytes = run.Buffers.Decoded;
    for (TopicLink* link : {&nextIn, &prevIn}) {
      link->Href = plat::TextAsUtf8(link->Href);
      link->Title = plat::TextAsUtf8(link->Title);
    }
  }
  const std::string_view text = SavedForm(bytes, run.Buffers.Saved);
  const bool asSaved = text.data() == bytes.data();

  tReachedPage* record = nullptr;
  bool first = false;
  if (run.Options.Check || run.Options.Restamp) {
    record = &Reach(run, PageKey(run, helpDir, spot.Path), pageFile, first);
    if (run.Options.Check) record->AddStamp(linkFile, anchor, nextIn, prevIn);
  }
  const std::string table = NavigationTable(linkFile, nextIn, prevIn, texts);
  if (run.Options.Check) {
    ReportPlacement(CheckPage(text, asSaved, anchor, table, *record, texts),
                    run.HelpDir->Path() + record->PageFile, anchor, run.Problems);
    // Pages stamped with another -lang differ in every table: the check names that
    // language once, so the user need not guess why every page would change.
    if (record->WouldChange && asSaved && run.StampedIn.empty()) {
      run.StampedIn = LanguageStampedIn(text, *record, run.Options.Language);
    }
    return tStampOutcome::Stamped;
  }
  tPage page(text);
  if (run.Options.Restamp && first) page.RemoveTables();
  const tPlacement placement = page.InsertTable(anchor, table);
  if (run.Options.ReportFallback) ReportPlacement(placement, path, anchor, run.Problems);
  // A page that comes out byte for byte as it is keeps its file, and so its time.
  if (run.Options.Restamp && asSaved && page.IsUnchanged()) return tStampOutcome::Current;
  WritePage(run, spot, page, form);
  return tStampOutcome::Stamped;
}

}  // namespace

tStampOutcome StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
                        const TopicLink& prev, const navtextrec& texts, tStampRun& run) {
  // A page the memory cannot hold, with its table or in saved form, is never written in
  // part: the new file, if started, goes, and the page keeps its bytes.
  return TooLargeIfOutOfMemory(helpDir + std::string(PageFileOf(href)),
                               [&] { return StampOne(helpDir, href, next, prev, texts, run); });
}
