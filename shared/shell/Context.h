// What a run is handed where its program starts, instead of reaching for what the process
// holds: the console, the flag that asks it to stop, the page limit and the fault hook of
// the files it saves. Made once in RunProgram and passed down by reference, as far as each
// part is needed; a test makes its own.
#pragma once

#include <cstdint>

#include "Console.h"
#include "FileLines.h"
#include "Platform.h"

struct tContext {
  tConsole& Console;
  const plat::tStopFlag& Stop;
  // The most bytes of a page, or of any file the run reads whole (kMaxPageBytes).
  uint64_t MaxPageBytes = kMaxPageBytes;
  // The fault the directories of the run hand their new files (see InjectedFault.h); only
  // a test gives one.
  plat::tInjectedFault* Fault = nullptr;
};
