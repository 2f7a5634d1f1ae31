// Helpers for the unit tests: a scratch directory removed afterwards, whole-file reads and
// writes, a console that records what a run prints and feeds what it reads, and a test's
// own run context.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "CmdLine.h"
#include "Console.h"
#include "Context.h"
#include "InjectedFault.h"
#include "Platform.h"
#include "TxtFile.h"

// A fresh directory under HELPTOOLS_TEST_TMP (or the system's temporary directory),
// removed with its contents when the object goes. Throws std::filesystem::filesystem_error
// when it cannot be made.
class tScopedTempDir {
 public:
  tScopedTempDir();
  // The same under `base`, which is made when missing.
  explicit tScopedTempDir(const std::string& base);
  ~tScopedTempDir();
  // The directory's path with a trailing separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
// Names in a directory, "." and ".." left out, sorted.
std::string ListNames(const std::string& dir);

// A console that records: Out and Err hold every byte written to standard output and
// standard error, with the platform's line ends turned into "\n"; Input the lines that reads
// return, then the end of input.
class tFakeConsole : public tConsole {
 public:
  bool Write(std::string_view text) override;
  bool Flush() override { return !FailWrites; }
  tReadResult ReadLine(std::string& line) override;
  bool InputIsTerminal() override { return InputFromTerminal; }
  void WriteError(std::string_view text) override;

  std::string Out;
  std::string Err;
  bool InputFromTerminal = false;
  std::deque<std::string> Input;
  int Reads = 0;  // reads made, end of input included
  bool FailWrites = false;
  bool FailReads = false;
};

// What a tTestContext holds, made before the context that refers to it.
struct tTestContextParts {
  tFakeConsole OwnConsole;
  plat::tStopFlag StopFlag;
};

// A test's own run context: the test's console (or one of its own, OwnConsole), a stop flag
// that only the test asks (StopFlag.Ask), the programs' page limit and no fault. A test sets
// MaxPageBytes or Fault as it needs.
struct tTestContext : tTestContextParts, tContext {
  tTestContext() : tContext{OwnConsole, StopFlag} {}
  explicit tTestContext(tConsole& console) : tContext{console, StopFlag} {}
};

// The spot of the existing file `name` beneath `dir`, as OpenBeneath finds it: what a
// tReplacementFile needs to replace it. Throws std::runtime_error when it cannot be opened.
plat::tFileSpot SpotOf(const plat::tDirectory& dir, const std::string& name);

// Replaces the document's lines with `lines` (cursor on the last line, Modified false).
void FillDoc(tTxtFile& doc, const std::vector<std::string>& lines);
// The document's lines in order, without touching its cursor.
std::vector<std::string> DocLines(const tTxtFile& doc);

// One way of making a save fail, a row of a table of fault cases.
struct tSaveFault {
  const char* Name;
  plat::tInjectedFault::tStep Step;
  int Code;  // the system's error code
  size_t BytesBefore;
  const char* What;  // "Cannot write file" or "Cannot replace file"
  // The fault, for the tDirectory the file is saved through.
  plat::tInjectedFault Injected() const { return {Step, Code, BytesBefore}; }
};
// Saves `doc`, loaded through a directory with a fault. Gives the error's text, or "no
// error".
std::string SaveFailure(tTxtFile& doc);
// The text a save that fails so reports for `path`: the full path and the system's reason.
std::string ExpectedSaveError(const tSaveFault& fault, const std::string& path);

// What is amiss in the whole output of a program's --help for its option `table`: each
// option word it does not name (as a word: a blank, "[" or "(" before it, a blank, ",", "]"
// or ")" after it), each exit status (0, 1, 2, 128+n) without a line of its own, each line too long
// for an 80-column console. Empty when nothing is.
std::string HelpTextFaults(const std::string& help, const std::vector<optionrec>& table);
