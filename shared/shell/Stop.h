// Stopping a run that was asked to stop (a signal, Ctrl-C): the run looks at points where no
// file is half-written, and ends there with a line that says how far it got.
#pragma once

#include <string>

struct tContext;

// True once the run has been asked to stop (the context's stop flag).
bool StopAsked(const tContext& ctx);
// Ends a run that was asked to stop: throws tStopped with `line` and the signal.
[[noreturn]] void StopRun(const tContext& ctx, const std::string& line);
