#include "PageReader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "FileLines.h"
#include "PageLinks.h"
#include "WholeFile.h"

bool IsOutsideHelpDir(std::string_view pageFile) {
  // One segment, the common case, is outside only as ".." or, on Windows, after a drive.
  if (FindSeparator(pageFile) == std::string_view::npos) {
    return pageFile == ".." || plat::StartsWithDrive(pageFile);
  }
  std::vector<std::string_view> segments;
  return !SplitInsidePath(pageFile, segments);
}

std::optional<tOpenedPage> tPageReader::Open(const std::string& href, tFolderLocks* folders) {
  tOpenedPage page;
  page.LinkFile = PageFileOf(href);
  page.Anchor = AnchorOf(href);
  plat::tInputFile in;
  if (!Find(href, page, in)) return std::nullopt;
  if (folders && folders->LockBeforeFirstPage(page.Spot, in)) {
    // Read the page as another run that held the folder may have left it.
    if (!OpenedOrReported(in.OpenBeneath(helpDir_, page.PageFile, page.Spot), in, href,
                          page.Path)) {
      return std::nullopt;
    }
  }
  if (!ReadText(in, page)) return std::nullopt;
  return page;
}

// Opens the page through the help directory itself: a symbolic link that leads out of it is
// refused by the open, whenever it was put there.
bool tPageReader::Find(const std::string& href, tOpenedPage& page, plat::tInputFile& in) {
  page.PageFile = page.LinkFile;
  if (IsOutsideHelpDir(page.PageFile)) {
    problems_.Report(href + " is outside the help directory.");
    return false;
  }
  page.Path = helpDir_.Path() + page.PageFile;
  plat::tOpenResult opened = in.OpenBeneath(helpDir_, page.PageFile, page.Spot);
  // Generators write "My%20Page.htm" for "My Page.htm": the name as written comes first,
  // then the name it stands for, confined like any other.
  std::string decoded;
  if (opened == plat::tOpenResult::NoFile && PercentDecoded(page.PageFile, decoded)) {
    if (IsOutsideHelpDir(decoded)) {
      problems_.Report(href + " is outside the help directory.");
      return false;
    }
    const plat::tOpenResult second = in.OpenBeneath(helpDir_, decoded, page.Spot);
    if (second != plat::tOpenResult::NoFile) {
      opened = second;
      page.PageFile = std::move(decoded);
      page.Path = helpDir_.Path() + page.PageFile;
    }
  }
  return OpenedOrReported(opened, in, href, page.Path);
}

// True for a page that was opened; otherwise reports why not.
bool tPageReader::OpenedOrReported(plat::tOpenResult opened, const plat::tInputFile& in,
                                   const std::string& href, const std::string& path) {
  switch (opened) {
    case plat::tOpenResult::Opened:
      return true;
    case plat::tOpenResult::NoFile:
      problems_.Report(path + " does not exist.");
      return false;
    case plat::tOpenResult::Outside:
      problems_.Report(href + " is outside the help directory.");
      return false;
    case plat::tOpenResult::Unreadable:
      problems_.Report(path + " cannot be read.");
      return false;
    case plat::tOpenResult::Unresolved:
      problems_.Report(path + " cannot be located. " + plat::ErrorText(in.OpenError()));
      return false;
  }
  return false;
}

bool tPageReader::ReadText(plat::tInputFile& in, tOpenedPage& page) {
  const std::optional<std::string_view> read =
      ReadWholeFile(in, page.Path, maxBytes_, [this](size_t have, size_t want) {
        // The buffer only grows, so that the next page finds room without a new allocation.
        const size_t needed = kTableRoom + kBoundary + have + want;
        if (read_.size() < needed) {
          const size_t before = TextStart();
          read_.resize(needed);
          // The new block's boundary may lie elsewhere: the bytes read so far follow it.
          if (TextStart() != before) {
            std::memmove(read_.data() + TextStart(), read_.data() + before, have);
          }
        }
        return read_.data() + TextStart();
      });
  if (!read) {
    // Saving now would replace the page with the table alone.
    problems_.Report(page.Path + " cannot be read.");
    return false;
  }
  in.Close();
  // Most pages are plain text in saved form already, which one pass over their bytes tells.
  const bool plain = IsSavedPlainText(*read);
  page.Form = plain ? tTextForm::Bytes : TextFormOf(*read);
  if (page.Form == tTextForm::NotText) {
    problems_.Report(page.Path + " is not a text file.");
    return false;
  }
  std::string_view bytes = *read;
  if (IsUtf16(page.Form)) {
    DecodeUtf16(bytes, page.Form, decoded_);
    bytes = decoded_;
  }
  page.Text = plain ? bytes : SavedForm(bytes, saved_);
  page.AsSaved = page.Text.data() == bytes.data();
  if (page.Text.data() == read->data()) {
    page.Room = std::span<char>(read_.data() + TextStart() - kTableRoom, kTableRoom);
  }
  return true;
}

size_t tPageReader::TextStart() const {
  const uintptr_t room = reinterpret_cast<uintptr_t>(read_.data()) + kTableRoom;
  return kTableRoom + (kBoundary - room % kBoundary) % kBoundary;
}
