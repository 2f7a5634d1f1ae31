#include "ProgramMain.h"
#include "Vellumfix.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, VellumfixMain);
}
