/*
 * Gives the tests their surroundings: scratch directories, raw file access, a scripted console,
 * and conversions between documents and plain lists of lines. The console takes its input from a
 * queue and records output with uniform line ends, so expected texts are the same on each
 * platform. Other helpers turn a failed save or a faulty help text into a string, so that a test
 * can compare it and show the difference.
 */
#include "TestUtil.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Errors.h"
#include "Platform.h"

namespace fs = std::filesystem;

// An empty variable counts like an unset one.
static std::string DefaultTempBase() {
  const char* root = std::getenv("HELPTOOLS_TEST_TMP");
  return root && *root ? std::string(root) : fs::temp_directory_path().string();
}

tScopedTempDir::tScopedTempDir() : tScopedTempDir(DefaultTempBase()) {}

tScopedTempDir::tScopedTempDir(const std::string& base) {
  // The serial keeps names apart within one process. Another process may draw the same random
  // number, and then create_directory returns false and the loop tries the next name.
  static std::atomic<int> serial{0};
  std::error_code ec;
  // Whatever stops this shows in create_directory below, with the path that failed.
  fs::create_directories(base, ec);
  for (;;) {
    fs::path p =
        fs::path(base) / ("t" + std::to_string(std::rand()) + "_" + std::to_string(serial++));
    if (fs::create_directory(p, ec)) {
      path_ = p.string() + plat::kPathSep;
      return;
    }
    // A name already taken means another try; any other failure would repeat for ever.
    if (ec && ec != std::errc::file_exists)
      throw fs::filesystem_error("cannot make a scratch directory", p, ec);
  }
}

tScopedTempDir::~tScopedTempDir() {
  std::error_code ec;
  // Read-only entries would stop the removal on Windows: make everything writable first.
  // A destructor must not throw: every step takes an error code (a path the system cannot
  // take, one too long for Windows, ends the walk).
  fs::recursive_directory_iterator it(path_, ec), end;
  for (std::error_code each; !ec && it != end; it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, each);
  fs::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Binary mode keeps Windows from turning "\n" into "\r\n", so the file holds exactly the bytes
  // given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool PathExists(const std::string& path) {
  // With an error code the query does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string ListNames(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no specified order, so sorting is what makes the result comparable.
  std::sort(names.begin(), names.end());
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// Appends `text` to `to` with the platform's line ends turned into "\n".
static void AppendWithLf(std::string& to, std::string_view text) {
  std::string_view end = plat::kConsoleLineEnd;
  size_t i = 0;
  while (i < text.size()) {
    // Near the end of the text substr gives a shorter piece, which cannot match, so a lone first
    // character of a line end is kept as it is.
    if (text.substr(i, end.size()) == end) {
      to += '\n';
      i += end.size();
    } else {
      to += text[i++];
    }
  }
}

bool tFakeConsole::Write(std::string_view text) {
  if (FailWrites) return false;
  AppendWithLf(Out, text);
  return true;
}

void tFakeConsole::WriteError(std::string_view text) {
  AppendWithLf(Err, text);
}

tReadResult tFakeConsole::ReadLine(std::string& line) {
  // Counted before any outcome is chosen, so failed reads are included. A failed read leaves
  // `line` untouched, while the end of input clears it.
  ++Reads;
  if (FailReads) return tReadResult::Failed;
  if (Input.empty()) {
    line.clear();
    return tReadResult::End;
  }
  line = Input.front();
  Input.pop_front();
  return tReadResult::Line;
}

plat::tFileSpot SpotOf(const plat::tDirectory& dir, const std::string& name) {
  plat::tInputFile in;
  plat::tFileSpot spot;
  if (in.OpenBeneath(dir, name, spot) != plat::tOpenResult::Opened) {
    throw std::runtime_error("cannot open " + dir.Path() + name);
  }
  return spot;
}

void FillDoc(tTxtFile& doc, const std::vector<std::string>& lines) {
  doc.Clear();
  for (const std::string& line : lines) doc.InsertLine(line);
}

std::vector<std::string> DocLines(const tTxtFile& doc) {
  std::vector<std::string> lines;
  for (const strrec* rec = doc.FirstLine(); rec; rec = rec->Next()) lines.emplace_back(rec->Text());
  return lines;
}

std::string SaveFailure(tTxtFile& doc) {
  try {
    doc.Save();
  } catch (const tFatalError& e) {
    return e.what();
  }
  return "no error";
}

std::string ExpectedSaveError(const tSaveFault& fault, const std::string& path) {
  return std::string(fault.What) + " \"" + plat::AbsolutePath(path) + "\". " +
         plat::ErrorText(fault.Code);
}

// Looks at every occurrence, since the first may lie inside a longer word. For "-h" in "--html
// -h", the hit at 1 has "-" before it and is refused; the one at 7 counts. Either end of the text
// serves as a blank.
static bool NamesWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    const char before = at > 0 ? text[at - 1] : ' ';
    const char after = end < text.size() ? text[end] : ' ';
    if (std::string_view(" [(").find(before) != std::string_view::npos &&
        std::string_view(" ,])").find(after) != std::string_view::npos)
      return true;
  }
  return false;
}

std::string HelpTextFaults(const std::string& help, const std::vector<optionrec>& table) {
  std::string faults;
  for (const optionrec& row : table) {
    for (const std::string& word : row.OptWords)
      if (!NamesWord(help, word)) faults += "no " + word + "; ";
  }
  for (const char* status : {"0", "1", "2", "128+n"}) {
    // The status must follow a line break and exactly three blanks, so a number in running text
    // does not satisfy the check.
    if (help.find(std::string("\n   ") + status + " ") == std::string::npos)
      faults += std::string("no status ") + status + "; ";
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // The longest line accepted has 79 bytes; getline has already taken off the line break.
    if (line.size() >= 80) faults += "too long: " + line + "; ";
  }
  return faults;
}
