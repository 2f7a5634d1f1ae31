#include "TableScanner.h"

#include <algorithm>

#include "Languages.h"
#include "Utf8.h"

namespace {

const std::string_view kTableStart = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">";
const std::string_view kRowStart = "<tr valign=\"top\">";
const std::string_view kCellStart = "<td width=\"0\">";
const std::string_view kGap = "<td width=\"5px\"></td>";
const std::string_view kRowEnd = "</tr>";
const std::string_view kTableEnd = "</table>";

// A cell line: kCellHead, link, kCellLink, "../" segments, image, kCellAlt, alt-text
// prefix, ": ", title, kCellTail.
const std::string_view kCellHead = "<p class=\"bodytext\"><a href=\"";
const std::string_view kCellLink = "\" target=\"_self\"><img src=\"";
const std::string_view kCellAlt = "\" alt=\"";
const std::string_view kCellTail =
    "\" height=\"16px\" width=\"16px\" vspace=\"0\" hspace=\"0\" align=\"bottom\" "
    "border=\"0\"></a></p></td>";

// Takes `prefix` off the front of `text`; false when `text` does not begin with it.
bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

tTableScanner::tTableScanner() {
  for (const languagerec& row : AllLanguages()) {
    nextPrefixes_.push_back(Utf16ToUtf8(row.NextTopicText) + ": ");
    prevPrefixes_.push_back(Utf16ToUtf8(row.PrevTopicText) + ": ");
  }
}

unsigned tTableScanner::CellLanguages(std::string_view line, std::string_view image,
                                      const std::vector<std::string>& prefixes) const {
  if (line.size() < kCellHead.size() + kCellTail.size() || !line.starts_with(kCellHead) ||
      !line.ends_with(kCellTail)) {
    return 0;
  }
  const std::string_view middle =
      line.substr(kCellHead.size(), line.size() - kCellHead.size() - kCellTail.size());
  // The link and the title may hold any text, the link's fixed part included: every place
  // where that part stands may be where the link ends.
  unsigned languages = 0;
  for (size_t at = middle.find(kCellLink); at != std::string_view::npos;
       at = middle.find(kCellLink, at + 1)) {
    std::string_view rest = middle.substr(at + kCellLink.size());
    while (Consume(rest, "../")) {
    }
    if (!Consume(rest, image) || !Consume(rest, kCellAlt)) continue;
    for (size_t i = 0; i < prefixes.size(); ++i) {
      if (rest.starts_with(prefixes[i])) languages |= 1u << i;
    }
  }
  return languages;
}

size_t tTableScanner::TableLength(std::span<const std::string_view> lines) const {
  // No table line is empty, so an empty text past the end never matches.
  auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };
  if (line(0) != kTableStart || line(1) != kRowStart) return 0;
  size_t i = 2;
  if (line(i) == kCellStart) {
    const unsigned prev = CellLanguages(line(i + 1), "574.png", prevPrefixes_);
    const unsigned next = CellLanguages(line(i + 1), "573.png", nextPrefixes_);
    // Both cells come from one run, so they share a language.
    if (prev != 0 && line(i + 2) == kGap && line(i + 3) == kCellStart &&
        (prev & CellLanguages(line(i + 4), "573.png", nextPrefixes_)) != 0) {
      i += 5;
    } else if (prev != 0 || next != 0) {
      i += 2;
    } else {
      return 0;
    }
  }
  if (line(i) != kRowEnd || line(i + 1) != kTableEnd) return 0;
  return i + 2;
}

int tTableScanner::RemoveTables(tTxtFile& page, removed* first) const {
  int removed = 0;
  // The records are walked directly, which is what makes a check cheap; the cursor is used
  // only to delete a table.
  int32_t lineNo = 1;
  for (const strrec* rec = page.FirstLine(); rec;) {
    if (rec->Text() != kTableStart) {
      rec = rec->Next();
      ++lineNo;
      continue;
    }
    std::string_view lines[kMaxLines];
    size_t n = 0;
    for (const strrec* r = rec; r && n < kMaxLines; r = r->Next()) lines[n++] = r->Text();
    const size_t length = TableLength({lines, n});
    if (length == 0) {
      rec = rec->Next();
      ++lineNo;
      continue;
    }
    if (first && removed == 0) {
      first->LineNo = lineNo;
      first->Lines.assign(lines, lines + length);
    }
    page.GoTop();
    page.SkipForward(lineNo);
    page.DeleteLines(static_cast<int32_t>(length));
    ++removed;
    // A table may stand inside an earlier one: a page without "<body" gets each new table
    // before its last line, which is the earlier table's end. Once the inner table is
    // gone the outer one is whole, so look again from where it would begin.
    lineNo = std::max<int32_t>(1, lineNo - static_cast<int32_t>(kMaxLines - 1));
    rec = nullptr;
    if (lineNo <= page.Count()) {
      page.GoTop();
      page.SkipForward(lineNo);
      rec = page.Current();
    }
  }
  return removed;
}
