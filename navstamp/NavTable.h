// The navigation table that navstamp puts into every topic page: written here, and
// recognised here again in the forms that this and earlier versions wrote, so that a run
// can take out the tables of earlier runs. Nothing else spells out its lines.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "Languages.h"
#include "TocReader.h"

// The alternative-text prefixes of the two buttons, in UTF-8.
struct tNavText {
  std::string NextTopicText;
  std::string PrevTopicText;
};

// The texts of the language table's row `row`.
tNavText TextsOf(const tLanguage& row);

// The most lines a navigation table has.
constexpr size_t kMaxTableLines = 9;

// The table for the page `pageFile` (relative to the help directory), each line followed
// by CR LF. A neighbour with a link or a title gets a cell: the button image linked to it, both
// written as seen from the page's folder.
std::string NavigationTable(std::string_view pageFile, const TopicLink& next, const TopicLink& prev,
                            const tNavText& texts);

// The number of lines (4 to 9) of the navigation table that `lines` (without line ends)
// begin with; 0 when they do not begin with one. A table is recognised only by the exact
// lines navstamp writes: cell lines that link to 574.png (previous topic) and 573.png (next
// topic), optionally behind "../" segments, with the alt text of one of the eight
// languages, both cells in one, and any link and title. Lines after the table do not matter.
size_t TableLength(std::span<const std::string_view> lines);

// The offset of the first line of `text` (lines followed by CR LF) at or after the line
// start `from` that is a table's first line; npos when there is none.
size_t FindTableLine(std::string_view text, size_t from = 0);
