/*
 * Reads the run's stop flag and ends a run by throwing.
 */
#include "Stop.h"

#include "Context.h"
#include "Errors.h"

bool StopAsked(const tContext& ctx) {
  return ctx.Stop.Signal() != 0;
}

void StopRun(const tContext& ctx, const std::string& line) {
  throw tStopped(line, ctx.Stop.Signal());
}
