#include "Vellumfix.h"

#include "Console.h"
#include "Discovery.h"

std::vector<optionrec> VellumfixOptions() {
  std::vector<optionrec> table(3);
  table[0].OptName = "dir";
  table[0].OptWords = {"-dir", "-path"};
  table[0].OptTakesValue = true;
  // Stored as typed; nothing reads it.
  table[1].OptName = "date";
  table[1].OptWords = {"-date", "-year"};
  table[1].OptTakesValue = true;
  // There is no prompt to skip, so the switch has no flag.
  table[2].OptName = "y";
  table[2].OptWords = {"-y", "/y"};
  return table;
}

tParserSettings VellumfixParserSettings() {
  tParserSettings settings;
  settings.PauseAfterError = true;
  settings.SyntaxLines = {" Syntax:  vellumfix -path <directory>"};
  settings.ExampleLines = {" Example: vellumfix -path c:\\test"};
  settings.DirOptName = "dir";
  return settings;
}

int VellumfixMain(const std::string& commandLine) {
  tTokenList tokens;
  SplitParams(commandLine, tokens);
  if (!tokens.empty()) tokens.erase(tokens.begin());  // the program's own path

  WriteMsg("Vellumfix v02  (11/24/08)");
  WriteMsg("by Havrelin");
  WriteMsg("");

  std::vector<optionrec> table = VellumfixOptions();
  const tParseResult parsed = ParseOptions(tokens, table, VellumfixParserSettings());
  if (!parsed.ErrorFlag) PostProcessDirectory(table[0].OptValue);
  return 0;
}
