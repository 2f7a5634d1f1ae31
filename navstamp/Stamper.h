// Stamping one opened topic page: the tables of earlier runs out when asked, the new table
// in its place, and the page written, unless it would come out as it is.
#pragma once

#include <string_view>

#include "PageReader.h"
#include "Problems.h"

// What became of one page.
enum class tStampOutcome {
  Stamped,  // written with its table (in a check: looked at)
  Current,  // a -restamp run found it stamped so already and left it as it was
  Skipped,  // missing, unreadable or outside the help directory: reported and left alone
};

// What a stamp does besides putting the table in.
struct tStampMode {
  bool RemoveTables = false;     // the tables navstamp wrote earlier go first
  bool KeepCurrent = false;      // a page that would come out as it is, is not written
  bool ReportPlacement = false;  // a table that could not go where the author wants it
};

// Puts `table` into `page` and replaces the page's file with the result, in the page's own
// text form: Stamped, or Current for a page kept as it is.
tStampOutcome StampOpenedPage(const tOpenedPage& page, std::string_view table,
                              const tStampMode& mode, tProblems& problems);
