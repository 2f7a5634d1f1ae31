// The bookshelf rewrite as its passes were first written, one walk each and a scratch
// document for every moved block: the oracle that the product's fused walks are checked
// against, by the differential test and the differential fuzz target. Never part of a
// program.
#pragma once

#include <string_view>

#include "Bookshelf.h"
#include "TxtFile.h"

// Runs the passes of `passes` on `page` one after the other, each in a walk of its own.
tRewriteOutcome ReferenceRewrite(tTxtFile& page, tPassSet passes = kAllPasses);

// Two steps of the passes as first written, on the document's public operations (the
// program's fused walks need neither):
// Moves to the next line that holds `fragment` in any ASCII case (the line tested with one
// blank appended, so "word " also matches at its end); false, on the last line, when none
// does.
bool FindNextNoCase(tTxtFile& doc, std::string_view fragment);
// Inserts copies of the lines of `other` after the current line, in their order; the last of
// them becomes current, and `other` is left on its last line.
void InsertDocument(tTxtFile& doc, tTxtFile& other);
