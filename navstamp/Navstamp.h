// The navstamp driver: banner, options, language, confirmation, then the work.
#pragma once

#include <string>

// Runs navstamp on the raw command line (the program's path first) and returns the exit
// status: 0 after every orderly run, also one that reported errors.
int NavstampMain(const std::string& commandLine);
