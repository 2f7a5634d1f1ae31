// Helpers shared by the fuzz targets: a console that prints nothing and is always at the end
// of its input, a scratch directory for the files a target writes, and a check of a
// document's chain of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Context.h"
#include "TxtFile.h"

// A run context whose console swallows every write and reads the end of input, and that is
// never asked to stop.
const tContext& QuietContext();

// A directory of this process's own (trailing separator included), removed at exit.
const std::string& ScratchDir();

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
std::string ReadWholeFile(const std::string& path);

// Stops the run with `what` on standard error when `ok` is false: libFuzzer then keeps the
// input that broke the property.
void Require(bool ok, const char* what);

// The document's lines, after checking its chain (tTxtFile::ChainIsSound).
std::vector<std::string> CheckedLines(const tTxtFile& doc);
