// Stopping a run that was asked to stop (a signal, Ctrl-C): the run looks at points where no
// file is half-written, and ends there with a line that says how far it got.
#pragma once

#include <string>

// True once the run has been asked to stop.
bool StopAsked();
// Ends a run that was asked to stop: throws tStopped with `line`.
[[noreturn]] void StopRun(const std::string& line);
