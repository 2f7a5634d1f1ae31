// A page and its table through navstamp's page model (tPage, NavigationTable, CheckPage), in
// memory. The input is three toc lines, each ended by LF (the page's own entry, its next and
// its previous neighbour, each through ParseTocLink as a run reads them), then the page's
// bytes. With stamp(p) a plain run's page, restamp(p) a -restamp run's, strip(p) the page
// with every table of ours taken out, and p0 = strip(p):
//   restamp(stamp(p0)) == stamp(p0), and restamp(restamp(p)) == restamp(p);
//   strip(stamp(p0)) == p0 where the table went in without splitting a line (a "<body>"
//     with more after it on its line is split first: then strip gives p0 with that split,
//     which stamping again leaves as it is);
//   a check says a page would change exactly when a -restamp run would write it anew.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FileLines.h"
#include "FuzzUtil.h"
#include "NavTable.h"
#include "Page.h"
#include "PageCheck.h"
#include "PageLinks.h"
#include "TocReader.h"

namespace {

const tNavText kTexts = {"Next Topic", "Previous Topic"};

std::string Joined(const tPage& page) {
  std::string out;
  for (std::string_view piece : page.Pieces()) out.append(piece);
  return out;
}

// The page `text` (in saved form) with the table for `anchor` put in; `restamp`: earlier
// tables out first. `changed`: whether a -restamp run would write the page (its file holds
// `text` as it is when `asSaved`).
std::string Stamped(std::string_view text, std::string_view anchor, std::string_view table,
                    bool restamp, bool asSaved = true, bool* changed = nullptr) {
  tPage page(text);
  if (restamp) page.RemoveTables();
  page.InsertTable(anchor, table);
  if (changed) *changed = !(asSaved && page.IsUnchanged());
  return Joined(page);
}

std::string Stripped(std::string_view text, int* removed = nullptr) {
  tPage page(text);
  const int n = page.RemoveTables();
  if (removed) *removed = n;
  return Joined(page);
}

// The next line of `rest`, taken off it (without its LF).
std::string_view TakeLine(std::string_view& rest) {
  const size_t lf = rest.find('\n');
  const std::string_view line = rest.substr(0, lf);
  rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const TopicLink cur = ParseTocLink(TakeLine(rest)).Link;
  const TopicLink next = ParseTocLink(TakeLine(rest)).Link;
  const TopicLink prev = ParseTocLink(TakeLine(rest)).Link;
  const std::string linkFile(PageFileOf(cur.Href));
  const std::string anchor(AnchorOf(cur.Href));
  const std::string table = NavigationTable(linkFile, next, prev, kTexts);

  // The page's file and its saved form, as a run reads them.
  const std::string_view bytes = rest;
  std::string scratch;
  const std::string_view text = SavedForm(bytes, scratch);
  const bool asSaved = text.data() == bytes.data();

  // Idempotence of a restamp on any page.
  const std::string restamped = Stamped(text, anchor, table, true);
  Require(Stamped(restamped, anchor, table, true) == restamped,
          "restamp(restamp(p)) != restamp(p)");

  // A page without tables of ours.
  const std::string p0 = Stripped(text);
  int left = -1;
  Require(Stripped(p0, &left) == p0 && left == 0, "strip(p) still holds a table");
  const std::string stamped = Stamped(p0, anchor, table, false);
  Require(Stamped(stamped, anchor, table, true) == stamped, "restamp(stamp(p)) != stamp(p)");
  int removed = -1;
  const std::string back = Stripped(stamped, &removed);
  Require(removed == 1, "stamp(p) does not hold exactly one table");
  if (stamped.size() == p0.size() + table.size()) {
    Require(back == p0, "strip(stamp(p)) != p");
  } else {
    // The line of the body tag was split: that split stays, and nothing else changed.
    Require(stamped.size() == p0.size() + table.size() + 2, "stamp(p) changed more than a split");
    Require(Stamped(back, anchor, table, false) == stamped, "strip(stamp(p)) is not p split");
  }

  // A check agrees with a -restamp run on the page as its file holds it, and on the page
  // as a plain run leaves it.
  for (const bool plainFirst : {false, true}) {
    const std::string after = plainFirst ? Stamped(text, anchor, table, false) : std::string();
    const std::string_view fileBytes = plainFirst ? std::string_view(after) : bytes;
    std::string saved;
    const std::string_view fileText = SavedForm(fileBytes, saved);
    const bool fileAsSaved = fileText.data() == fileBytes.data();
    bool changed = false;
    Stamped(fileText, anchor, table, true, fileAsSaved, &changed);
    tReachedPage record;
    record.AddStamp(linkFile, anchor, next, prev);
    CheckPage(fileText, fileAsSaved, anchor, table, record, kTexts);
    Require(record.WouldChange == changed, "-check and -restamp disagree on a page");
  }
  (void)asSaved;
  return 0;
}
