// The two button images that the navigation tables show, written into the help directory
// from the program's own copies.
#pragma once

#include <string>

#include "Console.h"

// Writes 573.png and 574.png into `helpDir` unless a file of that name is there already.
// Throws tFatalError when an image cannot be written.
void WriteButtonImages(const std::string& helpDir);

// A check writes no image: reports each one that a run would add.
void ReportMissingImages(const std::string& helpDir, tProblems& problems);
