// Finds the bookshelf page at the location given on the command line and rewrites it in
// place. No other page is read or written.
#pragma once

#include <string>
#include <string_view>

#include "Context.h"

// `location` is a directory (with or without its trailing separator), or a page name or
// name pattern ending in ".html" or ".htm". Every listed entry named "bookshelf.html", in
// any ASCII case, is loaded, rewritten and saved, through the folder it lies in: a page that
// is a symbolic link is followed only while it stays in that folder. An empty listing, a
// page that cannot be read and a page that leads out of its folder are each reported in one
// line followed by a pause, and such a page is left as it is. A failed save throws
// tFatalError.
struct tRewriteTally {
  int Rewritten = 0;
  int Current = 0;       // with `once`: pages tidied before, left as they are
  int Skipped = 0;       // pages that could not be read or lead out of their folder
  int Problems = 0;      // problems reported
  bool Listed = false;   // the listing found entries
  std::string Location;  // the location as messages show it
  std::string NearMiss;  // a listed "bookshelf.htm", which is not rewritten
};
// The line that `once` leaves at the end of a page it tidied, and by which it knows the page.
inline constexpr std::string_view kTidiedMark = "<!-- tidied by vellumfix -->";

// `waitForEnter` is off in a build script's run, which never stops for a person. With
// `once`, a page that holds the line kTidiedMark is left as it is (counted as current), and
// every page rewritten gets that line at its end, so that a second run changes nothing.
tRewriteTally FindAndRewriteBookshelf(const tContext& ctx, const std::string& location,
                                      bool waitForEnter = true, bool once = false);
