/*
 * Splits a command line into words, stores option values in a table the caller supplies, and
 * writes out the messages, the usage and the help. TakeOptions works on the tokens that
 * CommandTokens gives, and its result goes to ReportParse; InfoRequestOf looks at tokens for a
 * lone help or version word. The parser prints nothing: it gathers problems in its result and goes
 * on, so that one run can report several.
 */
#include "CmdLine.h"

#include "Console.h"
#include "Problems.h"
#include "StrUtil.h"

static void FinishToken(std::string& token, tTokenList& tokens) {
  if (token.empty()) return;
  // SplitParams drops the quotes that delimit, so the pair removed here is one that stood inside
  // single quotes: '"a b"' ends as a b.
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
    token = token.substr(1, token.size() - 2);
  tokens.push_back(token);
  token.clear();
}

// Quotes may open and close within a word, so that a" b"c is the one token a bc. A semicolon
// outside quotes ends the whole line; inside them it is kept, as are spaces and commas. An
// unclosed quote runs to the end of the text. Tokens are appended to what the list already holds.
void SplitParams(const std::string& text, tTokenList& tokens) {
  enum { InToken, InDouble, InSingle, Between } state = InToken;
  std::string token;
  for (char c : text) {
    bool separator = c == ' ' || c == ',' || c == '\t';
    switch (state) {
      case InToken:
      case Between:
        if (c == ';') {
          FinishToken(token, tokens);
          return;
        }
        if (c == '"') {
          state = InDouble;
        } else if (c == '\'') {
          state = InSingle;
        } else if (separator) {
          // In Between the token is already empty, so a run of separators, as in "a, b", yields no
          // empty tokens.
          if (state == InToken) FinishToken(token, tokens);
          state = Between;
        } else {
          token += c;
          state = InToken;
        }
        break;
      case InDouble:
        if (c == '"')
          state = InToken;
        else
          token += c;
        break;
      case InSingle:
        if (c == '\'')
          state = InToken;
        else
          token += c;
        break;
    }
  }
  FinishToken(token, tokens);
}

tTokenList CommandTokens(const std::string& commandLine) {
  tTokenList tokens;
  SplitParams(commandLine, tokens);
  // The first token is the program's own name. The test matters because erasing from an empty list
  // is undefined.
  if (!tokens.empty()) tokens.erase(tokens.begin());
  return tokens;
}

namespace {

// Serves one run: the result and the waiting option carry over from token to token. It writes into
// the caller's table and keeps a pointer to one of its rows, so the table must not be resized
// meanwhile.
class tParser {
 public:
  tParser(std::vector<optionrec>& table, const tParserSettings& settings)
      : table_(table), settings_(settings) {}

  tParseResult Run(const tTokenList& tokens) {
    for (const std::string& t : tokens) Take(t);
    // An option still waiting is reported instead of a missing directory, since its lost value may
    // be the cause; the usage is then not asked for.
    if (pending_) {
      Report("Error: -" + pending_->OptName + " parameter used without a value.");
      result_.PendingAtEnd = true;
    } else if (optionrec* dir = Find(settings_.DirOptName); !dir || dir->OptValue.empty()) {
      result_.ShowUsage = true;
      result_.ErrorFlag = true;
    }
    return result_;
  }

 private:
  void Take(const std::string& t) {
    bool dash = t.starts_with("-");
    // The word after a value option is its value even when the table also lists it as an option. A
    // value cannot begin with a dash, and quoting does not change that, as the quotes are gone by
    // now.
    if (pending_ && !dash) {
      pending_->OptValue = t;
      pending_->OptGiven = true;
      if (pending_->OptValues) pending_->OptValues->push_back(t);
      pending_ = nullptr;
      return;
    }
    std::string lower = LowerAscii(t);
    // Only the typed word is lowered, so the table's words must be in lower case to match.
    optionrec* row = FindWord(lower);
    if (!dash && !row) {
      Report("Syntax error: What does \"" + t + "\" mean?");
      return;
    }
    if (pending_) {
      Report("Syntax error: -" + pending_->OptName + " parameter used without a value.");
      return;
    }
    if (!row) {
      Report("Syntax error: " + lower + " parameter is unrecognized.");
    } else if (row->OptTakesValue) {
      // Rows with a list in OptValues may be repeated, and each value is added to it; OptValue
      // holds the latest.
      if (row->OptGiven && !row->OptValues) {
        Report("Error: -" + row->OptName + " parameter specified more than once.");
      }
      // Set after a repeat is reported too, so that the repeated option's value is taken as such
      // and not reported as an unknown word.
      pending_ = row;
    } else if (row->OptFlag) {
      *row->OptFlag = true;
    }
  }

  void Report(const std::string& message) {
    result_.Problems.push_back(message);
    result_.ErrorFlag = true;
  }

  optionrec* FindWord(const std::string& word) {
    for (optionrec& row : table_)
      for (const std::string& w : row.OptWords)
        if (w == word) return &row;
    return nullptr;
  }

  optionrec* Find(const std::string& name) {
    for (optionrec& row : table_)
      if (row.OptName == name) return &row;
    return nullptr;
  }

  std::vector<optionrec>& table_;
  const tParserSettings& settings_;
  optionrec* pending_ = nullptr;
  tParseResult result_;
};

}  // namespace

tParseResult TakeOptions(const tTokenList& tokens, std::vector<optionrec>& table,
                         const tParserSettings& settings) {
  return tParser(table, settings).Run(tokens);
}

// Beside other tokens these words get no special treatment and are left to the option table.
tInfoRequest InfoRequestOf(const tTokenList& tokens) {
  if (tokens.size() != 1) return tInfoRequest::None;
  const std::string word = LowerAscii(tokens[0]);
  if (word == "--help") return tInfoRequest::Help;
  if (word == "--version") return tInfoRequest::Version;
  return tInfoRequest::None;
}

static void WriteUsage(const tContext& ctx, const tParserSettings& settings) {
  WriteMsg(ctx, "");
  for (const std::string& line : settings.SyntaxLines) WriteMsg(ctx, line);
  WriteMsg(ctx, "");
  for (const std::string& line : settings.ExampleLines) WriteMsg(ctx, line);
  WriteMsg(ctx, "");
}

int WriteHelp(const tContext& ctx, const tParserSettings& settings) {
  WriteUsage(ctx, settings);
  for (const std::string& line : settings.HelpLines) WriteMsg(ctx, line);
  return 0;
}

int WriteVersion(const tContext& ctx, const std::string& program) {
  // The version macro must be a string literal, as it is joined to the one before it.
  WriteMsg(ctx, program + " (helptools) " HELPTOOLS_VERSION);
  WriteMsg(ctx, "MIT License. Copyright (c) 2026 the helptools authors.");
  return 0;
}

// Problems come out in the order they were found, before the usage. A missing directory has no
// message of its own in the list: the usage text stands for it.
void ReportParse(const tContext& ctx, const tParseResult& parsed, const tParserSettings& settings,
                 tProblems& problems) {
  for (const std::string& problem : parsed.Problems) {
    // The pause lets a console window show the message until Enter is pressed.
    if (settings.PauseAfterError) {
      problems.ReportAndWait(problem);
    } else {
      problems.Report(problem);
    }
  }
  if (!parsed.ShowUsage) return;
  WriteUsage(ctx, settings);
  problems.Count();  // the command line lacks its directory
}
