// vellumfix's entry point: the shell runs the driver and turns its end into the exit status.
#include "ProgramMain.h"
#include "Vellumfix.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, VellumfixMain);
}
