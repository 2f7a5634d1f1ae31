#include "ProgramMain.h"

#include "Console.h"
#include "Context.h"
#include "Errors.h"
#include "Platform.h"

// A run that ends early: its line on standard error, after what it printed before.
static int Ended(const tContext& ctx, const char* line, int status) {
  WriteErrorLine(ctx, line);
  return status;
}

// The process is set up, its stop handlers first, before anything else of the program runs,
// the static initialisers included: a Ctrl-C in the first moments is then a stop like any
// other, which the run answers at its first look with its stop line. Only the programs link
// this file (through RunProgram).
[[gnu::constructor(101)]] static void SetUpProcess() {
  plat::InitProcess();
}

int RunProgram(int argc, char** argv,
               int (*body)(const tContext& ctx, const std::string& commandLine)) {
  const plat::tUtf8Console utf8;
  tStdConsole console;
  const tContext ctx{console, plat::ProcessStopFlag()};
  int status;
  try {
    status = body(ctx, plat::RawCommandLine(argc, argv));
  } catch (const tStopped& e) {
    return Ended(ctx, e.what(), 128 + e.Signal);
  } catch (const tFatalError& e) {
    return Ended(ctx, e.what(), 1);
  }
  // Asked to stop after the last point where the run looks: its work is done all the same.
  if (const int signal = ctx.Stop.Signal()) {
    return Ended(ctx, "Stopped at the end of the run; its work is done.", 128 + signal);
  }
  return status;
}
