/*
 * Rewrites the lines of an HTML page in up to nine passes, chosen by the bits of a pass set and
 * run in rising order. The passes share only the page and its cursor: each starts at the top, and
 * its steps must leave the cursor where the next search should go on, since FindNext begins behind
 * the current line. Passes 1, 4 and 5 put glued tags on lines of their own, because later passes
 * compare line starts and whole lines. Pass 8 leaves marker lines in the page that pass 9 takes
 * out.
 */
#include "BookshelfReference.h"

#include <cstdint>
#include <string>

#include "StrUtil.h"

namespace {

const char kBodySpacer[] = "<p class=\"bodytext\">&nbsp;</p>";
const char kShelfSpacer[] = "<p class=\"bookshelfbody\">&nbsp;</p>";
const char kSubheadingSpacer[] = "<p class=\"bookshelfsubheading\">&nbsp;</p>";
const char kShelfParagraph[] = "<p class=\"bookshelfbody\"";
const char kDivClose[] = "</div>";
const char kBeforeMarker[] = "***b4***";
const char kAfterMarker[] = "***after***";
const char kAfterLastMarker[] = "***after last***";

bool TrimmedIs(const tTxtFile& page, std::string_view text) {
  return Trim(page.LineRef()) == text;
}

// Moves the block right behind the marked paragraph to a place behind its siblings, then returns
// to the before marker so that the caller meets the same paragraph again. With blocks A, B, C
// ahead of a cell end, the moves give B C A, then C B A, as each block lands directly behind the
// after marker. The caller must have set the mark and found a line that is just a div end, which
// is what stops the copying loop.
void MoveBlockBehindSiblings(tTxtFile& page) {
  page.GoToMark();
  page.SkipBack(1);
  if (page.LineRef() != kBeforeMarker) page.InsertLine(kBeforeMarker);
  page.SkipForward(1);

  tTxtFile block;
  block.GoTop();
  page.NextLine();
  std::string text;
  do {
    text = page.GetLine();
    block.InsertLine(text);
    page.DeleteLine();
  } while (Trim(text) != kDivClose);
  page.PrevLine();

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
  InsertDocument(page, block);
  block.GoTop();
  block.DeleteToEnd();
  page.FindPrev(kBeforeMarker);
}

void SplitGluedTables(tTxtFile& page) {
  page.GoTop();
  while (page.FindNext("><table")) {
    std::string t = page.GetLine();
    // The + 1 leaves the ">" on the first line: in "abc><table" the match is at 3, so p is 4.
    const size_t p = t.find("><table") + 1;
    page.SetLine(std::string_view(t).substr(0, p));
    page.InsertLine(t.substr(p));
    // Going back lets the search cover the tail as well, which may hold another glued table.
    page.BackTwo();
  }
  page.GoTop();
}

// False when no body line was found.
bool RemoveSpacersBetweenTables(tTxtFile& page) {
  page.GoTop();
  page.NextLine();
  if (!page.FindNext("<body")) {
    return false;
  }
  // Table ends are found in any case, but the spacer must match exactly. A branch that deletes
  // nothing steps back as many lines as it looked ahead.
  while (FindNextNoCase(page, "</table")) {
    page.NextLine();
    if (page.LineRef() == kBodySpacer) {
      page.NextLine();
      if (page.LineRef().starts_with("</div")) {
        page.NextLine();
        if (page.LineRef().starts_with("<table ")) {
          page.SkipBack(2);
          page.DeleteLines(1);
          page.SkipBack(1);
        } else {
          page.SkipBack(3);
        }
      } else if (page.LineRef().starts_with("<table ")) {
        page.SkipBack(1);
        page.DeleteLines(1);
        page.SkipBack(1);
      } else {
        page.SkipBack(2);
      }
    } else {
      page.PrevLine();
    }
    page.NextLine();
  }
  return true;
}

void ZeroCellPadding(tTxtFile& page) {
  page.GoTop();
  while (page.NextLine()) {
    const std::string t = page.GetLine();
    std::string rebuilt;
    size_t from = 0;
    // The fragment is 16 characters long, so a hit leaves `from` at 16 or more, and 0 means that
    // the line needs no rewriting.
    for (size_t at; (at = t.find(" cellpadding=\"2\"", from)) != std::string::npos; from = at + 16)
      rebuilt += t.substr(from, at - from) + " cellpadding=\"0\"";
    if (from != 0) page.SetLine(rebuilt + t.substr(from));
  }
}

void SplitLeadingDivClose(tTxtFile& page, std::string_view fragment) {
  page.GoTop();
  while (page.FindNext(fragment)) {
    const std::string line = page.GetLine();
    if (!line.starts_with(fragment)) continue;
    // 6 is the length of the div end that both fragments begin with.
    page.SetLine(line.substr(6));
    page.PrevLine();
    page.InsertLine(kDivClose);
  }
}

void RemoveBlankBeforeTableEnd(tTxtFile& page) {
  page.GoTop();
  while (page.FindNext("</table>")) {
    if (!TrimmedIs(page, "</table>")) continue;
    page.PrevLine();
    if (TrimmedIs(page, "")) {
      // Only one blank line goes for each table end, as the cursor is then on the table end again
      // and the search moves on.
      page.DeleteLine();
    } else {
      page.NextLine();
    }
  }
}

void RemoveSpacersBeforeDivEnd(tTxtFile& page) {
  page.GoTop();
  while (page.FindNext(kDivClose)) {
    if (!TrimmedIs(page, kDivClose)) continue;
    page.PrevLine();
    if (TrimmedIs(page, kShelfSpacer) || TrimmedIs(page, kSubheadingSpacer)) {
      page.DeleteLine();
      // One line further back, the search finds the same div end again, so a whole run of spacers
      // goes.
      page.PrevLine();
    } else {
      page.NextLine();
    }
  }
}

void MoveIdBlocksBehindSiblings(tTxtFile& page) {
  // Every move leads back to the same paragraph, so the line count caps the moves for one
  // paragraph and keeps the walk from circling there.
  const int32_t moveLimit = page.Count();
  const strrec* movingFor = nullptr;
  int32_t moves = 0;

  page.GoTop();
  while (page.FindNext(kShelfParagraph)) {
    if (!page.LineRef().starts_with(kShelfParagraph)) continue;
    // Paragraphs can have equal text, so the record's address tells them apart.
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
      // The line behind the div end may itself be a shelf paragraph; stepping back lets the search
      // test it.
      page.PrevLine();
    }
  }
}

void RemoveMarkerLines(tTxtFile& page) {
  for (const char* marker : {kBeforeMarker, kAfterMarker, kAfterLastMarker}) {
    page.GoTop();
    while (page.FindNext(marker)) {
      page.DeleteLineBack();
    }
  }
}

}  // namespace

tRewriteOutcome ReferenceRewrite(tTxtFile& page, tPassSet passes) {
  tRewriteOutcome outcome;
  const auto has = [passes](int pass) { return (passes & OnlyPass(pass)) != 0; };
  if (has(1)) SplitGluedTables(page);
  // Only pass 2 looks for the body line, and the passes after it run even when that line is
  // missing.
  if (has(2)) outcome.BodyMissing = !RemoveSpacersBetweenTables(page);
  if (has(3)) ZeroCellPadding(page);
  if (has(4)) SplitLeadingDivClose(page, "</div><div");
  if (has(5)) SplitLeadingDivClose(page, "</div></td>");
  if (has(6)) RemoveBlankBeforeTableEnd(page);
  if (has(7)) RemoveSpacersBeforeDivEnd(page);
  if (has(8)) MoveIdBlocksBehindSiblings(page);
  if (has(9)) RemoveMarkerLines(page);
  return outcome;
}

bool FindNextNoCase(tTxtFile& doc, std::string_view fragment) {
  const std::string lowered = LowerAscii(fragment);
  while (doc.NextLine()) {
    if (ContainsNoCase(lowered, doc.LineRef())) return true;
  }
  return false;
}

void InsertDocument(tTxtFile& doc, tTxtFile& other) {
  other.GoTop();
  while (other.NextLine()) doc.InsertLine(other.LineRef());
}
