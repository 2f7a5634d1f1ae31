// POSIX backend of the platform layer (Linux, macOS).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Errors.h"
#include "Platform.h"

namespace plat {

void InitProcess() {
  // A closed pipe on standard output must show as a failed write, not kill the process.
  signal(SIGPIPE, SIG_IGN);
}

// --- Command line -------------------------------------------------------------------------

// Quotes one argument so that SplitParams gives it back as one token: runs without single
// quotes go between single quotes, and each single quote between double quotes. SplitParams
// drops a double quote from both ends of a token, so an argument that has one at both ends
// gets one more pair to lose.
static std::string QuoteArg(const std::string& arg) {
  const bool wrap = arg.size() >= 2 && arg.front() == '"' && arg.back() == '"';
  const std::string text = wrap ? '"' + arg + '"' : arg;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\'') {
      out += "\"'\"";
      ++i;
      continue;
    }
    size_t j = text.find('\'', i);
    if (j == std::string::npos) j = text.size();
    out += '\'';
    out.append(text, i, j - i);
    out += '\'';
    i = j;
  }
  return out;
}

std::string RawCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += QuoteArg(argv[i]);
  }
  return line;
}

// --- Console ------------------------------------------------------------------------------

void ShowMessageBox(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

const char kConsoleLineEnd[] = "\n";

bool StdErrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

// --- Paths --------------------------------------------------------------------------------

const char kPathSep = '/';

bool IsDirSep(char c) {
  return c == '/';
}

std::string DirPart(std::string_view path) {
  size_t at = path.find_last_of('/');
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string WithTrailingSep(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string AbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    full = std::string(cwd) + "/" + path;
  }
  // Lexical clean-up: no symbolic links are resolved.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string seg = full.substr(i, j - i);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& seg : parts) {
    out += '/';
    out += seg;
  }
  if (out.empty()) out.push_back('/');
  // A trailing separator names the same directory: keep it, as the full-path service does.
  if (full.back() == '/' && out.back() != '/') out += '/';
  return out;
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return AbsolutePath(path);
  std::string out = real;
  std::free(real);
  return out;
}

std::string RealPathBelow(const std::string& realDir, const std::string& relative) {
  std::string path = realDir;
  if (path.empty() || path.back() != '/') path += '/';
  const std::string whole = path + relative;
  // Plain segments that are no symbolic links add nothing to resolve.
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string_view segment(relative.data() + start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return RealPath(whole);
    path.append(segment);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return RealPath(whole);
    path += '/';
    start = end + 1;
  }
  path.pop_back();
  return path;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Windows wildcard matching: "*" any run, "?" one character; "*.*" matches every name.
static bool Matches(const char* pat, const char* name) {
  if (std::strcmp(pat, "*.*") == 0) return true;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pat == '?' || *pat == *name) {
      ++pat;
      ++name;
    } else if (*pat == '*') {
      star = pat++;
      resume = name;
    } else if (star) {
      pat = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pat == '*') ++pat;
  return *pat == 0;
}

std::vector<std::string> ListDirectory(const std::string& pattern) {
  std::vector<std::string> names;
  std::string dir = DirPart(pattern);
  std::string mask = pattern.substr(dir.size());
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (Matches(mask.c_str(), e->d_name)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

std::string LastErrorText() {
  return ErrorText(errno);
}

std::string ErrorText(int code) {
  return std::strerror(code);
}

// --- Reading ------------------------------------------------------------------------------

tInputFile::~tInputFile() {
  Close();
}

bool tInputFile::Open(const std::string& path) {
  Close();
  // Without O_NONBLOCK a FIFO with no writer would block the open for ever. Only regular
  // files are read: a FIFO, socket or device never counts as a page. The flag can stay:
  // it changes nothing for a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  handle_ = fd;
  return true;
}

long tInputFile::Read(char* buf, long size) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(handle_), buf, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void tInputFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

// --- Replacing a file ---------------------------------------------------------------------

const int kErrorDiskFull = ENOSPC;
const int kErrorAccessDenied = EACCES;

// The replacement file's own calls, through the test seam: an injected fault fails the call
// with its error code, as the system would.
static ssize_t WriteSome(int fd, const char* data, size_t size) {
  if (int code = tInjectedFault::Fails(tInjectedFault::Write, &size)) {
    errno = code;
    return -1;
  }
  return ::write(fd, data, size);
}

static int CloseFile(int fd) {
  int result = ::close(fd);
  if (int code = tInjectedFault::Fails(tInjectedFault::Close)) {
    errno = code;
    return -1;
  }
  return result;
}

static int RenameFile(const char* from, const char* to) {
  if (int code = tInjectedFault::Fails(tInjectedFault::Rename)) {
    errno = code;
    return -1;
  }
  return ::rename(from, to);
}

[[noreturn]] static void Fail(const char* what, const std::string& path, int err) {
  throw tFatalError(std::string(what) + " \"" + path + "\". " + ErrorText(err));
}

tReplacementFile::tReplacementFile(const std::string& target) : target_(target) {
  // A page that is a symbolic link is edited where the link points, and the link stays.
  struct stat st;
  bool exists = lstat(target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
    exists = stat(target_.c_str(), &st) == 0;
  }
  std::string dir = DirPart(target_);
  std::string base = target_.substr(dir.size());
  temp_ = dir + "." + base + ".XXXXXX";
  int fd = mkstemp(temp_.data());
  if (fd < 0) Fail("Cannot create file", AbsolutePath(target), errno);
  handle_ = fd;

  // The new file takes the old one's permission bits, with the owner's write bit added, and
  // its owner where we may set it; a new page gets the usual bits for a new file. They are
  // set now, from the look at the page above, so that Commit needs no second look.
  mode_t mode;
  if (exists) {
    mode = (st.st_mode & 07777) | S_IWUSR;
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give away: the page then belongs to whoever saved it, as with any editor.
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    const int err = errno;
    Discard();
    Fail("Cannot write file", AbsolutePath(target_), err);
  }
}

tReplacementFile::~tReplacementFile() {
  if (!committed_) Discard();
}

void tReplacementFile::Discard() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  ::unlink(temp_.c_str());
}

void tReplacementFile::Write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = WriteSome(static_cast<int>(handle_), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Cannot write file", AbsolutePath(target_), n < 0 ? errno : ENOSPC);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void tReplacementFile::Commit() {
  int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (CloseFile(fd) != 0) Fail("Cannot write file", AbsolutePath(target_), errno);
  if (RenameFile(temp_.c_str(), target_.c_str()) != 0)
    Fail("Cannot replace file", AbsolutePath(target_), errno);
  committed_ = true;
}

// --- Large blocks --------------------------------------------------------------------------

void* AllocateLargeBlock(size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // Only a hint: where huge pages are off or used up, the block keeps small pages.
  madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeLargeBlock(void* block, size_t size) {
  if (block) munmap(block, size);
}

// --- Embedded resources -------------------------------------------------------------------

static std::map<std::string, std::string_view>& Resources() {
  static std::map<std::string, std::string_view> table;
  return table;
}

tResourceRegistration::tResourceRegistration(const char* type, const char* name,
                                             const unsigned char* data, size_t size) {
  Resources()[std::string(type) + "/" + name] =
      std::string_view(reinterpret_cast<const char*>(data), size);
}

bool FindResource(const std::string& type, const std::string& name, std::string_view& bytes) {
  auto it = Resources().find(type + "/" + name);
  if (it == Resources().end()) return false;
  bytes = it->second;
  return true;
}

}  // namespace plat
