// navstamp's entry point: the shell runs the driver and turns its end into the exit status.
#include "Navstamp.h"
#include "ProgramMain.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, NavstampMain);
}
