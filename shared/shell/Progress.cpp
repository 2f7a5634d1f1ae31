#include "Progress.h"

#include <string>

#include "Console.h"
#include "Platform.h"
#include "StrUtil.h"

tProgress::tProgress(tConsole& console, int total, bool shown)
    : console_(console), total_(total), shown_(shown) {
  if (shown_) Show();
}

tProgress::~tProgress() {
  if (!shown_) return;
  // Blanks over the line, then back to its start, so that the terminal looks as before.
  console_.WriteError("\r" + std::string(40, ' ') + "\r");
}

void tProgress::Step() {
  ++done_;
  if (shown_) Show();
}

void tProgress::Show() {
  // Rewritten only when the percentage changes: a terminal is slow to write to.
  const int percent = total_ > 0 ? static_cast<int>(100LL * done_ / total_) : 100;
  if (percent == shownPercent_ && done_ != total_) return;
  shownPercent_ = percent;
  // The cursor goes back to the start of the line, so that a message printed meanwhile
  // writes over the progress rather than after it.
  console_.WriteError("\r" + GroupedNumber(done_) + " of " + GroupedNumber(total_) + " pages\r");
}

bool tProgress::Wanted(int total) {
  // A few hundred pages take well under a second: no need to show how far it got.
  const int kFewHundred = 300;
  return total > kFewHundred && plat::StdErrIsTerminal();
}
