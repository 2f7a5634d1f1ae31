// The reading order of a run: the entries the walk goes through, read in full before it
// begins, from toc.htm or from the files given with -toc (contents pages, HTML Help contents
// files, plain lists, or files in toc.htm's own form).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform.h"
#include "Problems.h"
#include "TocReader.h"
#include "TxtFile.h"

// One entry as the walk takes it.
struct tTocEntry {
  tTocLine Read;
  // An entry with an anchor, after the first: neither stamped nor anybody's neighbour.
  bool Passed = false;
  // A page the walk stamps: not passed over, and no link out of the set ("http:",
  // "mailto:"), which is a neighbour only.
  bool IsPage = false;
};

struct tReadingOrder {
  std::vector<tTocEntry> Entries;
  int Pages = 0;  // the entries that are pages: what the progress, a stop and the summary count
  // The documents the entries' lines were read from (Read.Shown looks into them).
  std::vector<std::unique_ptr<tTxtFile>> Sources;
};

// toc.htm in `helpDir` (ending with a separator), read as its format says. Nothing, after
// reporting why, when there is no toc.htm or no topic in it.
std::optional<tReadingOrder> ReadTocOrder(const tContext& ctx, const std::string& helpDir,
                                          tProblems& problems);

// The files `tocFiles` (relative to the help directory, confined like pages) one after the
// other, each read as its content tells: a file with a line that begins with toc.htm's start
// marker as toc.htm; an HTML Help contents file (sitemap objects) by its entries; any other
// HTML page by its links, only those inside the elements that match the CSS selector list
// `select` when it is not empty; anything else as one entry a line, the target, optionally a
// tab and the title. A target is taken relative to the folder of the file that holds it;
// links with a scheme, absolute paths, links that leave the help directory and links to a
// place in the contents page itself are no entries; a page is an entry once, at its first
// link, without its "#fragment". Nothing, after reporting why, when a file is missing,
// outside, unreadable or gives no entry, or `select` is no selector list.
std::optional<tReadingOrder> ReadContentsOrder(const tContext& ctx, const plat::tDirectory& helpDir,
                                               const std::vector<std::string>& tocFiles,
                                               const std::string& select, tProblems& problems);
