/*
 * Checks the tokenizer, the option parser and the information requests against fixed command
 * lines. The parser tests send their tokens through TakeOptions, which fills the table's rows, and
 * then ReportParse, which writes to a fake console; they compare the captured text, the stored
 * values and the problem count. Several of them cut their text with SplitParams first, so a
 * tokenizer fault shows up there too.
 */
#include "CmdLine.h"

#include <gtest/gtest.h>

#include "Errors.h"
#include "Problems.h"
#include "TestUtil.h"

// Puts each token in brackets, so that one string shows where tokens begin and end: "a  b" becomes
// "[a][b]", and an empty token would show as "[]".
static std::string Split(const std::string& text) {
  tTokenList tokens;
  SplitParams(text, tokens);
  std::string out;
  for (const std::string& t : tokens) out += "[" + t + "]";
  return out;
}

// The less obvious rules: empty quotes give no token, an unclosed quote runs to the end of the
// text, and a quote of one kind is plain text inside the other. A backslash escapes nothing, so
// the quote after "c:\dir\" closes the group.
TEST(SplitParams, TokenizesCommandLines) {
  struct tCase {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {"prog", "[prog]"},
      {"a  b\tc,d", "[a][b][c][d]"},
      {",, a ,", "[a]"},
      {"-path \"C:\\My Docs\\help\"", "[-path][C:\\My Docs\\help]"},
      {"-path 'C:\\My Docs\\help'", "[-path][C:\\My Docs\\help]"},
      {"-path c:\\a,b", "[-path][c:\\a][b]"},
      {"-path c:\\help ; a note", "[-path][c:\\help]"},
      {"-path c:\\help;x", "[-path][c:\\help]"},
      {"ab\"c d\"e", "[abc de]"},
      {"a \"\" b ''", "[a][b]"},
      {"a \"b c", "[a][b c]"},
      {"'\"x\"'", "[x]"},
      {"'a\"b'", "[a\"b]"},
      {"\"a'b;c,d\"", "[a'b;c,d]"},
      {"\"c:\\dir\\\" next", "[c:\\dir\\][next]"},
      {"\"C:\\Program Files\\navstamp.exe\" -y", "[C:\\Program Files\\navstamp.exe][-y]"},
      {"'\"'", "[\"]"},
  };
  for (const tCase& c : cases) EXPECT_EQ(Split(c.text), c.tokens) << c.text;
}

namespace {

// navstamp's table: enough to exercise every rule of the parser.
struct tTable {
  // The third row's OptFlag holds this member's address, so a copy of a tTable would still set the
  // flag of the one it was copied from.
  bool yes = false;
  std::vector<optionrec> rows;
  tParserSettings settings;
  tTable(bool pause = false) {
    // The name "dir" must equal the settings' DirOptName, which keeps its default here, or an
    // empty directory would not bring up the usage text. "ENU" is the value a case expects when it
    // gives no language.
    rows = {{"dir", {"-dir", "-path"}, true, "", false, nullptr},
            {"lang", {"-lang"}, true, "ENU", false, nullptr},
            {"", {"-y", "/y"}, false, "", false, &yes}};
    settings.PauseAfterError = pause;
    settings.SyntaxLines = {"S1", "S2"};
    settings.ExampleLines = {"E1"};
  }
};

// The usage text for the S1, S2 and E1 lines set in tTable, with an empty line before, between and
// after the two groups; it has to change along with them.
const char* kUsage = "\nS1\nS2\n\nE1\n\n";

// What a program does with its command line: TakeOptions, then ReportParse.
tParseResult TakeAndReport(const tContext& ctx, const tTokenList& tokens,
                           std::vector<optionrec>& table, const tParserSettings& settings,
                           tProblems& problems) {
  tParseResult parsed = TakeOptions(tokens, table, settings);
  ReportParse(ctx, parsed, settings, problems);
  return parsed;
}

}  // namespace

// A token starting with "-" is never taken as a value: in "-dir -lang fra" the second word brings
// the message, -dir goes on waiting and takes "fra", and the language stays "ENU". A slash word is
// taken, so "-dir /y" stores "/y" and leaves the switch off. A repeated -dir is an error but its
// last value stays, while a repeated -y is fine. Messages use the row's canonical name, so "-path"
// is reported as -dir.
TEST(ParseOptions, MessagesValuesAndOrder) {
  struct tCase {
    const char* line;
    const char* out;
    const char* dir;
    const char* lang;
    // With pendingAtEnd set, the missing value is the last message and no usage text follows,
    // though the directory may be empty.
    bool yes, error, pendingAtEnd;
  } cases[] = {
      {"", kUsage, "", "ENU", false, true, false},
      {"-PATH c:\\help /Y", "", "c:\\help", "ENU", true, false, false},
      {"-path c:\\a,b", "Syntax error: What does \"b\" mean?\n", "c:\\a", "ENU", false, true,
       false},
      {"-Foo -path x", "Syntax error: -foo parameter is unrecognized.\n", "x", "ENU", false, true,
       false},
      {"-path", "Error: -dir parameter used without a value.\n", "", "ENU", false, true, true},
      {"-dir -lang fra", "Syntax error: -dir parameter used without a value.\n", "fra", "ENU",
       false, true, false},
      {"-dir a -dir b", "Error: -dir parameter specified more than once.\n", "b", "ENU", false,
       true, false},
      {"- -path x", "Syntax error: - parameter is unrecognized.\n", "x", "ENU", false, true, false},
      {"-dir /y", "", "/y", "ENU", false, false, false},
      {"-y -y -path x", "", "x", "ENU", true, false, false},
      {"-path x -lang", "Error: -lang parameter used without a value.\n", "x", "ENU", false, true,
       true},
      {"docs /q -bad -path",
       "Syntax error: What does \"docs\" mean?\n"
       "Syntax error: What does \"/q\" mean?\n"
       "Syntax error: -bad parameter is unrecognized.\n"
       "Error: -dir parameter used without a value.\n",
       "", "ENU", false, true, true},
  };
  for (const tCase& c : cases) {
    // Made anew for each case, since the console gathers output and parsing writes into the rows.
    tFakeConsole console;
    tTestContext ctx(console);
    tTable t;
    tTokenList tokens;
    SplitParams(c.line, tokens);
    tProblems problems(ctx);
    tParseResult r = TakeAndReport(ctx, tokens, t.rows, t.settings, problems);
    EXPECT_EQ(console.Out, c.out) << c.line;
    EXPECT_EQ(t.rows[0].OptValue, c.dir) << c.line;
    EXPECT_EQ(t.rows[1].OptValue, c.lang) << c.line;
    EXPECT_EQ(t.yes, c.yes) << c.line;
    EXPECT_EQ(r.ErrorFlag, c.error) << c.line;
    EXPECT_EQ(r.PendingAtEnd, c.pendingAtEnd) << c.line;
    // PauseAfterError is off in this table, so not even the cases with errors read input.
    EXPECT_EQ(console.Reads, 0) << c.line;
  }
}

// The word is compared whole, not cut at "=", so no value is stored and the directory stays empty,
// which brings up the usage text as well.
TEST(ParseOptions, UnrecognizedOptionThenUsageText) {
  tFakeConsole console;
  tTestContext ctx(console);
  tTable t;
  tProblems problems(ctx);
  TakeAndReport(ctx, {"-dir=c:\\help"}, t.rows, t.settings, problems);
  EXPECT_EQ(problems.Total(), 2);  // the unknown word, and the usage text
  EXPECT_EQ(console.Out,
            "Syntax error: -dir=c:\\help parameter is unrecognized.\n" + std::string(kUsage));
}

TEST(ParseOptions, PausesAfterEachErrorButNotAfterUsage) {
  tFakeConsole console;
  tTestContext ctx(console);
  console.Input = {"", ""};
  tTable t(/*pause=*/true);
  tProblems problems(ctx);
  tParseResult r = TakeAndReport(ctx, {"a", "-b", "c"}, t.rows, t.settings, problems);
  EXPECT_TRUE(r.ErrorFlag);
  // Three messages and the usage text, which counts as one.
  EXPECT_EQ(problems.Total(), 4);
  // Three messages, three reads (the third at the end of input), no read for the usage text.
  EXPECT_EQ(console.Reads, 3);
  EXPECT_EQ(console.Out,
            "Syntax error: What does \"a\" mean?\n"
            "Syntax error: -b parameter is unrecognized.\n"
            "Syntax error: What does \"c\" mean?\n" +
                std::string(kUsage));
}

// Printing a problem can fail at two points, the write of the message and the read of the pause
// after it; both must come out as tFatalError.
TEST(ParseOptions, ConsoleFailureIsFatal) {
  tFakeConsole console;
  tTestContext ctx(console);
  console.FailWrites = true;
  tTable t;
  tProblems problems(ctx);
  EXPECT_THROW(TakeAndReport(ctx, {"-bad"}, t.rows, t.settings, problems), tFatalError);
  // Writes have to work again, or the second call would throw at its message and never reach the
  // read.
  console.FailWrites = false;
  console.FailReads = true;
  tTable paused(/*pause=*/true);
  EXPECT_THROW(TakeAndReport(ctx, {"-bad"}, paused.rows, paused.settings, problems), tFatalError);
}

// The quoted path holds a blank but is one token, so dropping the first token removes all of it.
TEST(CommandTokens, DropsTheProgramPath) {
  EXPECT_EQ(CommandTokens("\"C:\\My Tools\\navstamp.exe\" -path x"), (tTokenList{"-path", "x"}));
  EXPECT_EQ(CommandTokens(""), tTokenList{});  // no path to drop: nothing happens
}

// The request is judged on tokens, not on the raw text: quotes around the word are gone by then,
// and ";" cuts off the "-y" after "--Version", which leaves a lone word. Two words make a run's
// command line, even the same one twice.
TEST(InfoRequestOf, OnlyALoneHelpOrVersionWord) {
  struct tCase {
    const char* line;
    tInfoRequest request;
  } cases[] = {
      {"--help", tInfoRequest::Help},
      {"--HELP", tInfoRequest::Help},
      {"\"--help\"", tInfoRequest::Help},
      {"--version", tInfoRequest::Version},
      {"--Version ;-y", tInfoRequest::Version},
      {"", tInfoRequest::None},
      {"-help", tInfoRequest::None},
      {"help", tInfoRequest::None},
      {"--helps", tInfoRequest::None},
      {"-version", tInfoRequest::None},
      {"--help -y", tInfoRequest::None},
      {"-path x --help", tInfoRequest::None},
      {"--help --help", tInfoRequest::None},
      {"--version --help", tInfoRequest::None},
  };
  for (const tCase& c : cases) {
    tTokenList tokens;
    SplitParams(c.line, tokens);
    EXPECT_EQ(InfoRequestOf(tokens), c.request) << c.line;
  }
}

// The help begins with the usage text a run without a directory prints.
TEST(WriteHelp, UsageTextThenTheHelpLines) {
  tFakeConsole console;
  tTestContext ctx(console);
  tTable t;
  // The empty entry must come out as an empty line, not be left out.
  t.settings.HelpLines = {"H1", "", "H2"};
  EXPECT_EQ(WriteHelp(ctx, t.settings), 0);
  EXPECT_EQ(console.Out, std::string(kUsage) + "H1\n\nH2\n");
}
