// Recognising the navigation tables that navstamp wrote into a page earlier, so that a run
// can take them out before it stamps the page again. A table is recognised only by the
// exact lines navstamp writes, as one block of consecutive lines: the table, row and cell
// lines, and cell lines that link to 574.png (previous topic) and 573.png (next topic),
// optionally behind "../" segments, with the alt text of one of the eight languages and any
// link and title. A block that differs in any byte is not a table of navstamp's.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TxtFile.h"

class tTableScanner {
 public:
  // The most lines a navigation table has.
  static constexpr size_t kMaxLines = 9;

  tTableScanner();

  // The number of lines (4 to 9) of the navigation table that `lines` begin with; 0 when
  // they do not begin with one. Lines after the table do not matter.
  size_t TableLength(std::span<const std::string_view> lines) const;
  // The first table that RemoveTables took out: the number of its first line, its lines.
  struct removed {
    int32_t LineNo = 0;
    std::vector<std::string> Lines;
  };
  // Removes every navigation table from `page`, top down, and returns how many there were.
  // A table that is whole once another one inside it has gone is removed as well.
  int RemoveTables(tTxtFile& page, removed* first = nullptr) const;

 private:
  // The languages, one bit each, in which `line` is a cell line that shows `image` with
  // one of `prefixes` (followed by ": ") as its alt text.
  unsigned CellLanguages(std::string_view line, std::string_view image,
                         const std::vector<std::string>& prefixes) const;

  std::vector<std::string> nextPrefixes_;  // per language, in UTF-8
  std::vector<std::string> prevPrefixes_;
};
