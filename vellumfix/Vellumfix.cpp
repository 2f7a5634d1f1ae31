#include "Vellumfix.h"

#include "Console.h"
#include "Discovery.h"

std::vector<optionrec> VellumfixOptions() {
  return {
      {"dir", {"-dir", "-path"}, true, "", false, nullptr},
      // Stored as typed; nothing reads it.
      {"date", {"-date", "-year"}, true, "", false, nullptr},
      // There is no prompt to skip, so the switch has no flag.
      {"y", {"-y", "/y"}, false, "", false, nullptr},
  };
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
  const tTokenList tokens = CommandTokens(commandLine);

  WriteMsg("Vellumfix v02  (11/24/08)");
  WriteMsg("by Havrelin");
  WriteMsg("");

  std::vector<optionrec> table = VellumfixOptions();
  const tParseResult parsed = ParseOptions(tokens, table, VellumfixParserSettings());
  if (!parsed.ErrorFlag) PostProcessDirectory(table[0].OptValue);
  return 0;
}
