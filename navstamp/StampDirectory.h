// The whole work of a confirmed run: the button images, the table of contents, and the walk
// over its topics that stamps each page with links to the previous and next topic.
#pragma once

#include <string>

#include "Context.h"
#include "NavTable.h"
#include "StampRun.h"

// What a run did: pages stamped (in a check: pages that would change), pages a -restamp run
// found current and left as they were, entries skipped (pages missing, unreadable or outside
// the help directory, and entries with an anchor that are passed over), and the problems it
// reported.
struct tStampTally {
  int Stamped = 0;
  int Current = 0;
  int Skipped = 0;
  int Problems = 0;
};

tStampTally StampDirectory(const tContext& ctx, std::string helpDir, const tNavText& texts,
                           const tStampOptions& options = {});
