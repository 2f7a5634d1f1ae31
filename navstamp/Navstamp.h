// The navstamp driver: banner, options, language, confirmation, then the work.
#pragma once

#include <string>
#include <vector>

#include "CmdLine.h"
#include "Context.h"

// The switches of navstamp's option table.
struct tNavSwitches {
  bool AssumeYes = false;  // -y, /y: no confirmation prompt
  bool Restamp = false;    // -restamp: earlier tables go first
  bool Check = false;      // -check: change nothing, say what a -restamp run would change
  bool Strict = false;     // -strict: no pauses; status 2 after a problem or no work
  std::vector<std::string> TocFiles;  // -toc FILE, given once or more: the reading order
};

// The option table: "dir" (-dir, -path), "lang" (-lang, "ENU" before parsing), and the
// switches, which set `switches`.
std::vector<optionrec> NavstampOptions(tNavSwitches& switches);
// No pause after an error message; the usage text.
tParserSettings NavstampParserSettings();

// Runs navstamp on the raw command line (the program's path first) and returns the exit
// status: 0 after every orderly run, also one that reported errors. With -check: 0 when the
// help set is stamped as its table of contents says and nothing was reported, 2 otherwise.
// With -strict: 2 after a reported problem or a run that stamped no page.
int NavstampMain(const tContext& ctx, const std::string& commandLine);
