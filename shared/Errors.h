// The one error type that ends a run: a file that cannot be written, or a console that
// fails. The programs' mains print its text on standard error and exit with status 1.
#pragma once

#include <stdexcept>
#include <string>

class tFatalError : public std::runtime_error {
 public:
  explicit tFatalError(const std::string& what) : std::runtime_error(what) {}
};
