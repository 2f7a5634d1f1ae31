// The two button images that the navigation tables show, written into the help directory
// from the program's own copies.
#pragma once

#include "ButtonImages.h"
#include "Platform.h"
#include "Problems.h"

// What a run does at an image's name, decided by what stands there: writes the image where
// nothing is; leaves any file or link alone (one that leads nowhere too), whatever it holds;
// and cannot go on where a folder is.
enum class tImageAction { Write, Leave, CannotReplace };
tImageAction ImageActionFor(const plat::tDirectory& helpDir, const tButtonImage& image);

// Writes 573.png and 574.png into `helpDir`, through its handle, where ImageActionFor says so
// (and only if no entry of that name appears meanwhile, see plat::CreateFileIfAbsent).
// Throws tFatalError when an image cannot be written, a folder in its place included.
void WriteButtonImages(const plat::tDirectory& helpDir);

// A check writes no image: reports what a run would do about each, an image it would add
// ("<path> does not exist.") or a folder that would end the run.
void ReportImagesToWrite(const plat::tDirectory& helpDir, tProblems& problems);
