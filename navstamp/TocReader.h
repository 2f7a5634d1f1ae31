// Reading the table of contents, toc.htm: the topic lines in reading order, and one topic
// line taken apart into its link target and title.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "TxtFile.h"

// One table-of-contents entry. Both fields are empty when the line holds no usable link.
struct TopicLink {
  std::string Href;   // as written: a page path, optionally "#" and an anchor
  std::string Title;  // the link text, trimmed
};

// Loads `helpDir` + "toc.htm" (helpDir ends with a separator) and cuts it down to the
// topic lines, line 1 first. Returns nullptr, after saying why on the console, when there
// is no toc.htm, it cannot be read, or it holds no topic line.
std::unique_ptr<tTxtFile> ReadTopicLines(const std::string& helpDir);

// Reads one topic line. A line that is neither a link nor table markup is reported, and
// one line of input is read and discarded so the user can take note before going on.
TopicLink ParseTocLink(std::string_view line);
