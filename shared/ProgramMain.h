// The common body of both programs' main(): platform set-up, the raw command line, and the
// one place where a fatal error becomes a message on standard error and exit status 1.
#pragma once

#include <string>

// Runs `body` on the process's raw command line and returns the exit status: what `body`
// returns, or 1 after a tFatalError (its text goes to standard error).
int RunProgram(int argc, char** argv, int (*body)(const std::string& commandLine));
