/*
 * Prints and counts a run's problems and words its closing line.
 */
#include "Problems.h"

#include <string>

#include "Console.h"
#include "Context.h"

void tProblems::Report(std::string_view text) {
  WriteMsg(ctx_, text);
  // Counted after the write: when WriteMsg throws, the total stays as it was.
  Count();
}

void tProblems::ReportAndWait(std::string_view text) {
  Report(text);
  if (!waitForEnter_) return;
  if (ctx_.Console.InputIsTerminal()) WriteErrorLine(ctx_, "(press Enter to go on)");
  std::string ignored;
  ReadConsoleLine(ctx_, ignored);
}

// Every number but 1 takes the "s", so 0 gives "0 pages".
static std::string Counted(int n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::string SummaryLine(int pages, std::string_view what, int skipped, int problems,
                        std::optional<int> current) {
  std::string line = Counted(pages, "page") + " " + std::string(what) + ", ";
  if (current) line += std::to_string(*current) + " current, ";
  return line + std::to_string(skipped) + " skipped, " + Counted(problems, "problem") + ".";
}
