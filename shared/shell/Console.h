// Console output and input for both programs: every line written, standard error's
// included, and every line read goes through one tConsole, so that tests can capture what a
// run prints and feed what it reads.
#pragma once

#include <string>
#include <string_view>

enum class tReadResult { Line, End, Failed };

class tConsole {
 public:
  virtual ~tConsole() = default;
  // Writes the bytes as they are; false when the write failed.
  virtual bool Write(std::string_view text) = 0;
  virtual bool Flush() = 0;
  // One line without its line end (LF, and a CR before it). At the end of input: End with
  // an empty line.
  virtual tReadResult ReadLine(std::string& line) = 0;
  // Whether a person may be typing the input: then a wait for Enter says so.
  virtual bool InputIsTerminal() { return false; }
  // Writes the bytes as they are to standard error, flushed. Nothing is left to do when
  // that fails: the result is ignored.
  virtual void WriteError(std::string_view text) = 0;
};

// The console in use: the process's own unless a test installed another.
tConsole& Console();
// Installs `console` (not owned); nullptr restores the process's console.
void SetConsole(tConsole* console);

// Writes `text` and a line end, flushed. A failed write throws tFatalError.
void WriteMsg(std::string_view text);
// Writes `text` without a line end and flushes it, so that it shows before input is read.
void WritePrompt(std::string_view text);
// Writes `text` and a line end on standard error, after what standard output has so far:
// the lines for the person at the terminal (a wait, a stop, a failure), so that standard
// output keeps its bytes.
void WriteErrorLine(std::string_view text);

// Reads one line; at the end of input returns false with `line` empty. A failed read
// throws tFatalError.
bool ReadConsoleLine(std::string& line);
