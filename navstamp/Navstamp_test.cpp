/*
 * Runs NavstampMain in process on a fake console and temporary directories, then compares the
 * printed text, the number of lines read, the exit status and the files left behind. MakeHelpSet
 * lays out a small help set for the tests that need pages; the others work on an empty directory
 * or none. The image 573.png marks a run that got past the question and began to write, since it
 * is there even when toc.htm is missing. Much of the expected output is spelled out in full, so a
 * changed message in the driver has to be changed here too.
 */
#include "Navstamp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Errors.h"
#include "Platform.h"
#include "StrUtil.h"
#include "TestUtil.h"

namespace {

// Three WriteMsg calls of NavstampMain, the last one empty, which gives the blank line at the end.
const char kBanner[] = "Navstamp v03 (09/16/2009)\nby Havrelin\n\n";

TEST(NavstampMain, AsksUntilTheAnswerIsYesOrNo) {
  struct tCase {
    const char* name;
    std::vector<std::string> input;
    std::string promptEnd;  // what follows the closing quotation mark
    int reads;
    bool works;
  };
  // In the second case "yes" and the empty line are refused and "\t Y  " is taken after trimming:
  // three question marks, three reads. Only the single letters count as answers.
  const tCase cases[] = {
      {"yes", {"y"}, "?", 1, true},
      {"yes after wrong answers", {"yes", "", "\t Y  "}, "???", 3, true},
      {"no", {"N"}, "?", 1, false},
      {"no after a wrong answer", {"x", " n"}, "??", 2, false},
      {"end of input", {}, "?\n", 1, false},
      {"end of input after a wrong answer", {"maybe"}, "??\n", 2, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input.assign(c.input.begin(), c.input.end());
    // The status is 0 in every case, also when toc.htm is missing or the question stays
    // unanswered, because neither -check nor -strict is given.
    EXPECT_EQ(NavstampMain(ctx, "navstamp.exe -path \"" + dir.Path() + "\""), 0);
    const std::string shown = plat::AbsolutePath(dir.Path());
    // The parentheses make a std::string of the second part first; two character arrays cannot be
    // added with "+".
    std::string expected =
        kBanner + ("Navstamp to the HTML files in \"" + shown + "\"") + c.promptEnd;
    // The directory is empty, so a run that goes to work ends with this message. It follows the
    // question mark directly because the user's own Enter, which would end the line on a real
    // console, is not in the captured output.
    if (c.works) expected += "Error: No toc.htm file found in " + shown + "\n";
    EXPECT_EQ(console.Out, expected);
    EXPECT_EQ(console.Reads, c.reads);
    // The image is written before the table of contents is looked for, so its presence tells a
    // "yes" from a "no" although both runs stamp no page.
    EXPECT_EQ(PathExists(dir.Path() + "573.png"), c.works);
  }
}

// -select without -toc is refused before anything is written; a -toc file that is not there
// ends the run as a missing toc.htm does, after the images.
TEST(NavstampMain, SelectNeedsTocAndATocFileMustBeThere) {
  tScopedTempDir dir;
  const std::string shown = plat::AbsolutePath(dir.Path());
  {
    tFakeConsole console;
    tTestContext ctx(console);
    // The refused run comes first: the second one leaves its images in the same directory, and the
    // test for 573.png below would then fail.
    EXPECT_EQ(NavstampMain(ctx, "navstamp -y -select div.toc -path \"" + dir.Path() + "\""), 0);
    // Not even the opening of the question is printed, since the error ends the run before the
    // directory is named.
    EXPECT_EQ(console.Out, kBanner + std::string("Error: -select works only with -toc.\n"));
    EXPECT_FALSE(PathExists(dir.Path() + "573.png"));
  }
  tFakeConsole console;
  tTestContext ctx(console);
  EXPECT_EQ(NavstampMain(ctx, "navstamp -y -toc gone.html -path \"" + dir.Path() + "\""), 0);
  EXPECT_EQ(console.Out, kBanner + ("Navstamp to the HTML files in \"" + shown + "\".\n") +
                             "Error: No gone.html file found in " + shown + "\n");
}

// The switch is taken in either case and with either prefix. The full stop in place of the
// question mark and the zero reads show together that nothing was asked.
TEST(NavstampMain, SwitchSkipsTheQuestion) {
  for (const char* word : {"-y", "/Y", "-Y"}) {
    SCOPED_TRACE(word);
    tScopedTempDir dir;
    tFakeConsole console;
    // The console gets no input, so a question asked by mistake would show as a read and as a
    // different line in the output.
    tTestContext ctx(console);
    EXPECT_EQ(NavstampMain(ctx, "navstamp " + std::string(word) + " -dir \"" + dir.Path() + "\""),
              0);
    const std::string shown = plat::AbsolutePath(dir.Path());
    EXPECT_EQ(console.Out, kBanner + ("Navstamp to the HTML files in \"" + shown + "\".\n") +
                               "Error: No toc.htm file found in " + shown + "\n");
    EXPECT_EQ(console.Reads, 0);
  }
}

// Nothing at all, not even a program path, is still an orderly run: status 0, the banner and the
// usage, with no error line before it. The options kept in HelpLines must not appear here.
TEST(NavstampMain, AnEmptyCommandLineShowsTheUsage) {
  tFakeConsole console;
  tTestContext ctx(console);
  EXPECT_EQ(NavstampMain(ctx, ""), 0);
  EXPECT_EQ(console.Out, std::string(kBanner) +
                             "\n Syntax:  navstamp -path <directory>\n"
                             "                           [-lang ENU* | FRA | ITA | ESN | KOR | "
                             "JPN | PTB]\n\n Examples: navstamp -path c:\\test\n"
                             "           navstamp -path x:\\directory -lang fra\n\n");
  EXPECT_EQ(console.Reads, 0);
}

// --help or --version as the one word of the command line, in any case, quoted or not:
// the usage text of a bare run, byte for byte, and the rest of the help; or the version.
// Status 0, nothing read, nothing asked, no wait for Enter.
TEST(NavstampMain, HelpAndVersionAloneOnTheCommandLine) {
  // Taken from a real bare run and not spelled out, banner included, so the help text is compared
  // with whatever the usage is now.
  std::string usage;
  {
    tFakeConsole bare;
    tTestContext ctx(bare);
    NavstampMain(ctx, "");
    usage = bare.Out;
  }
  // Each line is passed whole, program path included, because the quoted path with a blank in it
  // and the separators around --help are part of what is tested.
  const struct {
    const char* line;
    bool help;
  } cases[] = {
      {"navstamp --help", true},     {"navstamp.exe --HELP", true},
      {"navstamp \"--help\"", true}, {"navstamp ,--help; -y", true},
      {"navstamp --version", false}, {"\"c:\\a b\\navstamp.exe\" --Version", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tFakeConsole console;
    tTestContext ctx(console);
    // A terminal with a line waiting is the setting in which a question or a pause could go
    // unnoticed; the zero reads below prove that the "y" was left alone.
    console.InputFromTerminal = true;
    console.Input = {"y"};
    EXPECT_EQ(NavstampMain(ctx, c.line), 0);
    EXPECT_EQ(console.Reads, 0);
    EXPECT_EQ(console.Err, "");  // no "(press Enter to go on)"
    if (!c.help) {
      // The whole output, so the banner must be missing here. HELPTOOLS_VERSION has to be a string
      // literal, as it is joined to its neighbours at compile time.
      EXPECT_EQ(console.Out, "navstamp (helptools) " HELPTOOLS_VERSION
                             "\nMIT License. Copyright (c) 2026 the helptools authors.\n");
      continue;
    }
    // Ends the test at the first failure, since looking for faults in a text that does not even
    // begin with the usage would only add noise.
    ASSERT_TRUE(console.Out.starts_with(usage)) << console.Out;
    // Needed only because the table's rows point at a tNavSwitches; no command line is parsed into
    // it here.
    tNavSwitches switches;
    EXPECT_EQ(HelpTextFaults(console.Out, NavstampOptions(switches)), "");
  }
}

// With any other word beside them, --help and --version are unknown options, as before.
TEST(NavstampMain, HelpAndVersionBesideOtherWordsAreMistakes) {
  tScopedTempDir dir;
  const std::string path = "\"" + dir.Path() + "\"";
  // Kept without the banner, because in these runs the error lines stand between the banner and
  // the usage.
  std::string usage;
  {
    tFakeConsole bare;
    tTestContext ctx(bare);
    NavstampMain(ctx, "");
    usage = bare.Out.substr(std::string(kBanner).size());
  }
  const std::string help = "Syntax error: --help parameter is unrecognized.\n";
  const std::string version = "Syntax error: --version parameter is unrecognized.\n";
  // The usage follows the errors when no directory was given. With -path it is left out, and with
  // -strict the summary line comes after the error and the status turns from 0 to 2.
  struct tCase {
    std::string args;
    std::string out;  // after the banner
    int status;
  };
  // Each unknown word gets its own line, repeated words too: "--help --help" gives the same line
  // twice. The message shows the option in lower case, so --HELP is reported as --help.
  const tCase cases[] = {
      {"--help -y", help + usage, 0},
      {"-y --HELP", "Syntax error: --help parameter is unrecognized.\n" + usage, 0},
      {"--help --version", help + version + usage, 0},
      {"--help --help", help + help + usage, 0},
      {"-help", "Syntax error: -help parameter is unrecognized.\n" + usage, 0},
      {"--helps", "Syntax error: --helps parameter is unrecognized.\n" + usage, 0},
      {"help", "Syntax error: What does \"help\" mean?\n" + usage, 0},
      {"-path " + path + " --version", version, 0},
      {"--help -strict -path " + path, help + "0 pages stamped, 0 skipped, 1 problem.\n", 2},
  };
  // The cases can share one directory because none of them may write to it.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.args);
    tFakeConsole console;
    tTestContext ctx(console);
    EXPECT_EQ(NavstampMain(ctx, "navstamp " + c.args), c.status);
    EXPECT_EQ(console.Out, kBanner + c.out);
    EXPECT_FALSE(PathExists(dir.Path() + "573.png"));
  }
}

// A help set of two pages (b.htm without "<body" when asked) and a table of contents with
// the given entry lines; no toc.htm when there are none.
void MakeHelpSet(const std::string& dir, const std::vector<std::string>& entries, bool bodyless) {
  WriteFileBytes(dir + "a.htm", "<html>\n<body>\n<p>A</p>\n</html>\n");
  // Without "<body" the page can still be stamped; what the tests look for is the problem reported
  // about it.
  WriteFileBytes(dir + "b.htm",
                 bodyless ? "<html>\n<p>B</p>\n</html>\n" : "<html>\n<body>\n<p>B</p>\n</html>\n");
  // Leaves the two pages without a toc.htm, which is the "no toc.htm" case.
  if (entries.empty()) return;
  // The entries go between the opening of the list and its end. An entry may be any line: "</ul>"
  // closes the list before a link is seen, which makes the "no topics" case, and "<p>note</p>" is
  // a line that cannot be read as an entry.
  std::string toc = "<html><body>\n<ul id=\"expand\">\n";
  for (const std::string& entry : entries) toc += entry + "\n";
  toc += "</ul>\n<script type=\"text/javascript\"></script>\n";
  WriteFileBytes(dir + "toc.htm", toc);
}

TEST(NavstampMain, StrictAndCheckRunsEndWithASummaryAndTheirStatus) {
  const std::string a = "<li><a href=\"a.htm\">A</a></li>", b = "<li><a href=\"b.htm\">B</a></li>";
  // `summary` must be the last line of the output, while `message` may stand anywhere before it.
  // `reads` stays at 0 in runs with problems, which shows that a scripted run does not stop after
  // an error.
  struct tCase {
    const char* name;
    std::string args;  // "@" stands for the help directory
    std::vector<std::string> toc;
    bool bodyless;
    std::vector<std::string> input;
    int status;
    std::string message;  // a line the run prints ("" for none), "@" for the directory
    std::string summary;
    int reads;
  };
  // The last two cases differ only in the "<p>note</p>" entry: 5 problems against 3, the same 2
  // that this entry costs in the -strict case above them. Of the 3, one is the missing <body line,
  // and the line about 573.png is among the rest, since a check writes no images and finds none.
  // The answer "n" shows the other way to status 2: no problem at all, but no page stamped.
  const tCase cases[] = {
      {"a clean run",
       "-strict -y -path @",
       {a, b},
       false,
       {},
       0,
       "",
       "2 pages stamped, 0 skipped, 0 problems.",
       0},
      {"a clean run after the question",
       "-STRICT -path @",
       {a, b},
       false,
       {"y"},
       0,
       "",
       "2 pages stamped, 0 skipped, 0 problems.",
       1},
      {"a mistake on the command line",
       "-strict -y -path @ -foo",
       {a, b},
       false,
       {},
       2,
       "Syntax error: -foo parameter is unrecognized.",
       "0 pages stamped, 0 skipped, 1 problem.",
       0},
      {"no directory",
       "-strict",
       {a, b},
       false,
       {},
       2,
       "",
       "0 pages stamped, 0 skipped, 1 problem.",
       0},
      {"an unknown language",
       "-strict -y -lang xx -path @",
       {a, b},
       false,
       {},
       2,
       "Error: Unrecognized language \"XX\".",
       "0 pages stamped, 0 skipped, 1 problem.",
       0},
      {"the question unanswered",
       "-strict -path @",
       {a, b},
       false,
       {},
       2,
       "",
       "0 pages stamped, 0 skipped, 1 problem.",
       1},
      {"the answer no: no work",
       "-strict -path @",
       {a, b},
       false,
       {"n"},
       2,
       "",
       "0 pages stamped, 0 skipped, 0 problems.",
       1},
      {"no toc.htm",
       "-strict -y -path @",
       {},
       false,
       {},
       2,
       "Error: No toc.htm file found in @",
       "0 pages stamped, 0 skipped, 1 problem.",
       0},
      {"no topics",
       "-strict -y -path @",
       {"</ul>"},
       false,
       {},
       2,
       "No topics found in toc.htm",
       "0 pages stamped, 0 skipped, 1 problem.",
       0},
      {"a contents line it cannot read, without a pause",
       "-strict -y -path @",
       {a, "<p>note</p>", b},
       false,
       {},
       2,
       "not <a href=>: \"<p>note</p>\"",
       "2 pages stamped, 1 skipped, 2 problems.",
       0},
      {"a missing page",
       "-strict -y -path @",
       {a, "<li><a href=\"lost.htm\">L</a></li>"},
       false,
       {},
       2,
       "@lost.htm does not exist.",
       "1 page stamped, 1 skipped, 1 problem.",
       0},
      {"a page outside",
       "-strict -y -path @",
       {a, "<li><a href=\"../x.htm\">X</a></li>"},
       false,
       {},
       2,
       "../x.htm is outside the help directory.",
       "1 page stamped, 1 skipped, 1 problem.",
       0},
      {"a page without <body",
       "-strict -y -path @",
       {a, b},
       true,
       {},
       2,
       "@b.htm has no <body line.",
       "2 pages stamped, 0 skipped, 1 problem.",
       0},
      {"a check never asks and never pauses",
       "-check -path @",
       {a, "<p>note</p>", b},
       true,
       {},
       2,
       "@573.png does not exist.",
       "2 pages would change, 1 skipped, 5 problems.",
       0},
      {"a check reports a page without <body",
       "-check -path @",
       {a, b},
       true,
       {},
       2,
       "@b.htm has no <body line.",
       "2 pages would change, 0 skipped, 3 problems.",
       0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, as stamped pages or images from an earlier one would change
    // the counts.
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input.assign(c.input.begin(), c.input.end());
    MakeHelpSet(dir.Path(), c.toc, c.bodyless);
    const std::string shown = plat::AbsolutePath(dir.Path());
    // Takes the text by value, so the case keeps its "@". The command line gets the path in quotes
    // and the expected message gets it absolute, the way the run prints it.
    auto withDir = [&](std::string text, const std::string& path) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, path);
      return text;
    };
    EXPECT_EQ(NavstampMain(ctx, "navstamp " + withDir(c.args, "\"" + dir.Path() + "\"")), c.status);
    // An empty `message` stands for a run whose problem is only counted or has no single line
    // worth naming, such as the unanswered question.
    if (!c.message.empty()) {
      EXPECT_NE(console.Out.find(withDir(c.message, shown) + "\n"), std::string::npos)
          << console.Out;
    }
    // The reason for ends_with: nothing may be printed after the summary, so a script can take the
    // last line.
    EXPECT_TRUE(console.Out.ends_with(c.summary + "\n")) << console.Out;
    EXPECT_EQ(console.Reads, c.reads);
  }
}

// Every language's alternative texts, in UTF-8, however the code is written; the title's
// bytes are copied as they are.
TEST(NavstampMain, WritesTheAltTextsOfEveryLanguage) {
  // The literals are split after some escapes because a hexadecimal escape takes in every hex
  // digit that follows: "\xA9" with a "c" or "d" right behind it would be read as one longer
  // number. Keep the breaks when editing these texts.
  struct tCase {
    const char* args;  // the language options
    const char* next;
    const char* prev;
  };
  // The first case gives no -lang and so tests the default of the option table. The others mix
  // upper and lower case, since the language is put in upper case before it is looked up.
  const tCase cases[] = {
      {"", "Next Topic", "Previous Topic"},
      {"-LANG Fra", "Rubrique suivante",
       "Rubrique pr\xC3\xA9"
       "c\xC3\xA9"
       "dente"},
      {"-lang ita", "Argomento successivo", "Argomento precedente"},
      {"-lang deu",
       "N\xC3\xA4"
       "chstes Thema",
       "Vorheriges Thema"},
      {"-lang ESN", "Tema siguiente", "Tema anterior"},
      {"-lang kor", "\xEB\x8B\xA4\xEC\x9D\x8C \xED\x95\xAD\xEB\xAA\xA9",
       "\xEC\x9D\xB4\xEC\xA0\x84 \xED\x95\xAD\xEB\xAA\xA9"},
      {"-lang jpn", "\xE6\xAC\xA1\xE3\x81\xAE\xE3\x83\x88\xE3\x83\x94\xE3\x83\x83\xE3\x82\xAF",
       "\xE5\x89\x8D\xE3\x81\xAE\xE3\x83\x88\xE3\x83\x94\xE3\x83\x83\xE3\x82\xAF"},
      {"-lang ptB", "Pr\xC3\xB3ximo t\xC3\xB3pico", "T\xC3\xB3pico anterior"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.args);
    tScopedTempDir dir;
    tFakeConsole console;
    tTestContext ctx(console);
    // With two pages each has one neighbour: a.htm can only point forward to B and b.htm only back
    // to A, so one search in each file covers both texts. The title of b.htm holds two bytes
    // beyond ASCII to show that they arrive unchanged.
    MakeHelpSet(dir.Path(),
                {"<li><a href=\"a.htm\">A</a></li>", "<li><a href=\"b.htm\">B \xC3\xA9</a></li>"},
                false);
    EXPECT_EQ(NavstampMain(ctx, "navstamp -path \"" + dir.Path() + "\" " + c.args + " -y"), 0);
    EXPECT_NE(ReadFileBytes(dir.Path() + "a.htm")
                  .find(std::string(" alt=\"") + c.next + ": B \xC3\xA9\" "),
              std::string::npos);
    EXPECT_NE(ReadFileBytes(dir.Path() + "b.htm").find(std::string(" alt=\"") + c.prev + ": A\" "),
              std::string::npos);
    EXPECT_EQ(console.Out.find("Error"), std::string::npos) << console.Out;
  }
}

TEST(NavstampMain, ACheckNamesTheLanguageThePagesAreStampedIn) {
  tScopedTempDir dir;
  tFakeConsole console;
  tTestContext ctx(console);
  MakeHelpSet(dir.Path(), {"<li><a href=\"a.htm\">A</a></li>", "<li><a href=\"b.htm\">B</a></li>"},
              false);
  const std::string path = "\"" + dir.Path() + "\"";
  // Writes the French tables and the images the checks below depend on, hence ASSERT: without them
  // the later results would mean nothing.
  ASSERT_EQ(NavstampMain(ctx, "navstamp -lang fra -y -path " + path), 0);
  const std::string line = "Pages are stamped in FRA; the check was for ENU (-lang).\n";
  console.Out.clear();
  // Checked for ENU, the default, both pages would change, and that alone makes the status 2. The
  // language line is not a problem, and the images are there from the first run, so the summary
  // says 0 problems.
  EXPECT_EQ(NavstampMain(ctx, "navstamp -check -path " + path), 2);
  // The second search starts one byte after the first hit: two pages are in the wrong language,
  // but the line may come only once.
  const size_t at = console.Out.find(line);
  EXPECT_NE(at, std::string::npos) << console.Out;
  EXPECT_EQ(console.Out.find(line, at + 1), std::string::npos) << "said once";
  EXPECT_TRUE(console.Out.ends_with(line + "2 pages would change, 0 skipped, 0 problems.\n"))
      << console.Out;
  console.Out.clear();
  // Same pages, now checked in the language they were stamped in: nothing would change, so the
  // status is 0 and the language is not mentioned.
  EXPECT_EQ(NavstampMain(ctx, "navstamp -check -lang fra -path " + path), 0);
  EXPECT_EQ(console.Out.find("Pages are stamped"), std::string::npos) << console.Out;
}

// Two runs in one process, at the same time, each with its own context: a stop asked of one
// ends that one, and each console gets its own run's lines only.
TEST(NavstampMain, RunsWithTheirOwnContextsDoNotMeet) {
  const std::vector<std::string> toc = {"<li><a href=\"a.htm\">A</a></li>",
                                        "<li><a href=\"b.htm\">B</a></li>"};
  tScopedTempDir going, stopped;
  MakeHelpSet(going.Path(), toc, false);
  MakeHelpSet(stopped.Path(), toc, false);
  tFakeConsole goingConsole, stoppedConsole;
  tTestContext goingCtx(goingConsole), stoppedCtx(stoppedConsole);
  // Asked before the thread starts, so the stop is already waiting when the run begins and the
  // count in its message is sure to be 0 of 2.
  stoppedCtx.StopFlag.Ask(2);
  int status = -1;
  std::string stopLine;
  std::thread other([&] {
    // The exception has to be caught inside the thread; one that left the thread's function would
    // end the whole process.
    try {
      NavstampMain(stoppedCtx, "navstamp -y -path \"" + stopped.Path() + "\"");
    } catch (const tStopped& e) {
      stopLine = e.what();
    }
  });
  status = NavstampMain(goingCtx, "navstamp -y -path \"" + going.Path() + "\"");
  // `stopLine` and the stopped run's console belong to the other thread until this point, so all
  // the checks come after it.
  other.join();

  EXPECT_EQ(status, 0);
  // a.htm does not name b.htm as MakeHelpSet writes it, so a hit means that the table was put in.
  EXPECT_NE(ReadFileBytes(going.Path() + "a.htm").find("b.htm"), std::string::npos);
  // Each console names the help directory as the run made it absolute: by its own name.
  const auto named = [](const std::string& out, const tScopedTempDir& dir) {
    // Drops the separator at the end of the path, takes the last name and puts the separator back:
    // "/tmp/x1/" gives "x1/". With it, "x1" is not found in the name "x12".
    const std::string path = dir.Path().substr(0, dir.Path().size() - 1);
    return out.find(path.substr(path.find_last_of("/\\") + 1) + plat::kPathSep) !=
           std::string::npos;
  };
  EXPECT_FALSE(named(goingConsole.Out, stopped)) << goingConsole.Out;
  EXPECT_TRUE(named(goingConsole.Out, going)) << goingConsole.Out;
  EXPECT_EQ(stopLine, "Stopped after 0 of 2 pages; run again with -restamp to finish.");
  // Byte for byte what MakeHelpSet wrote: the stopped run left the first page alone.
  EXPECT_EQ(ReadFileBytes(stopped.Path() + "a.htm"), "<html>\n<body>\n<p>A</p>\n</html>\n");
  EXPECT_FALSE(named(stoppedConsole.Out, going)) << stoppedConsole.Out;
  EXPECT_TRUE(named(stoppedConsole.Out, stopped)) << stoppedConsole.Out;
}

}  // namespace
