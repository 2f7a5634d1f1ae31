// Console output and input for both programs: every line written, standard error's
// included, and every line read goes through the tConsole of the run's context, so that
// tests can capture what a run prints and feed what it reads.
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

// The process's own console: standard output, standard error and standard input.
class tStdConsole : public tConsole {
 public:
  bool Write(std::string_view text) override;
  bool Flush() override;
  tReadResult ReadLine(std::string& line) override;
  bool InputIsTerminal() override;
  void WriteError(std::string_view text) override;
};

struct tContext;

// The functions below write to and read from the context's console. A write or read that
// fails because the run was asked to stop ends the run as a stop (tStopped, "Stopped.").

// Writes `text` and a line end, flushed. A failed write throws tFatalError.
void WriteMsg(const tContext& ctx, std::string_view text);
// Writes `text` without a line end and flushes it, so that it shows before input is read.
void WritePrompt(const tContext& ctx, std::string_view text);
// Writes `text` and a line end on standard error, after what standard output has so far:
// the lines for the person at the terminal (a wait, a stop, a failure), so that standard
// output keeps its bytes.
void WriteErrorLine(const tContext& ctx, std::string_view text);

// Reads one line; at the end of input returns false with `line` empty. A failed read
// throws tFatalError.
bool ReadConsoleLine(const tContext& ctx, std::string& line);
