// The bookshelf rewrite as its passes were first written, one walk each and a scratch
// document for every moved block: the oracle that the product's fused walks are checked
// against, by the differential test and the differential fuzz target. Never part of a
// program.
#pragma once

#include "Bookshelf.h"
#include "TxtFile.h"

// Runs the passes of `passes` on `page` one after the other, each in a walk of its own.
rewriteoutcome ReferenceRewrite(tTxtFile& page, tPassSet passes = kAllPasses);
