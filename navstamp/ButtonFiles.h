// The two button images that the navigation tables show, written into the help directory
// from the program's own copies.
#pragma once

#include <string>

#include "Console.h"
#include "Platform.h"

// Writes 573.png and 574.png into `helpDir`, through its handle, unless an entry of that name
// is there already or appears meanwhile (see plat::CreateFileIfAbsent). Throws tFatalError
// when an image cannot be written.
void WriteButtonImages(const plat::tDirectory& helpDir);

// A check writes no image: reports each one that a run would add.
void ReportMissingImages(const std::string& helpDir, tProblems& problems);
