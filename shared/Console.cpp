/*
 * Sends messages, prompts and input reads through one replaceable console, by default the
 * process's standard streams. The free functions flush after each write and turn a failed write or
 * read into a tFatalError, so their callers see only success or the end of input.
 */
#include "Console.h"

#include <cstdio>

#include "Errors.h"
#include "Platform.h"

namespace {

// The process's own console: standard output and input through stdio (which the platform
// set-up puts in binary mode where that matters), and the platform's message box.
class tStdConsole : public tConsole {
 public:
  bool Write(std::string_view text) override {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  }
  // A buffered write can fail late, and ferror also catches an error left by an earlier call.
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
    // A read error wins over text already read, so a partial line is not passed on as a whole one.
    if (c == EOF && std::ferror(stdin)) return tReadResult::Failed;
    // A last line without a line end still counts as a line.
    if (!any) return tReadResult::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return tReadResult::Line;
  }
  void MessageBox(const std::string& text) override { plat::ShowMessageBox(text); }
};

// Not owned: an installed console must live until another one, or null, is set.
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
