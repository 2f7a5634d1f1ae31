// The one error type that ends a run: a file that cannot be written, or a console that
// fails. The programs' mains print its text on standard error and exit with status 1.
#pragma once

#include <stdexcept>
#include <string>

class tFatalError : public std::runtime_error {
 public:
  explicit tFatalError(const std::string& what) : std::runtime_error(what) {}
};

// A run that stops because it was asked to (a signal, Ctrl-C) at a point where no file is
// half-written. what() is the line that says how far it got; the mains print it on standard
// error and exit with status 128 + Signal, as shells expect.
class tStopped : public std::runtime_error {
 public:
  tStopped(const std::string& what, int signal) : std::runtime_error(what), Signal(signal) {}
  int Signal;
};

// The error of a page, or a line of it, that the program cannot hold, in both programs'
// words: "<path> is too large."
inline tFatalError TooLarge(const std::string& path) {
  return tFatalError(path + " is too large.");
}
