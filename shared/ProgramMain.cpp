/*
 * Runs a program body between platform set-up and fatal-error reporting; exceptions other than
 * tFatalError pass through.
 */
#include "ProgramMain.h"

#include <cstdio>

#include "Errors.h"
#include "Platform.h"

int RunProgram(int argc, char** argv, int (*body)(const std::string& commandLine)) {
  plat::InitProcess();
  try {
    return body(plat::RawCommandLine(argc, argv));
  } catch (const tFatalError& e) {
    // Flushed first so that earlier output precedes the message when both streams share a
    // destination.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", plat::ConsoleText(e.what()).c_str());
    std::fflush(stderr);
    return 1;
  }
}
