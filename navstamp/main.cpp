#include "Navstamp.h"
#include "ProgramMain.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, NavstampMain);
}
