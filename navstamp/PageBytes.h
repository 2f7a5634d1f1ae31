// A topic page handled as the bytes of its file: the quick path that nearly every page
// takes, with no line records. Each function decides only what it can decide for certain;
// where it cannot, the page goes through tTxtFile line by line, which gives the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Platform.h"
#include "TxtFile.h"

// Reads the rest of `in` into `buffer`, after the first `room` bytes, which are left free:
// `bytes` are the bytes read. False when a read failed.
bool ReadWhole(plat::tInputFile& in, std::string& buffer, size_t room, std::string_view& bytes);

// The bytes that tTxtFile's Load and then Save give for a file of `bytes`: every line
// followed by CR LF. Returns `bytes` itself when they are that already, else builds them in
// `scratch`.
std::string_view SavedForm(std::string_view bytes, std::string& scratch);

// Appends the lines of `text` (in saved form) to `page`, as Load would have read them.
void AppendLines(tTxtFile& page, std::string_view text);

// Where the navigation table goes on the page `text` (in saved form): the offset of the
// line it goes before. The rule is the line-by-line path's; false where that path must
// decide (no "<body" line, or no line after it that the rule needs).
bool FindInsertionPoint(std::string_view text, std::string_view anchor, size_t& offset);

// The same for `text` without the `size` bytes at `cut` (a line start), taken out without
// copying the whole text where the rule does not need it; `scratch` holds what it needs.
bool FindInsertionPointWithout(std::string_view text, size_t cut, size_t size,
                               std::string_view anchor, size_t& offset, std::string& scratch);

// Whether `text` (in saved form) holds navigation tables: the lines that begin one counted,
// and, for exactly one, whether it is `table` (its lines in saved form) and where.
enum class tTablesFound { None, OnlyThisOne, Others };
tTablesFound FindTables(std::string_view text, std::string_view table, size_t& at);
