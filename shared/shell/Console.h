// Console output and input for both programs. All console traffic, standard error's included,
// goes through one tConsole so that tests can capture what a run prints and feed what it
// reads.
#pragma once

#include <optional>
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
// The problems of one run, each one a console line, and their count, from which a strict
// run's exit status follows. The program decides whether a problem that ends a step waits
// for Enter: a build script's run never stops for a person.
class tProblems {
 public:
  explicit tProblems(bool waitForEnter = true) : waitForEnter_(waitForEnter) {}
  // Writes a problem as one line and counts it.
  void Report(std::string_view text);
  // Report, then waits for Enter (reads one line and discards it) so that a console window
  // stays open until the message is read; at the end of input it goes on at once. When the
  // input is a terminal, "(press Enter to go on)" on standard error says why it waits.
  void ReportAndWait(std::string_view text);
  // Counts a problem that has no line of its own (the usage text, an unanswered question).
  void Count() { ++count_; }
  int Total() const { return count_; }
  bool WaitsForEnter() const { return waitForEnter_; }

 private:
  int count_ = 0;
  bool waitForEnter_;
};

// The closing line of a build script's run, for example "3 pages stamped, 1 skipped,
// 1 problem.": `pages` with `what` was done to them, then the pages left as they were because
// they are current already, when the run tells them apart ("1 page stamped, 203 current,
// 0 skipped, 0 problems."), then the skipped pages and the problems.
std::string SummaryLine(int pages, std::string_view what, int skipped, int problems,
                        std::optional<int> current = std::nullopt);

// Reads one line; at the end of input returns false with `line` empty. A failed read
// throws tFatalError.
bool ReadConsoleLine(std::string& line);

// How far a long run has got, on one line of standard error that is rewritten in place and
// cleared at the end. Standard output is not touched.
class tProgress {
 public:
  // Shows "<done> of <total> pages" ("4,000 of 5,000 pages") when `shown`.
  tProgress(int total, bool shown);
  ~tProgress();
  tProgress(const tProgress&) = delete;
  tProgress& operator=(const tProgress&) = delete;
  // One more page done.
  void Step();

  // Whether standard error is a terminal and `total` pages are enough to wait for.
  static bool Wanted(int total);

 private:
  void Show();
  int total_;
  int done_ = 0;
  int shownPercent_ = -1;
  bool shown_;
};
