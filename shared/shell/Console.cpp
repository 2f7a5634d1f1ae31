#include "Console.h"

#include <cstdio>

#include "Context.h"
#include "Errors.h"
#include "Platform.h"
#include "Stop.h"

// Standard output, standard error and standard input through stdio, which the platform
// set-up puts in binary mode where that matters, so that a line end is written as it is
// given. A console window gets the text in UTF-16 where the platform needs that to show every
// name (plat::WriteStream); a file or a pipe gets the bytes.
bool tStdConsole::Write(std::string_view text) {
  return plat::WriteStream(stdout, plat::ConsoleText(text));
}

bool tStdConsole::Flush() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

tReadResult tStdConsole::ReadLine(std::string& line) {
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

bool tStdConsole::InputIsTerminal() {
  return plat::StdInIsTerminal();
}

void tStdConsole::WriteError(std::string_view text) {
  plat::WriteStream(stderr, plat::ConsoleText(text));
  std::fflush(stderr);
}

[[noreturn]] static void ConsoleFailed(const tContext& ctx, const char* what) {
  // A read or write cut short by a request to stop is no failure of the console.
  if (StopAsked(ctx)) StopRun(ctx, "Stopped.");
  throw tFatalError(std::string("I/O error: cannot ") + what + ": " + plat::LastErrorText());
}

void WriteMsg(const tContext& ctx, std::string_view text) {
  std::string line(text);
  line += plat::kConsoleLineEnd;
  if (!ctx.Console.Write(line) || !ctx.Console.Flush())
    ConsoleFailed(ctx, "write to standard output");
}

void WritePrompt(const tContext& ctx, std::string_view text) {
  if (!ctx.Console.Write(text) || !ctx.Console.Flush())
    ConsoleFailed(ctx, "write to standard output");
}

void WriteErrorLine(const tContext& ctx, std::string_view text) {
  ctx.Console.Flush();
  std::string line(text);
  line += plat::kConsoleLineEnd;
  ctx.Console.WriteError(line);
}

bool ReadConsoleLine(const tContext& ctx, std::string& line) {
  line.clear();
  // Nobody waits for an answer once the run was asked to stop, also when the request came
  // before the read began or ended it as if the input were at its end (Windows' Ctrl-C).
  if (StopAsked(ctx)) StopRun(ctx, "Stopped.");
  const tReadResult read = ctx.Console.ReadLine(line);
  if (StopAsked(ctx)) StopRun(ctx, "Stopped.");
  switch (read) {
    case tReadResult::Line:
      return true;
    case tReadResult::End:
      line.clear();
      return false;
    case tReadResult::Failed:
      break;
  }
  ConsoleFailed(ctx, "read from standard input");
}
