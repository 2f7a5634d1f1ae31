// The nine passes of the bookshelf rewrite, each a rule on whole lines, run in one walk
// over the page where a rule needs no look ahead.
#include "Bookshelf.h"

#include <string>

#include "StrUtil.h"

namespace {

const char kGluedTable[] = "><table";
const char kBodySpacer[] = "<p class=\"bodytext\">&nbsp;</p>";
const char kPadding2[] = " cellpadding=\"2\"";
const char kPadding0[] = " cellpadding=\"0\"";
const char kDivBeforeDiv[] = "</div><div";
const char kDivBeforeCellEnd[] = "</div></td>";
const char kTableEnd[] = "</table>";
const char kShelfSpacer[] = "<p class=\"bookshelfbody\">&nbsp;</p>";
const char kSubheadingSpacer[] = "<p class=\"bookshelfsubheading\">&nbsp;</p>";
const char kShelfParagraph[] = "<p class=\"bookshelfbody\"";
const char kDivClose[] = "</div>";
const char kBeforeMarker[] = "***b4***";
const char kAfterMarker[] = "***after***";
const char kAfterLastMarker[] = "***after last***";

bool TrimmedIs(const tTxtFile& page, std::string_view text) {
  return TrimView(page.LineRef()) == text;
}

// Each rule below works on the current line and its neighbours and leaves the cursor on the
// same line (or on the first of the lines it made of it): RunLinePasses runs those of the
// chosen passes at every line of one walk.

// Pass 1: the line is broken before each glued "<table"; the cursor stays on its first part.
void SplitGluedTablesHere(tTxtFile& page) {
  int32_t parts = 0;
  for (; Contains(kGluedTable, page.LineRef()); ++parts)
    page.SplitLine(page.LineRef().find(kGluedTable) + 1);  // after the glued ">"
  for (; parts > 0; --parts) page.PrevLine();
}

// Pass 1 for the next `lines` lines, for a rule that looks ahead before the walk gets there.
void SplitGluedTablesAhead(tTxtFile& page, int32_t lines) {
  int32_t made = 0;
  for (; made < lines && page.NextLine(); ++made) SplitGluedTablesHere(page);
  for (; made > 0; --made) page.PrevLine();
}

// Pass 2 at a table's end T: the spacer paragraph right after T goes when a table follows
// it, directly or after a "</div" line.
void DropSpacerAfterTableEnd(tTxtFile& page) {
  if (!page.NextLine()) return;
  if (page.LineRef() == kBodySpacer && page.NextLine()) {
    bool tableFollows = page.LineRef().starts_with("<table ");
    if (page.LineRef().starts_with("</div") && page.NextLine()) {
      tableFollows = page.LineRef().starts_with("<table ");
      page.PrevLine();
    }
    page.PrevLine();
    if (tableFollows) {
      page.DeleteLineBack();
      return;
    }
  }
  page.PrevLine();
}

// Passes 4 and 5: a line that begins with `fragment` becomes "</div>" and the rest of it;
// the cursor is on "</div>". True when the line was split.
bool SplitLeadingDivCloseHere(tTxtFile& page, std::string_view fragment) {
  if (!page.LineRef().starts_with(fragment)) return false;
  page.SplitLine(sizeof kDivClose - 1);
  page.PrevLine();
  return true;
}

// Pass 6 at a "</table>" line: one blank line directly before it goes. At line 1 the head
// record counts as the blank line, and nothing is deleted.
void DropBlankBeforeTableEnd(tTxtFile& page) {
  if (!TrimmedIs(page, kTableEnd)) return;
  page.PrevLine();
  if (TrimmedIs(page, "")) {
    page.DeleteLine();
  } else {
    page.NextLine();
  }
}

// Pass 7 at a "</div>" line: every spacer paragraph directly before it goes.
void DropSpacersBeforeDivEnd(tTxtFile& page) {
  if (!TrimmedIs(page, kDivClose)) return;
  for (;;) {
    page.PrevLine();
    if (!TrimmedIs(page, kShelfSpacer) && !TrimmedIs(page, kSubheadingSpacer)) break;
    page.DeleteLine();
  }
  page.NextLine();
}

// Passes 6 and 7 of `passes` at one line, which can be the end of a table or of a block,
// not both.
void DropLinesBeforeEnds(tTxtFile& page, tPassSet passes) {
  const std::string_view line = TrimView(page.LineRef());
  if (line == kTableEnd && (passes & OnlyPass(6)))
    DropBlankBeforeTableEnd(page);
  else if (line == kDivClose && (passes & OnlyPass(7)))
    DropSpacersBeforeDivEnd(page);
}

// Takes the block from the line after the marked paragraph P through its "</div>" line out
// of the page, puts it behind the blocks that follow, and returns the cursor to the marker
// line before P so that P is examined again. The block's lines are moved, not copied.
void MoveBlockBehindSiblings(tTxtFile& page) {
  page.GoToMark();
  page.SkipBack(1);
  if (page.LineRef() != kBeforeMarker) page.InsertLine(kBeforeMarker);
  page.SkipForward(1);

  page.NextLine();
  int32_t lines = 1;
  for (const strrec* rec = page.Current(); TrimView(rec->Text()) != kDivClose; rec = rec->Next())
    ++lines;
  const tLineRun block = page.CutLines(lines);

  while (page.FindNext(kDivClose)) {
    page.NextLine();
    if (!page.LineRef().starts_with("<div ")) break;
  }
  if (page.LineRef() == "</td>") {
    page.PrevLine();
    page.InsertLine(kAfterMarker);
    page.InsertLine(kAfterLastMarker);
    page.PrevLine();
  }
  page.PasteLines(block);
  page.FindPrev(kBeforeMarker);
}

// The three marker texts all begin with "***", which few lines hold.
bool HoldsMarker(std::string_view line) {
  return Contains("***", line) && (Contains(kBeforeMarker, line) || Contains(kAfterMarker, line) ||
                                   Contains(kAfterLastMarker, line));
}

// Pass 9 for the next `lines` lines after the cursor, or for all of them when `lines` is
// negative; the cursor ends on the last line looked at, or on the line before it when that
// one went.
void DropMarkerLines(tTxtFile& page, int32_t lines) {
  for (int32_t looked = 0; looked != lines && page.NextLine(); ++looked) {
    if (HoldsMarker(page.LineRef())) {
      page.DeleteLineBack();
    }
  }
}

// Pass 8, and with `dropMarkers` pass 9 in the same walk. Pass 8 looks back no further than
// the line before the paragraph it works on, and every later paragraph lies ahead of the
// walk; so once the walk stands on a line that is no bookshelf paragraph, the lines before
// that line are final. Pass 9 drops their marker lines right there, while they are still in
// the cache, and does the rest at the end.
void MoveIdBlocks(tTxtFile& page, bool dropMarkers) {
  // On a malformed page (a "<div id" block that is never closed) the same paragraph could
  // collect its moved blocks again without end. On a page whose blocks and cells are closed
  // by lines of their own, every move takes a different block of two or more lines, so no
  // paragraph needs as many moves as the page has lines: past that, stop moving for it.
  const int32_t moveLimit = page.Count();
  const strrec* movingFor = nullptr;
  int32_t moves = 0;
  int32_t unfiltered = 1;  // the first line that pass 9 has not looked at

  page.GoTop();
  while (page.NextLine()) {
    if (!page.LineRef().starts_with(kShelfParagraph)) {
      if (dropMarkers) {
        const int32_t behind = page.LineNo() - unfiltered;
        page.SkipBack(behind + 1);
        DropMarkerLines(page, behind);
        page.NextLine();
        unfiltered = page.LineNo();
      }
      continue;
    }
    const strrec* paragraph = page.Current();
    page.SetMark();
    if (!page.NextLine()) continue;
    if (!page.LineRef().starts_with("<div id")) {
      page.PrevLine();
      continue;
    }
    if (!page.FindNext(kDivClose)) continue;
    if (!TrimmedIs(page, kDivClose)) continue;
    page.NextLine();

    if (paragraph != movingFor) {
      movingFor = paragraph;
      moves = 0;
    }
    if (page.LineRef().starts_with("<div") && moves < moveLimit) {
      ++moves;
      MoveBlockBehindSiblings(page);
    } else if (page.LineRef() == kAfterMarker) {
      page.DeleteLines(1);
      if (page.FindNext(kAfterLastMarker)) page.DeleteLines(1);
    } else {
      page.PrevLine();
    }
  }
  if (dropMarkers) {
    page.SkipBack(page.LineNo() - unfiltered + 1);
    DropMarkerLines(page, -1);
  }
}

// Passes 1 to 7 of `passes` in one walk. Each line goes through the rules in the order of
// the passes. Pass 2 looks at most three lines ahead, and only at lines that pass 1 has
// made; passes 3 to 5 change a line only after pass 2 is done with it, and passes 6 and 7
// delete only lines behind the walk. Pass 3 changes no byte that any other rule looks at.
tRewriteOutcome RunLinePasses(tTxtFile& page, tPassSet passes) {
  const auto has = [passes](int pass) { return (passes & OnlyPass(pass)) != 0; };
  bool bodyFound = false;
  bool afterTableEnd = false;
  page.GoTop();
  while (page.NextLine()) {
    if (has(1)) SplitGluedTablesHere(page);
    if (has(2)) {
      if (!bodyFound) {
        // The lines before this one are all still there, so LineNo counts as in pass 2.
        bodyFound = page.LineNo() >= 2 && Contains("<body", page.LineRef());
      } else if (afterTableEnd) {
        afterTableEnd = false;
      } else if (ContainsNoCase("</table", page.LineRef())) {
        if (has(1)) SplitGluedTablesAhead(page, 3);
        DropSpacerAfterTableEnd(page);
        afterTableEnd = true;
      }
    }
    if (has(3)) page.ReplaceInLine(kPadding2, kPadding0);
    if ((has(4) && SplitLeadingDivCloseHere(page, kDivBeforeDiv)) ||
        (has(5) && SplitLeadingDivCloseHere(page, kDivBeforeCellEnd))) {
      DropLinesBeforeEnds(page, passes);
      page.NextLine();
    }
    DropLinesBeforeEnds(page, passes);
  }
  tRewriteOutcome outcome;
  outcome.BodyMissing = has(2) && !bodyFound;
  return outcome;
}

}  // namespace

tRewriteOutcome RewriteBookshelfPage(tTxtFile& page, tPassSet passes) {
  tRewriteOutcome outcome;
  if (passes & PassesFromTo(1, 7)) outcome = RunLinePasses(page, passes);
  if (passes & OnlyPass(8)) {
    MoveIdBlocks(page, (passes & OnlyPass(9)) != 0);
  } else if (passes & OnlyPass(9)) {
    page.GoTop();
    DropMarkerLines(page, -1);
  }
  return outcome;
}
