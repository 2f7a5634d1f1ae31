// Stamping the help set: the button images, and a navigation table with links to the
// previous and next topic inserted into every topic page.
#pragma once

#include <string>
#include <string_view>

#include "TocReader.h"

// The alternative-text prefixes of the two buttons, in UTF-8.
struct navtexts {
  std::string NextTopicText;
  std::string PrevTopicText;
};

// The whole work of a confirmed run on `helpDir`.
void StampDirectory(std::string helpDir, const navtexts& texts);

// Writes 573.png and 574.png into `helpDir` unless a file of that name is there already.
// Throws tFatalError when an image cannot be written.
void WriteButtonImages(const std::string& helpDir);

// Inserts the navigation table into the page that `href` names, its links and image sources
// written as seen from the page's folder. A missing page, one that cannot be read, or one
// outside the help directory is reported and left alone.
void StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtexts& texts);

// True for a page path that is absolute or climbs out of the help directory through ".."
// segments. "/" and "\" both separate segments, on every platform.
bool IsOutsideHelpDir(std::string_view pageFile);
