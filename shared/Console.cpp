#include "Console.h"

#include "Errors.h"
#include "Platform.h"

static tConsole* installed = nullptr;

tConsole& Console() {
  return installed ? *installed : plat::ProcessConsole();
}

void SetConsole(tConsole* console) {
  installed = console;
}

[[noreturn]] static void ConsoleFailed(const char* what) {
  throw tFatalError(std::string("I/O error: cannot ") + what + ": " + plat::LastErrorText());
}

void WriteMsg(std::string_view text) {
  tConsole& c = Console();
  std::string line(text);
  line += ConsoleLineEnd();
  if (!c.Write(line) || !c.Flush()) ConsoleFailed("write to standard output");
}

void WritePrompt(std::string_view text) {
  tConsole& c = Console();
  if (!c.Write(text) || !c.Flush()) ConsoleFailed("write to standard output");
}

bool ReadConsoleLine(std::string& line) {
  line.clear();
  switch (Console().ReadLine(line)) {
    case tReadResult::Line:
      return true;
    case tReadResult::End:
      line.clear();
      return false;
    case tReadResult::Failed:
      break;
  }
  ConsoleFailed("read from standard input");
}
