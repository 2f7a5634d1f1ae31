// The progress line of a long run on standard error.
#pragma once

class tConsole;

// How far a long run has got, on one line of standard error that is rewritten in place and
// cleared at the end. Standard output is not touched.
class tProgress {
 public:
  // Shows "<done> of <total> pages" ("4,000 of 5,000 pages") on `console` when `shown`.
  tProgress(tConsole& console, int total, bool shown);
  ~tProgress();
  tProgress(const tProgress&) = delete;
  tProgress& operator=(const tProgress&) = delete;
  // One more page done.
  void Step();

  // Whether standard error is a terminal and `total` pages are enough to wait for.
  static bool Wanted(int total);

 private:
  void Show();
  tConsole& console_;
  int total_;
  int done_ = 0;
  int shownPercent_ = -1;
  bool shown_;
};
