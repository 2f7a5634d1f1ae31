#include "Navstamp.h"

#include <vector>

#include "CmdLine.h"
#include "Console.h"
#include "Languages.h"
#include "Platform.h"
#include "Stamper.h"
#include "StrUtil.h"
#include "Utf8.h"

namespace {

tParserSettings NavstampSettings() {
  tParserSettings settings;
  settings.PauseAfterError = false;
  settings.SyntaxLines = {" Syntax:  navstamp -path <directory>",
                          "                           [-lang ENU* | FRA | ITA | ESN | KOR | "
                          "JPN | PTB]"};
  settings.ExampleLines = {" Examples: navstamp -path c:\\test",
                           "           navstamp -path x:\\directory -lang fra"};
  return settings;
}

// Asks until the answer is Y or N. False for N, and at the end of input, where nobody is
// left to answer.
bool Confirmed() {
  std::string answer;
  do {
    WritePrompt("?");
    if (!ReadConsoleLine(answer)) {
      WriteMsg("");
      return false;
    }
    answer = Trim(UpperAscii(answer));
  } while (answer != "Y" && answer != "N");
  return answer == "Y";
}

}  // namespace

int NavstampMain(const std::string& commandLine) {
  const tTokenList tokens = CommandTokens(commandLine);

  WriteMsg("Navstamp v03 (09/16/2009)");
  WriteMsg("by Havrelin");
  WriteMsg("");

  bool AssumeYes = false;
  std::vector<optionrec> table = {
      {"dir", {"-dir", "-path"}, true, "", false, nullptr},
      {"lang", {"-lang"}, true, "ENU", false, nullptr},
      {"y", {"-y", "/y"}, false, "", false, &AssumeYes},
  };

  const tParseResult parsed = ParseOptions(tokens, table, NavstampSettings());
  bool ErrorFlag = parsed.ErrorFlag;
  std::string DirArg = table[0].OptValue;
  std::string Language = table[1].OptValue;

  navtexts texts;
  if (!parsed.PendingAtEnd && !DirArg.empty()) {
    Language = UpperAscii(Language);
    if (const languagerec* row = FindLanguage(Language)) {
      texts.NextTopicText = Utf16ToUtf8(row->NextTopicText);
      texts.PrevTopicText = Utf16ToUtf8(row->PrevTopicText);
    } else {
      WriteMsg("Error: Unrecognized language \"" + Language + "\".");
      ErrorFlag = true;
    }
  }
  if (ErrorFlag) return 0;

  DirArg = plat::WithTrailingSep(DirArg);
  const std::string HelpDir = plat::DirPart(plat::AbsolutePath(DirArg));

  WritePrompt("Navstamp to the HTML files in \"" + HelpDir + "\"");
  if (AssumeYes) {
    WriteMsg(".");
  } else if (!Confirmed()) {
    return 0;
  }
  StampDirectory(HelpDir, texts);
  return 0;
}
