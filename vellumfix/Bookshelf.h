// The layout rewrite of a documentation set's bookshelf page: nine passes of whole-line text
// rules over the loaded page. Nothing is parsed as HTML; lines that no rule matches keep
// their bytes.
#pragma once

#include <string_view>

#include "TxtFile.h"

// Runs the nine passes below on `page`, in order: passes 1 to 7 in one walk
// (RunLinePasses), then 8 and 9 in another. The cursor ends anywhere.
void RewriteBookshelfPage(tTxtFile& page);

// Passes 1 to 7 in one walk over the page, which comes out as after running them one after
// the other; "didn't find body" is reported (and counted) at the end of the walk.
void RunLinePasses(tTxtFile& page);

// 1: "<table" glued to a preceding tag starts a line of its own.
void SplitGluedTables(tTxtFile& page);
// 2: drops a "bodytext" spacer paragraph between a table's end and the next table (with a
// "</div" line allowed between). Prints "didn't find body" when no line from line 2 on
// holds "<body", and then changes nothing.
void RemoveSpacersBetweenTables(tTxtFile& page);
// 3: cellpadding="2" becomes cellpadding="0".
void ZeroCellPadding(tTxtFile& page);
// 4 and 5: a line that begins with `fragment` ("</div><div" or "</div></td>") becomes the
// line "</div>" followed by the rest of it.
void SplitLeadingDivClose(tTxtFile& page, std::string_view fragment);
// 6: one blank line directly before a "</table>" line goes.
void RemoveBlankBeforeTableEnd(tTxtFile& page);
// 7: every bookshelf spacer paragraph directly before a "</div>" line goes.
void RemoveSpacersBeforeDivEnd(tTxtFile& page);
// 8: "<div id" blocks right after a bookshelf paragraph move behind the sibling blocks that
// follow them, leaving marker lines that pass 9 removes.
void MoveIdBlocksBehindSiblings(tTxtFile& page);
// 9: every line holding one of the marker texts goes.
void RemoveMarkerLines(tTxtFile& page);
// Passes 8 and 9 in one walk, with the page coming out as after running them one after the
// other.
void MoveIdBlocksAndRemoveMarkerLines(tTxtFile& page);
