/*
 * Runs VellumfixMain on complete command lines and checks the exit status, the text written to a
 * fake console, the number of times it was read and, where a page exists, the bytes left on disk.
 * The console and context are made anew for every run, so output and read counts belong to one
 * command line alone. Expected output is put together from the shared banner and usage text plus
 * what a case adds. The later tests turn to -strict, where pauses disappear and the closing
 * summary and status 2 take their place.
 */
#include "Vellumfix.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Platform.h"
#include "TestUtil.h"

namespace {

const std::string kBanner = "Vellumfix v02  (11/24/08)\nby Havrelin\n\n";
// Built from SyntaxLines and ExampleLines in VellumfixParserSettings, so a change to either has to
// be made here too.
const std::string kUsage =
    "\n Syntax:  vellumfix -path <directory>\n\n Example: vellumfix -path c:\\test\n\n";

TEST(VellumfixMain, CommandLineMistakesAreReportedWithAPauseEach) {
  // Both spellings of an option share one row of the option table, which is why a mistake with
  // -path is reported as -dir and one with -year as -date.
  struct tCase {
    const char* args;
    std::string messages;
    // Counts error lines, not the usage text: "-date -path x" prints one error and the usage and
    // pauses once, while a bare run prints the usage and does not pause.
    int pauses;
  } cases[] = {
      {"", kUsage, 0},
      {"/Y", kUsage, 0},
      {"-y -Y /y", kUsage, 0},
      {"-path", "Error: -dir parameter used without a value.\n", 1},
      {"-dir", "Error: -dir parameter used without a value.\n", 1},
      {"-year", "Error: -date parameter used without a value.\n", 1},
      {"-path x -date", "Error: -date parameter used without a value.\n", 1},
      {"-dir a -PATH b", "Error: -dir parameter specified more than once.\n", 1},
      {"-date 1 -year 2 -path x", "Error: -date parameter specified more than once.\n", 1},
      {"-dir -y x", "Syntax error: -dir parameter used without a value.\n", 1},
      {"-date -path x", "Syntax error: -date parameter used without a value.\n" + kUsage, 1},
      {"-path x docs", "Syntax error: What does \"docs\" mean?\n", 1},
      {"-path x /q", "Syntax error: What does \"/q\" mean?\n", 1},
      {"-path x -Foo", "Syntax error: -foo parameter is unrecognized.\n", 1},
      {"-path x -", "Syntax error: - parameter is unrecognized.\n", 1},
      {"one -two -path x -path",
       "Syntax error: What does \"one\" mean?\n"
       "Syntax error: -two parameter is unrecognized.\n"
       "Error: -dir parameter specified more than once.\n"
       "Error: -dir parameter used without a value.\n",
       4},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.args);
    tFakeConsole console;
    tTestContext ctx(console);
    // Six answers cover the four pauses of the longest case, so one pause too many shows up as a
    // wrong read count.
    console.Input = {"", "", "", "", "", ""};
    // None of the cases has -strict, so the status stays 0 however many mistakes were reported.
    EXPECT_EQ(VellumfixMain(ctx, std::string("vellumfix ") + c.args), 0);
    // Nothing is processed after a mistake: a location "x", "a" or "b" would be reported as
    // an empty listing.
    EXPECT_EQ(console.Out, kBanner + c.messages);
    EXPECT_EQ(console.Reads, c.pauses);
  }
}

TEST(VellumfixMain, DateAndSwitchChangeNothing) {
  // The rewrite changes both the cellpadding value and the line ends, so a page that was left
  // alone cannot pass for a rewritten one.
  const std::string page = "<html>\n<body>\n<table cellpadding=\"2\">\n";
  const std::string rewritten = "<html>\r\n<body>\r\n<table cellpadding=\"0\">\r\n";
  // The values "x" and "11/24/08" show that a date is taken as it comes, and that slashes inside a
  // value do not make it a switch.
  for (const char* extra : {"", "-date 2009", "-YEAR x -y", "/y -Date 11/24/08 /Y"}) {
    SCOPED_TRACE(extra);
    tScopedTempDir temp;
    WriteFileBytes(temp.Path() + "bookshelf.html", page);
    tFakeConsole console;
    tTestContext ctx(console);
    // The quoted program path contains a space and has to be dropped as one word; a leftover
    // "dir\vellumfix.exe" would be reported as a mistake. On Windows the location ends in a
    // backslash just before its closing quote, which must still close it.
    EXPECT_EQ(VellumfixMain(ctx, "\"c:\\prog dir\\vellumfix.exe\" " + std::string(extra) +
                                     " -PATH \"" + temp.Path() + "\""),
              0);
    EXPECT_EQ(console.Out, kBanner);
    EXPECT_EQ(console.Reads, 0);
    EXPECT_EQ(ReadFileBytes(temp.Path() + "bookshelf.html"), rewritten);
  }
}

TEST(VellumfixMain, LocationIsUsedAsTyped) {
  tScopedTempDir temp;
  // Spaces and capitals in the name show that single quotes hold it together and that its case is
  // kept. The message adds a separator because a name without an .html or .htm ending is taken as
  // a directory.
  const std::string missing = temp.Path() + "No Such Dir";
  tFakeConsole console;
  tTestContext ctx(console);
  EXPECT_EQ(VellumfixMain(ctx, "vellumfix -path '" + missing + "'"), 0);
  EXPECT_EQ(console.Out,
            kBanner + "Error: No input file[s] found in " + missing + plat::kPathSep + "\n");
  EXPECT_EQ(console.Reads, 1);
}

TEST(VellumfixMain, EmptyCommandLine) {
  tFakeConsole console;
  tTestContext ctx(console);
  // Here even the program's own name is absent, and the result must still be that of a bare run.
  EXPECT_EQ(VellumfixMain(ctx, ""), 0);
  EXPECT_EQ(console.Out, kBanner + kUsage);
  EXPECT_EQ(console.Reads, 0);
}

// --help or --version as the one word of the command line, in any case: the usage text of
// a bare run and the rest of the help, or the version. Status 0, no pause.
TEST(VellumfixMain, HelpAndVersionAloneOnTheCommandLine) {
  for (const char* line : {"vellumfix --help", "vellumfix.exe --Help", "vellumfix '--version'"}) {
    SCOPED_TRACE(line);
    tFakeConsole console;
    tTestContext ctx(console);
    // With input from a terminal a pause would also write its prompt to the error stream, so an
    // empty Err is a second proof that none took place.
    console.InputFromTerminal = true;
    console.Input = {""};
    EXPECT_EQ(VellumfixMain(ctx, line), 0);
    EXPECT_EQ(console.Reads, 0);
    EXPECT_EQ(console.Err, "");  // no "(press Enter to go on)"
    // The version is written before the banner would be, so the whole output is compared without
    // it.
    if (std::string(line).find("version") != std::string::npos) {
      EXPECT_EQ(console.Out, "vellumfix (helptools) " HELPTOOLS_VERSION
                             "\nMIT License. Copyright (c) 2026 the helptools authors.\n");
      continue;
    }
    ASSERT_TRUE(console.Out.starts_with(kBanner + kUsage)) << console.Out;
    // The option table holds pointers to these fields, so they must outlive it.
    tVellumSwitches switches;
    EXPECT_EQ(HelpTextFaults(console.Out, VellumfixOptions(switches)), "");
  }
}

// Beside any other word they are unknown options, reported with a pause as before, and a
// strict run ends with status 2.
TEST(VellumfixMain, HelpAndVersionBesideOtherWordsAreMistakes) {
  tScopedTempDir temp;
  // A rewrite would turn the line end into CRLF, so finding these same bytes afterwards proves the
  // page was not saved. That also lets one folder serve all the cases.
  WriteFileBytes(temp.Path() + "bookshelf.html", "<body>\n");
  const std::string path = "\"" + temp.Path() + "\"";
  struct tCase {
    std::string args;
    std::string out;  // after the banner
    int status;
  } cases[] = {
      {"--help -y", "Syntax error: --help parameter is unrecognized.\n" + kUsage, 0},
      {"--version --help",
       "Syntax error: --version parameter is unrecognized.\n"
       "Syntax error: --help parameter is unrecognized.\n" +
           kUsage,
       0},
      {"-path " + path + " --VERSION", "Syntax error: --version parameter is unrecognized.\n", 0},
      {"--help -strict -path " + path,
       "Syntax error: --help parameter is unrecognized.\n0 pages rewritten, 0 skipped, 1 "
       "problem.\n",
       2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.args);
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input = {"", ""};
    EXPECT_EQ(VellumfixMain(ctx, "vellumfix " + c.args), c.status);
    EXPECT_EQ(console.Out, kBanner + c.out);
    EXPECT_EQ(ReadFileBytes(temp.Path() + "bookshelf.html"), "<body>\n");
  }
}

TEST(VellumfixMain, StrictRunsNeverPauseAndEndWithStatus2AfterAProblemOrNoWork) {
  struct tCase {
    const char* name;
    std::string args;  // "@" stands for the directory
    std::string page;  // bookshelf.html; "" for none, "/" for a directory of that name
    // A page without a body tag is still saved, yet its reported problem makes the status 2. In
    // the case with -foo before -strict nothing pauses either, because the whole line is parsed
    // before the first mistake is reported.
    int status;
    std::string summary;
  } cases[] = {
      {"a clean run", "-path @ -strict", "<html>\n<body>\n<table cellpadding=\"2\">\n", 0,
       "1 page rewritten, 0 skipped, 0 problems."},
      {"no bookshelf page: no work", "-Strict -path @", "", 2,
       "0 pages rewritten, 0 skipped, 1 problem."},
      {"a page that cannot be read", "-path @ -strict", "/", 2,
       "0 pages rewritten, 1 skipped, 1 problem."},
      {"a page without <body", "-path @ -strict", "<table>\n", 2,
       "1 page rewritten, 0 skipped, 1 problem."},
      {"mistakes before and after the switch", "-path @ -foo -strict x", "<body>\n", 2,
       "0 pages rewritten, 0 skipped, 2 problems."},
      {"no such directory", "-strict -path @missing", "", 2,
       "0 pages rewritten, 0 skipped, 1 problem."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir temp;
    if (c.page == "/") {
      std::filesystem::create_directory(temp.Path() + "bookshelf.html");
    } else if (!c.page.empty()) {
      WriteFileBytes(temp.Path() + "bookshelf.html", c.page);
    }
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input = {"", "", ""};
    std::string args = c.args;
    // Every case needs an "@", since replace throws when find returns npos. The quotes enclose the
    // directory alone, so in "@missing" the closing quote comes before the last part of the name.
    args.replace(args.find('@'), 1, "\"" + temp.Path() + "\"");
    EXPECT_EQ(VellumfixMain(ctx, "vellumfix " + args), c.status);
    // The newline in front makes sure the summary is a whole line and not the tail of a longer
    // one.
    EXPECT_TRUE(console.Out.ends_with("\n" + c.summary + "\n")) << console.Out;
    EXPECT_EQ(console.Reads, 0);
  }
}

// A strict run that rewrote nothing, with nothing reported, says why in one line before
// its summary, which counts it as the problem that makes the status 2; a run that reported
// its problem, or a run without -strict, does not.
TEST(VellumfixMain, StrictSaysWhyNothingWasRewritten) {
  struct tCase {
    const char* name;
    const char* file;  // a file in the folder; "/" makes bookshelf.html a directory
    const char* flags;
    std::string why;  // the line before the summary; "" for none
  } cases[] = {
      {"no bookshelf page", "index.html", "-strict", "Error: No bookshelf.html found in @"},
      {"a bookshelf.htm", "Bookshelf.HTM", "-strict",
       "Error: No bookshelf.html found in @ (Bookshelf.HTM is not rewritten)"},
      {"a page that cannot be read", "/", "-strict", ""},
      {"without -strict", "bookshelf.htm", "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir temp;
    // Converted to a string because comparing two char pointers would compare addresses, not text.
    if (std::string(c.file) == "/")
      std::filesystem::create_directory(temp.Path() + "bookshelf.html");
    else
      WriteFileBytes(temp.Path() + c.file, "<body>\n");
    tFakeConsole console;
    tTestContext ctx(console);
    console.Input = {""};
    const int status = VellumfixMain(ctx, "vellumfix -path \"" + temp.Path() + "\" " + c.flags);
    // Without -strict the run returns 0 before it reaches either the reason or the summary.
    EXPECT_EQ(status, std::string(c.flags).empty() ? 0 : 2);
    std::string why = c.why;
    if (!why.empty()) why.replace(why.find('@'), 1, temp.Path());
    const bool said = console.Out.find("Error: No bookshelf.html") != std::string::npos;
    // An unreadable page counts as skipped and was already reported, so the reason must be absent
    // there.
    EXPECT_EQ(said, !why.empty()) << console.Out;
    if (!why.empty()) {
      // The count of 1 comes from the reason line itself, as nothing else was reported in these
      // cases.
      EXPECT_TRUE(console.Out.ends_with(why + "\n0 pages rewritten, 0 skipped, 1 problem.\n"))
          << console.Out;
    }
  }
}

}  // namespace
