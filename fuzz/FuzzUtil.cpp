/*
 * Gives the fuzz targets a silent run context, a scratch directory per process, and whole-file
 * reads and writes. A failed write and an unsound document both go through Require, which ends the
 * process, so callers get no error to handle.
 */
#include "FuzzUtil.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Console.h"
#include "TestUtil.h"

namespace {

class tNullConsole : public tConsole {
 public:
  bool Write(std::string_view) override { return true; }
  bool Flush() override { return true; }
  tReadResult ReadLine(std::string& line) override {
    // Cleared so that no text from an earlier read is left beside the End result.
    line.clear();
    return tReadResult::End;
  }
  void WriteError(std::string_view) override {}
};

}  // namespace

const tContext& QuietContext() {
  static tNullConsole console;
  static const plat::tStopFlag neverAsked;
  // Declared last, so it is destroyed before the console and the flag it is built from.
  static const tContext ctx{console, neverAsked};
  return ctx;
}

const std::string& ScratchDir() {
  // Made on first use; its destructor removes it at exit.
  static const tScopedTempDir dir;
  return dir.Path();
}

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(out.good(), "cannot write the scratch file");
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  // An abort runs no static destructors, so the scratch directory stays on disk after a broken
  // property.
  std::abort();
}

std::vector<std::string> CheckedLines(const tTxtFile& doc) {
  Require(doc.HasCurrent(), "document without a head record");
  Require(doc.ChainIsSound(), "the chain, Count or LineNo broken");
  return DocLines(doc);
}
