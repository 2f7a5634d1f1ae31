#include "NavTable.h"

#include <vector>

#include "ButtonImages.h"
#include "Languages.h"
#include "PageLinks.h"
#include "StrUtil.h"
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

const char* const kNextImage = kNextButton.FileName;
const char* const kPrevImage = kPrevButton.FileName;

// Appends `text` fit for a double-quoted attribute value. Titles in the table of contents
// are HTML already, so "&amp;" stays as it is; only a quotation mark would end the value
// early.
void AppendQuotesEscaped(std::string& out, std::string_view text) {
  for (size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    out.append(text.substr(0, quote));
    out += "&quot;";
    text.remove_prefix(quote + 1);
  }
  out.append(text);
}

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out += "\r\n";
}

// Appends one cell's paragraph on the page `pageFile`: the button image `image` linked to a
// neighbouring topic.
void AppendCellLine(std::string& out, std::string_view pageFile, const TopicLink& topic,
                    const char* image, const std::string& prefix) {
  out += kCellHead;
  AppendQuotesEscaped(out, LinkFromPage(pageFile, topic.Href));
  out += kCellLink;
  out += LinkFromPage(pageFile, image);
  out += kCellAlt;
  out += prefix;
  out += ": ";
  AppendQuotesEscaped(out, topic.Title);
  AppendLine(out, kCellTail);
}

// Per language, the alt texts' prefixes in UTF-8 with their ": ".
struct tTablePrefix {
  std::vector<std::string> Next, Prev;
};
const tTablePrefix& Prefixes() {
  static const tTablePrefix prefixes = [] {
    tTablePrefix all;
    for (const tLanguage& row : AllLanguages()) {
      all.Next.push_back(Utf16ToUtf8(row.NextTopicText) + ": ");
      all.Prev.push_back(Utf16ToUtf8(row.PrevTopicText) + ": ");
    }
    return all;
  }();
  return prefixes;
}

// Takes `prefix` off the front of `text`; false when `text` does not begin with it.
bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The languages, one bit each, in which `line` is a cell line that shows `image` with one
// of `prefixes` as its alt text's start.
unsigned CellLanguages(std::string_view line, std::string_view image,
                       const std::vector<std::string>& prefixes) {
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

}  // namespace

tNavText TextsOf(const tLanguage& row) {
  return {Utf16ToUtf8(row.NextTopicText), Utf16ToUtf8(row.PrevTopicText)};
}

std::string NavigationTable(std::string_view pageFile, const TopicLink& next, const TopicLink& prev,
                            const tNavText& texts) {
  std::string table;
  table.reserve(1024);
  AppendLine(table, kTableStart);
  AppendLine(table, kRowStart);
  // An entry with an empty title still gets its button; only the empty link of a toc line
  // that holds none gets no cell.
  const bool hasPrev = !prev.Href.empty() || !prev.Title.empty();
  const bool hasNext = !next.Href.empty() || !next.Title.empty();
  if (hasPrev) {
    AppendLine(table, kCellStart);
    AppendCellLine(table, pageFile, prev, kPrevImage, texts.PrevTopicText);
  }
  if (hasPrev && hasNext) AppendLine(table, kGap);
  if (hasNext) {
    AppendLine(table, kCellStart);
    AppendCellLine(table, pageFile, next, kNextImage, texts.NextTopicText);
  }
  AppendLine(table, kRowEnd);
  AppendLine(table, kTableEnd);
  return table;
}

size_t TableLength(std::span<const std::string_view> lines) {
  // No table line is empty, so an empty text past the end never matches.
  auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };
  if (line(0) != kTableStart || line(1) != kRowStart) return 0;
  const tTablePrefix& prefixes = Prefixes();
  size_t i = 2;
  if (line(i) == kCellStart) {
    const unsigned prev = CellLanguages(line(i + 1), kPrevImage, prefixes.Prev);
    const unsigned next = CellLanguages(line(i + 1), kNextImage, prefixes.Next);
    // Both cells come from one run, so they share a language.
    if (prev != 0 && line(i + 2) == kGap && line(i + 3) == kCellStart &&
        (prev & CellLanguages(line(i + 4), kNextImage, prefixes.Next)) != 0) {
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

size_t FindTableLine(std::string_view text, size_t from) {
  // The part of the line looked for begins with a digit, a byte far rarer in a page than
  // the markup bytes the line begins and ends with.
  static const size_t skipped = kTableStart.find('0');
  const std::string_view sought = kTableStart.substr(skipped);
  for (size_t tail = ZeroBasedFind(sought, text, from + skipped); tail != std::string_view::npos;
       tail = ZeroBasedFind(sought, text, tail + 1)) {
    const size_t hit = tail - skipped;
    if ((hit == 0 || text[hit - 1] == '\n') &&
        text.substr(hit, skipped) == kTableStart.substr(0, skipped) &&
        text.substr(tail + sought.size(), 2) == "\r\n") {
      return hit;
    }
  }
  return std::string_view::npos;
}
