// A command-line text through the tokenizer and both programs' option tables; and the same
// bytes, cut at NUL into an argument vector, through the POSIX rebuild of the raw command
// line, which must give every non-empty argument back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CmdLine.h"
#include "Console.h"
#include "FuzzUtil.h"
#include "Navstamp.h"
#include "Platform.h"
#include "Problems.h"
#include "StrUtil.h"
#include "Vellumfix.h"

namespace {

void CheckParse(const tTokenList& tokens, std::vector<optionrec>& table,
                const tParserSettings& settings) {
  const tContext& ctx = QuietContext();
  tProblems problems(ctx);
  const tParseResult result = TakeOptions(tokens, table, settings);
  ReportParse(ctx, result, settings, problems);
  Require(!result.PendingAtEnd || result.ErrorFlag, "an option left waiting is not an error");
  for (const optionrec& row : table) {
    // A token in a value position that begins with "-" is never a value.
    Require(!row.OptGiven || !row.OptValue.starts_with("-"), "a value begins with \"-\"");
  }
  if (!result.ErrorFlag) Require(!table[0].OptValue.empty(), "no directory, and no error");
}

void CheckArgumentRoundTrip(const std::string& bytes) {
  std::vector<std::string> args(1);
  for (char c : bytes) {
    if (c == '\0') {
      args.emplace_back();
    } else {
      args.back() += c;
    }
  }
  std::vector<char*> argv;
  tTokenList expected;
  for (std::string& a : args) {
    argv.push_back(a.data());
    if (!a.empty()) expected.push_back(a);
  }
  tTokenList tokens;
  SplitParams(plat::RawCommandLine(static_cast<int>(argv.size()), argv.data()), tokens);
  Require(tokens == expected, "the rebuilt command line does not give the arguments back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tTokenList tokens;
  SplitParams(text, tokens);

  tNavSwitches switches;
  std::vector<optionrec> navstamp = NavstampOptions(switches);
  CheckParse(tokens, navstamp, NavstampParserSettings());

  tVellumSwitches vellumSwitches;
  std::vector<optionrec> vellumfix = VellumfixOptions(vellumSwitches);
  CheckParse(tokens, vellumfix, VellumfixParserSettings());

  // Only the POSIX backend rebuilds the line from argv; Windows takes the system's line.
  if (plat::kPathSep == '/') CheckArgumentRoundTrip(text);
  return 0;
}
