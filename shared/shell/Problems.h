// The problems of one run: each one a console line, their count, and the summary line that
// closes a build script's run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct tContext;

// The problems of one run, each one a console line, and their count, from which a strict
// run's exit status follows. The program decides whether a problem that ends a step waits
// for Enter: a build script's run never stops for a person.
class tProblems {
 public:
  // Lines go to the console of `ctx`, which must outlive the tProblems.
  explicit tProblems(const tContext& ctx, bool waitForEnter = true)
      : ctx_(ctx), waitForEnter_(waitForEnter) {}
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
  const tContext& ctx_;
  int count_ = 0;
  bool waitForEnter_;
};

// The closing line of a build script's run, for example "3 pages stamped, 1 skipped,
// 1 problem.": `pages` with `what` was done to them, then the pages left as they were because
// they are current already, when the run tells them apart ("1 page stamped, 203 current,
// 0 skipped, 0 problems."), then the skipped pages and the problems.
std::string SummaryLine(int pages, std::string_view what, int skipped, int problems,
                        std::optional<int> current = std::nullopt);
