// The command-line tokenizer and the option parser shared by both programs.
#pragma once

#include <string>
#include <vector>

class tProblems;
struct tContext;

using tTokenList = std::vector<std::string>;

// Splits a raw command line into tokens: blanks, commas and tabs separate; single and
// double quotes group (and are dropped); an unquoted ";" ends the line.
void SplitParams(const std::string& text, tTokenList& tokens);

// The tokens of a process's raw command line without the first, the program's own path.
tTokenList CommandTokens(const std::string& commandLine);

// One row of a program's option table.
struct optionrec {
  std::string OptName;                // canonical name, used in messages ("dir", "lang")
  std::vector<std::string> OptWords;  // lower-case words that select the row ("-dir", "/y")
  bool OptTakesValue = false;
  std::string OptValue;  // default before parsing, value after
  bool OptGiven = false;
  bool* OptFlag = nullptr;  // set by a switch, when present
  // A row that may be given more than once: every value, in order (OptValue is the last).
  std::vector<std::string>* OptValues = nullptr;
};

struct tParserSettings {
  bool PauseAfterError = false;
  std::vector<std::string> SyntaxLines;
  std::vector<std::string> ExampleLines;
  // What --help prints after the usage text: the other options and the exit statuses.
  std::vector<std::string> HelpLines;
  std::string DirOptName = "dir";  // the row whose empty value brings up the usage text
};

struct tParseResult {
  bool ErrorFlag = false;
  // Set when the tokens ended while an option still waited for its value.
  bool PendingAtEnd = false;
  // The problems found, in token order, then the end check's message.
  std::vector<std::string> Problems;
  // Set when no directory was given: the usage text is due.
  bool ShowUsage = false;
};

// A command line that asks for information instead of a run: its one word is --help or
// --version, in any case. Any other command line, also one with more words, is a run's.
enum class tInfoRequest { None, Help, Version };
tInfoRequest InfoRequestOf(const tTokenList& tokens);
// --help: the usage text, as a run without a directory prints it, then the settings' help
// lines. Counts no problem. Returns the exit status, 0.
int WriteHelp(const tContext& ctx, const tParserSettings& settings);
// --version: "<program> (helptools) <version>" and the licence line. Returns 0.
int WriteVersion(const tContext& ctx, const std::string& program);

// Checks every token against `table` and stores values and switches. Prints nothing: what
// it found is in the result, for ReportParse.
tParseResult TakeOptions(const tTokenList& tokens, std::vector<optionrec>& table,
                         const tParserSettings& settings);
// Prints what TakeOptions found: each problem as one console line (followed by a pause when
// the settings ask for one), then the usage text when no directory was given. Each is
// counted in `problems`, the usage text as one.
void ReportParse(const tContext& ctx, const tParseResult& parsed, const tParserSettings& settings,
                 tProblems& problems);
