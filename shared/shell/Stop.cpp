#include "Stop.h"

#include "Errors.h"
#include "Platform.h"

bool StopAsked() {
  return plat::StopSignal() != 0;
}

void StopRun(const std::string& line) {
  throw tStopped(line, plat::StopSignal());
}
