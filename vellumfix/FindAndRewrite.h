// Finds the bookshelf page at the location given on the command line and rewrites it in
// place. No other page is read or written.
#pragma once

#include <string>

// `location` is a directory (with or without its trailing separator), or a page name or
// name pattern ending in ".html" or ".htm". Every listed entry named "bookshelf.html", in
// any ASCII case, is loaded, rewritten and saved. An empty listing, and a page that cannot
// be read, are each reported in one line followed by a pause; a page that cannot be read is
// left as it is. A failed save throws tFatalError.
struct rewritetally {
  int Rewritten = 0;
  int Skipped = 0;  // pages that could not be read
};
rewritetally FindAndRewriteBookshelf(const std::string& location);
