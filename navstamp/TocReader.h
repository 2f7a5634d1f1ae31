// Reading the table of contents, toc.htm: the topic lines in reading order, and one topic
// line taken apart into its link target and title.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Context.h"
#include "Problems.h"
#include "TxtFile.h"

// One table-of-contents entry. Both fields are empty when the line holds no usable link.
struct TopicLink {
  std::string Href;   // as written: a page path, optionally "#" and an anchor
  std::string Title;  // the link text, trimmed
};

// Loads `helpDir` + "toc.htm" (helpDir ends with a separator) and cuts it down to the
// topic lines, line 1 first. Returns nullptr, after reporting why to `problems`, when there
// is no toc.htm, it cannot be read, or it holds no topic line.
std::unique_ptr<tTxtFile> ReadTopicLines(const tContext& ctx, const std::string& helpDir,
                                         tProblems& problems);

// Cuts the loaded table of contents `doc` down to its topic lines, as ReadTopicLines does.
// False, after reporting "No topics found in <name>", when no topic line is left.
bool CutToTopicLines(tTxtFile& doc, std::string_view name, tProblems& problems);
// Whether a line of `doc` begins with the start marker of the topic list: a file in the
// table of contents' own form.
bool HasStartMarkerLine(const tTxtFile& doc);

// One topic line read: its link, and whether the line is neither a link nor table markup,
// which the caller tells the user about, showing the line as it was left once a leading
// script link was cut off (`Shown`, a view into the line read).
struct tTocLine {
  TopicLink Link;
  bool NotALink = false;
  std::string_view Shown;
};
tTocLine ParseTocLink(std::string_view line);
