#include "Vellumfix.h"

#include <optional>

#include "Console.h"
#include "FindAndRewrite.h"
#include "Problems.h"

std::vector<optionrec> VellumfixOptions(tVellumSwitches& switches) {
  return {
      {"dir", {"-dir", "-path"}, true, "", false, nullptr},
      // Stored as typed; nothing reads it.
      {"date", {"-date", "-year"}, true, "", false, nullptr},
      // There is no prompt to skip, so the switch has no flag.
      {"y", {"-y", "/y"}, false, "", false, nullptr},
      {"strict", {"-strict"}, false, "", false, &switches.Strict},
      {"once", {"-once"}, false, "", false, &switches.Once},
  };
}

tParserSettings VellumfixParserSettings() {
  tParserSettings settings;
  settings.PauseAfterError = true;
  settings.SyntaxLines = {" Syntax:  vellumfix -path <directory>"};
  settings.ExampleLines = {" Example: vellumfix -path c:\\test"};
  settings.HelpLines = {
      " More options (their names in any case):",
      "   -path <location>  also a page name or pattern ending in .html or .htm; only",
      "                     pages named bookshelf.html (any case) are rewritten",
      "   -dir <location>   the same as -path",
      "   -date <value>     accepted (also -year); it changes nothing",
      "   -y, /y            accepted; vellumfix never asks",
      "   -strict           never wait for Enter; status 2 after a problem or when no",
      "                     bookshelf page was rewritten",
      "   -once             mark the page as tidied and leave a page so marked as it",
      "                     is: a run on every build changes it once",
      "   --version         the version and the licence",
      "",
      " Exit status:",
      "   0      the run ended in order, also after reporting problems",
      "   1      the page could not be written, or the console failed",
      "   2      only with -strict: a problem was reported, or no page was rewritten",
      "   128+n  stopped by signal n (130: Ctrl-C), with a line on standard error",
  };
  settings.DirOptName = "dir";
  return settings;
}

std::string NothingRewrittenLine(const tRewriteTally& tally) {
  std::string line = "Error: No bookshelf.html found in " + tally.Location;
  if (!tally.NearMiss.empty()) line += " (" + tally.NearMiss + " is not rewritten)";
  return line;
}

int VellumfixMain(const tContext& ctx, const std::string& commandLine) {
  const tTokenList tokens = CommandTokens(commandLine);
  const tInfoRequest info = InfoRequestOf(tokens);
  if (info == tInfoRequest::Version) return WriteVersion(ctx, "vellumfix");

  WriteMsg(ctx, "Vellumfix v02  (11/24/08)");
  WriteMsg(ctx, "by Havrelin");
  WriteMsg(ctx, "");
  const tParserSettings settings = VellumfixParserSettings();
  if (info == tInfoRequest::Help) return WriteHelp(ctx, settings);

  tVellumSwitches switches;
  std::vector<optionrec> table = VellumfixOptions(switches);
  const tParseResult parsed = TakeOptions(tokens, table, settings);
  const bool strict = switches.Strict;
  // A build script's run never stops for a person, not even after a mistake that comes
  // before -strict on the command line.
  tProblems commandProblems(ctx, !strict);
  ReportParse(ctx, parsed, settings, commandProblems);
  tRewriteTally tally;
  if (!parsed.ErrorFlag)
    tally = FindAndRewriteBookshelf(ctx, table[0].OptValue, !strict, switches.Once);
  if (!strict) return 0;

  int problems = commandProblems.Total() + tally.Problems;
  // Nothing rewritten and nothing reported yet: say why. That is the problem the status
  // reports, so the summary counts it.
  if (tally.Listed && tally.Rewritten + tally.Current == 0 && tally.Skipped == 0) {
    WriteMsg(ctx, NothingRewrittenLine(tally));
    ++problems;
  }
  // A -once run tells the pages it rewrote from those tidied before.
  const std::optional<int> current =
      switches.Once ? std::optional<int>(tally.Current) : std::nullopt;
  WriteMsg(ctx, SummaryLine(tally.Rewritten, "rewritten", tally.Skipped, problems, current));
  return tally.Rewritten + tally.Current == 0 || problems > 0 ? 2 : 0;
}
