#include "Console.h"

#include <cstdio>

#include "Errors.h"
#include "Platform.h"
#include "Stop.h"

namespace {

// The process's own console: standard output, standard error and standard input through
// stdio, which the platform set-up puts in binary mode where that matters, so that a line
// end is written as it is given.
class tStdConsole : public tConsole {
 public:
  // A console window gets the text in UTF-16 where the platform needs that to show every
  // name (plat::WriteStream); a file or a pipe gets the bytes.
  bool Write(std::string_view text) override {
    return plat::WriteStream(stdout, plat::ConsoleText(text));
  }
  bool Flush() override { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
  tReadResult ReadLine(std::string& line) override {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
      any = true;
      if (c == '\n') break;
      line += static_cast<char>(c);
    }
    if (c == EOF && std::ferror(stdin)) return tReadResult::Failed;
    if (!any) return tReadResult::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return tReadResult::Line;
  }
  bool InputIsTerminal() override { return plat::StdInIsTerminal(); }
  void WriteError(std::string_view text) override {
    plat::WriteStream(stderr, plat::ConsoleText(text));
    std::fflush(stderr);
  }
};

tConsole* installed = nullptr;

}  // namespace

tConsole& Console() {
  static tStdConsole processConsole;
  return installed ? *installed : processConsole;
}

void SetConsole(tConsole* console) {
  installed = console;
}

[[noreturn]] static void ConsoleFailed(const char* what) {
  // A read or write cut short by a request to stop is no failure of the console.
  if (StopAsked()) StopRun("Stopped.");
  throw tFatalError(std::string("I/O error: cannot ") + what + ": " + plat::LastErrorText());
}

void WriteMsg(std::string_view text) {
  tConsole& c = Console();
  std::string line(text);
  line += plat::kConsoleLineEnd;
  if (!c.Write(line) || !c.Flush()) ConsoleFailed("write to standard output");
}

void WritePrompt(std::string_view text) {
  tConsole& c = Console();
  if (!c.Write(text) || !c.Flush()) ConsoleFailed("write to standard output");
}

void WriteErrorLine(std::string_view text) {
  tConsole& c = Console();
  c.Flush();
  std::string line(text);
  line += plat::kConsoleLineEnd;
  c.WriteError(line);
}

bool ReadConsoleLine(std::string& line) {
  line.clear();
  // Nobody waits for an answer once the run was asked to stop, also when the request came
  // before the read began or ended it as if the input were at its end (Windows' Ctrl-C).
  if (StopAsked()) StopRun("Stopped.");
  const tReadResult read = Console().ReadLine(line);
  if (StopAsked()) StopRun("Stopped.");
  switch (read) {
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
