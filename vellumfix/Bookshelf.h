// The layout rewrite of a documentation set's bookshelf page: nine passes of whole-line text
// rules over the loaded page. Nothing is parsed as HTML; lines that no rule matches keep
// their bytes.
#pragma once

#include "TxtFile.h"

// A set of the nine passes: bit n - 1 stands for pass n.
using tPassSet = unsigned;
constexpr tPassSet OnlyPass(int pass) {
  return 1u << (pass - 1);
}
constexpr tPassSet PassesFromTo(int first, int last) {
  return (1u << last) - (1u << (first - 1));
}
constexpr tPassSet kAllPasses = PassesFromTo(1, 9);

// What a rewrite found that its caller reports.
struct tRewriteOutcome {
  bool BodyMissing = false;  // pass 2 found no line from line 2 on that holds "<body"
};

// Runs the passes of `passes` on `page`, in the order of their numbers, and the page comes
// out as after running each of them in a walk of its own; in fact passes 1 to 7 share one
// walk and 8 and 9 another. The cursor ends anywhere. A program runs all nine; a chosen set
// serves the tests and the benchmark.
//
//  1: "<table" glued to a preceding tag starts a line of its own.
//  2: drops a "bodytext" spacer paragraph between a table's end and the next table (with a
//     "</div" line allowed between). Changes nothing when no line from line 2 on holds
//     "<body" (BodyMissing).
//  3: cellpadding="2" becomes cellpadding="0".
//  4 and 5: a line that begins with "</div><div" (4) or "</div></td>" (5) becomes the line
//     "</div>" followed by the rest of it.
//  6: one blank line directly before a "</table>" line goes.
//  7: every bookshelf spacer paragraph directly before a "</div>" line goes.
//  8: "<div id" blocks right after a bookshelf paragraph move behind the sibling blocks
//     that follow them, leaving marker lines that pass 9 removes.
//  9: every line holding one of the marker texts goes.
tRewriteOutcome RewriteBookshelfPage(tTxtFile& page, tPassSet passes = kAllPasses);
