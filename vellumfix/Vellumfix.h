// vellumfix's entry point: banner, command line, and the hand-over to the page rewrite.
#pragma once

#include <string>
#include <vector>

#include "CmdLine.h"
#include "Context.h"
#include "FindAndRewrite.h"

// The switches a run is given.
struct tVellumSwitches {
  bool Strict = false;  // never wait; status 2 after a problem or when nothing was done
  bool Once = false;    // a page tidied before is left as it is
};

// The option table: "dir" (-dir, -path), "date" (-date, -year), the switch -y (/y), which
// is accepted and has no effect, and the switches -strict and -once.
std::vector<optionrec> VellumfixOptions(tVellumSwitches& switches);
// Pause after every error message; the usage text.
tParserSettings VellumfixParserSettings();

// The line -strict prints when the listing found entries but no bookshelf page: the
// location, and a "bookshelf.htm" seen there.
std::string NothingRewrittenLine(const tRewriteTally& tally);

// Runs the program on the raw command line (the program's path first) and returns the exit
// status, 0 after every orderly end. With -strict: no pauses, and 2 after a reported problem
// or a run that rewrote no page.
int VellumfixMain(const tContext& ctx, const std::string& commandLine);
