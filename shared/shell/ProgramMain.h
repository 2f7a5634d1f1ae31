// The common body of both programs' main(): platform set-up, the run's context, the raw
// command line, and the one place where a fatal error or a stop becomes a message on standard
// error and a status.
#pragma once

#include <string>

struct tContext;

// Runs `body` with the process's context (its console, its stop flag, no fault) on its raw
// command line and returns the exit status: what `body` returns, 1 after a tFatalError,
// 128 + the signal number after a tStopped (their text goes to standard error), and
// 128 + the signal number too, with a line that says so, when a stop was asked for after the
// run's last look.
int RunProgram(int argc, char** argv,
               int (*body)(const tContext& ctx, const std::string& commandLine));
