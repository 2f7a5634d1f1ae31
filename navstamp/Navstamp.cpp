/*
 * Turns a raw command line into one run over a help directory and an exit status. NavstampMain
 * splits the line into tokens, answers a lone request for help or version, lets the parser fill
 * the option table and the switches tied to it, and settles language and directory before it asks
 * for confirmation and calls StampDirectory. Problems met on the way are counted in one tProblems,
 * which Verdict adds to the tally of the walk in -check and -strict runs. Other runs that get as
 * far as parsing return 0.
 */
#include "Navstamp.h"

#include <optional>
#include <vector>

#include "CmdLine.h"
#include "Console.h"
#include "Languages.h"
#include "Platform.h"
#include "Problems.h"
#include "StampDirectory.h"
#include "StrUtil.h"
#include "Utf8.h"

// The order of the rows matters: NavstampMain reads the directory, the language and the selector
// as table[0], table[1] and table[7], so a new row belongs at the end. The rows keep pointers into
// `switches`, which must outlive the table.
std::vector<optionrec> NavstampOptions(tNavSwitches& switches) {
  return {
      {"dir", {"-dir", "-path"}, true, "", false, nullptr},
      {"lang", {"-lang"}, true, "ENU", false, nullptr},
      {"y", {"-y", "/y"}, false, "", false, &switches.AssumeYes},
      {"restamp", {"-restamp"}, false, "", false, &switches.Restamp},
      {"check", {"-check"}, false, "", false, &switches.Check},
      {"strict", {"-strict"}, false, "", false, &switches.Strict},
      {"toc", {"-toc"}, true, "", false, nullptr, &switches.TocFiles},
      {"select", {"-select"}, true, "", false, nullptr},
  };
}

tParserSettings NavstampParserSettings() {
  tParserSettings settings;
  settings.PauseAfterError = false;
  settings.SyntaxLines = {" Syntax:  navstamp -path <directory>",
                          "                           [-lang ENU* | FRA | ITA | ESN | KOR | "
                          "JPN | PTB]"};
  settings.ExampleLines = {" Examples: navstamp -path c:\\test",
                           "           navstamp -path x:\\directory -lang fra"};
  // Shown for --help but not by a bare run, whose output the tests compare byte for byte.
  settings.HelpLines = {
      " More options (their names in any case):",
      "   -dir <directory>  the same as -path",
      "   -lang DEU         German tool tips, besides the languages above",
      "   -y, /y            start without asking",
      "   -restamp          first take out the tables navstamp wrote on a page before;",
      "                     a page already stamped so is not rewritten (its time kept)",
      "   -check            write nothing and ask nothing; name each page a -restamp",
      "                     run would change",
      "   -strict           never wait for Enter; status 2 after a problem or when no",
      "                     page was stamped",
      "   -toc FILE         the reading order from FILE instead of toc.htm: a contents",
      "                     page's links, an HTML Help .hhc, or a list of one page a",
      "                     line; given more than once, the files one after the other",
      "   -select CSS       with -toc, only the links inside the elements that match",
      "                     the CSS selector list (\"div.toctree-wrapper\")",
      "   --version         the version and the licence",
      "",
      " Exit status:",
      "   0      the run ended in order, also after reporting problems",
      "   1      a file could not be written, or the console failed",
      "   2      -check: a page would change, or a problem was reported;",
      "          -strict: a problem was reported, or no page was stamped",
      "   128+n  stopped by signal n (130: Ctrl-C), with a line on standard error",
  };
  return settings;
}

namespace {

enum class tAnswer { Yes, No, None };

// Asks until the answer is Y or N. None at the end of input, where nobody is left to
// answer.
tAnswer Confirmation(const tContext& ctx) {
  std::string answer;
  do {
    WritePrompt(ctx, "?");
    if (!ReadConsoleLine(ctx, answer)) {
      // Ends the line the prompt left open, so that later output starts on a line of its own.
      WriteMsg(ctx, "");
      return tAnswer::None;
    }
    // Case and surrounding blanks do not count: "\t Y  " becomes "Y". An empty line is no answer
    // and brings the question mark again.
    answer = Trim(UpperAscii(answer));
  } while (answer != "Y" && answer != "N");
  return answer == "Y" ? tAnswer::Yes : tAnswer::No;
}

// The end of a -check or -strict run: the summary line and the exit status. `problems`
// counts those of the command line and the question, `tally` those of the walk.
int Verdict(const tContext& ctx, const tNavSwitches& switches, const tStampTally& tally,
            const tProblems& commandProblems) {
  const int problems = commandProblems.Total() + tally.Problems;
  if (switches.Check) {
    WriteMsg(ctx, SummaryLine(tally.Stamped, "would change", tally.Skipped, problems));
    // Skipped entries show in the summary but do not raise the status by themselves.
    return tally.Stamped > 0 || problems > 0 ? 2 : 0;
  }
  // A -restamp run tells the pages it wrote from those it found current.
  const std::optional<int> current =
      switches.Restamp ? std::optional<int>(tally.Current) : std::nullopt;
  WriteMsg(ctx, SummaryLine(tally.Stamped, "stamped", tally.Skipped, problems, current));
  // Pages found current count as work done: 0 stamped and 2 current give 0 when nothing was
  // reported, 0 and 0 give 2.
  return tally.Stamped + tally.Current == 0 || problems > 0 ? 2 : 0;
}

}  // namespace

int NavstampMain(const tContext& ctx, const std::string& commandLine) {
  const tTokenList tokens = CommandTokens(commandLine);
  const tInfoRequest info = InfoRequestOf(tokens);
  // Answered before the banner, so the version text stands alone; the help text comes after it.
  if (info == tInfoRequest::Version) return WriteVersion(ctx, "navstamp");

  WriteMsg(ctx, "Navstamp v03 (09/16/2009)");
  WriteMsg(ctx, "by Havrelin");
  WriteMsg(ctx, "");
  if (info == tInfoRequest::Help) return WriteHelp(ctx, NavstampParserSettings());

  tNavSwitches switches;
  std::vector<optionrec> table = NavstampOptions(switches);
  const tParserSettings settings = NavstampParserSettings();
  // Fills the table and, through its pointers, `switches`; read neither for the user's choices
  // before this call.
  const tParseResult parsed = TakeOptions(tokens, table, settings);
  // A build script's run never stops for a person.
  const bool scripted = switches.Check || switches.Strict;
  tProblems problems(ctx, !scripted);
  ReportParse(ctx, parsed, settings, problems);
  bool ErrorFlag = parsed.ErrorFlag;
  std::string DirArg = table[0].OptValue;
  std::string Language = table[1].OptValue;
  const std::string Select = table[7].OptValue;
  // Sets the flag instead of returning, so an unknown language is still reported in the same run.
  if (!Select.empty() && switches.TocFiles.empty()) {
    problems.Report("Error: -select works only with -toc.");
    ErrorFlag = true;
  }

  tNavText texts;
  if (!parsed.PendingAtEnd && !DirArg.empty()) {
    Language = UpperAscii(Language);
    if (const tLanguage* row = FindLanguage(Language)) {
      texts = TextsOf(*row);
    } else {
      problems.Report("Error: Unrecognized language \"" + Language + "\".");
      ErrorFlag = true;
    }
  }
  // Stays at zero when the run ends early or the answer is no; Verdict then reports 0 pages.
  tStampTally tally;
  if (ErrorFlag) return scripted ? Verdict(ctx, switches, tally, problems) : 0;

  // The separator goes on first, so that DirPart takes the last name as part of the directory and
  // not as a file in it.
  DirArg = plat::WithTrailingSep(DirArg);
  const std::string HelpDir = plat::DirPart(plat::AbsolutePath(DirArg));

  tStampOptions options;
  options.Restamp = switches.Restamp;
  options.Check = switches.Check;
  options.ReportNoBody = switches.Strict;
  options.Language = Language;
  options.WaitForEnter = problems.WaitsForEnter();
  options.TocFiles = switches.TocFiles;
  options.Select = Select;
  // Leaves before the question, so a check never prompts, with or without -y.
  if (switches.Check) {
    WriteMsg(ctx, "Checking the HTML files in \"" + HelpDir + "\".");
    return Verdict(ctx, switches, StampDirectory(ctx, HelpDir, texts, options), problems);
  }
  // The sentence is left open: -y closes it with a full stop, Confirmation with a question mark
  // for each try.
  WritePrompt(ctx, "Navstamp to the HTML files in \"" + HelpDir + "\"");
  tAnswer answer = tAnswer::Yes;
  if (switches.AssumeYes) {
    WriteMsg(ctx, ".");
  } else {
    answer = Confirmation(ctx);
  }
  // Counted without a message; under -strict this one problem makes the status 2.
  if (answer == tAnswer::None) problems.Count();  // a question left unanswered
  if (answer == tAnswer::Yes) tally = StampDirectory(ctx, HelpDir, texts, options);
  return scripted ? Verdict(ctx, switches, tally, problems) : 0;
}
