// Opening a topic page: found beneath the help directory as its entry names it, its folder
// locked first in a run that writes, and read whole, in saved form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FolderLocks.h"
#include "Platform.h"
#include "Problems.h"
#include "TextForm.h"

// A page opened and read. Its text lives in the reader, until the reader opens the next page.
struct tOpenedPage {
  // The file as the entry's link names it: the table's links are written from its folder.
  std::string LinkFile;
  // The file as found: the link's name, or the name that name decodes to.
  std::string PageFile;
  std::string Anchor;
  std::string Path;  // the help directory and PageFile, as messages name the page
  plat::tFileSpot Spot;
  tTextForm Form = tTextForm::Bytes;
  // The page in saved form; a page in UTF-16 as UTF-8.
  std::string_view Text;
  bool AsSaved = false;  // Text is the file's bytes as they are
  // Free memory that ends where Text begins, for tPage::Write; empty when Text is a copy.
  std::span<char> Room;
};

class tPageReader {
 public:
  // Pages are found beneath `helpDir`, and read when they have at most `maxBytes`; what goes
  // wrong is reported to `problems`.
  tPageReader(const plat::tDirectory& helpDir, uint64_t maxBytes, tProblems& problems)
      : helpDir_(helpDir), maxBytes_(maxBytes), problems_(problems) {}

  // Opens and reads the page that the entry `href` names. With `folders` (a run that
  // writes), the page's folder is locked and cleared first. Nothing when the page is
  // outside the help directory, missing, unreadable or no text: reported, and left alone.
  std::optional<tOpenedPage> Open(const std::string& href, tFolderLocks* folders);

 private:
  bool Find(const std::string& href, tOpenedPage& page, plat::tInputFile& in);
  bool OpenedOrReported(plat::tOpenResult opened, const plat::tInputFile& in,
                        const std::string& href, const std::string& path);
  bool ReadText(plat::tInputFile& in, tOpenedPage& page);
  // Where a page's bytes begin in read_: at the first 4 KiB boundary with the table's room
  // before it. Some processors copy a file into memory that begins a few bytes past such a
  // boundary several times slower, and where the buffer lands is up to the allocator.
  size_t TextStart() const;

  const plat::tDirectory& helpDir_;
  const uint64_t maxBytes_;
  tProblems& problems_;
  // Kept from page to page, so that a page costs no new memory: the file's bytes (read
  // behind room for the table), the same in saved form when they differ, and the text of
  // a page in UTF-16 as UTF-8.
  static constexpr size_t kTableRoom = 4096;
  static constexpr size_t kBoundary = 4096;
  std::string read_, saved_, decoded_;
};

// True for a page path that is absolute or climbs out of the help directory through ".."
// segments. "/" and "\" both separate segments, on every platform.
bool IsOutsideHelpDir(std::string_view pageFile);
