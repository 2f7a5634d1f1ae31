// POSIX backend of the platform layer (Linux, macOS).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>

#include "Errors.h"
#include "InjectedFault.h"
#include "IoChunk.h"
#include "Platform.h"
#include "TempName.h"
#include "Utf8.h"

#ifdef __APPLE__
#include <xlocale.h>  // nl_langinfo_l, uselocale
#endif
#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#endif
#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

namespace plat {

// --- Process and stop signals --------------------------------------------------------------------

// The one flag a signal handler can reach: constant-initialised, so that nothing runs on
// its first use.
static constinit tStopFlag processStopFlag;

tStopFlag& ProcessStopFlag() {
  return processStopFlag;
}

static void OnStopSignal(int sig) {
  processStopFlag.Ask(sig);
}

void InitProcess() {
  // Without SA_RESTART, so that a wait for a lock or for console input returns (EINTR) and
  // the run can stop at once.
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &stop, nullptr);
  }
  // A closed pipe on standard output must show as a failed write, not kill the process.
  signal(SIGPIPE, SIG_IGN);
}

// The bytes go to the console as they are: nothing to set, nothing to put back.
struct tUtf8Console::Impl {};
tUtf8Console::tUtf8Console() = default;
tUtf8Console::~tUtf8Console() = default;

// --- Texts ---------------------------------------------------------------------------------------

std::string ConsoleText(std::string_view text) {
  return std::string(text);
}

// `text` converted from the character set of the user's locale to UTF-8 in `out`; false when
// the locale names none but UTF-8 or the text is not valid in it. The process's own locale
// stays "C": only this conversion looks at the user's.
static bool FromLocaleCharset(std::string_view text, std::string& out) {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const std::string charset = nl_langinfo_l(CODESET, user);
  freelocale(user);
  if (charset.empty() || charset == "UTF-8") return false;
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(4 * text.size(), '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* to = out.data();
  size_t outLeft = out.size();
  const bool done = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &to, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return done && inLeft == 0 && IsValidUtf8(out);
}

std::string TextAsUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  if (FromLocaleCharset(text, out)) return out;
  out.clear();
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

bool IsTrailByte(std::string_view text, size_t at) {
  if (at >= text.size() || IsValidUtf8(text)) return false;
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const locale_t old = uselocale(user);
  std::mbstate_t state{};
  size_t i = 0;
  while (i < at) {
    size_t n = std::mbrlen(text.data() + i, text.size() - i, &state);
    if (n == 0 || n > text.size() - i) {  // a NUL, or no character of the locale's set
      n = 1;
      state = std::mbstate_t{};
    }
    i += n;
  }
  uselocale(old);
  freelocale(user);
  return i > at;
}

// --- Command line --------------------------------------------------------------------------------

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

// --- Console -------------------------------------------------------------------------------------

bool WriteStream(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

const char kConsoleLineEnd[] = "\n";

bool StdErrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool StdInIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

// --- Paths ---------------------------------------------------------------------------------------

const char kPathSep = '/';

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

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FileNameKey(std::string_view path) {
  return std::string(path);
}

bool StartsWithDrive(std::string_view) {
  return false;
}

size_t NameLength(std::string_view name) {
  return name.size();
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

// --- Directory listings --------------------------------------------------------------------------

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
  if (!mask.empty() && mask.find_first_of("*?") == std::string::npos) {
    // One name: asked of the directory directly instead of read from a listing of
    // thousands, with the same answer (an entry of any kind, in a directory we may read).
    // Where the directory does not answer (no search permission), the listing decides.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    struct stat st;
    const int found = fstatat(fd, mask.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    const int err = errno;
    ::close(fd);
    if (found == 0) return {mask};
    if (err == ENOENT) return names;
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (Matches(mask.c_str(), e->d_name)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

std::string FolderListError(const std::string& dir) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d) {
    closedir(d);
    return {};
  }
  return errno == ENOENT || errno == ENOTDIR ? std::string() : ErrorText(errno);
}

// --- Errors --------------------------------------------------------------------------------------

std::string LastErrorText() {
  return ErrorText(errno);
}

std::string ErrorText(int code) {
  return std::strerror(code);
}

const int kErrorDiskFull = ENOSPC;
const int kErrorAccessDenied = EACCES;

// A file as messages name it: its full path, in quotes.
static std::string Quoted(const std::string& path) {
  return '"' + AbsolutePath(path) + '"';
}

// The text of a failed step on the file `path`: "<what> \"<full path>\". <the system's reason>".
// Callers pass the path as they have it; it is made absolute here only.
static std::string FailureText(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + Quoted(path) + ". " + ErrorText(err);
}

[[noreturn]] static void Fail(const char* what, const std::string& path, int err) {
  throw tFatalError(FailureText(what, path, err));
}

// --- Directory locks -----------------------------------------------------------------------------

tDirectoryLock::~tDirectoryLock() {
  Release();
}

void tDirectoryLock::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

static int LockOperation(tDirectoryLock::tMode mode) {
  return mode == tDirectoryLock::Shared ? LOCK_SH : LOCK_EX;
}

tDirectoryLock::tResult tDirectoryLock::Try(const std::string& dir, tMode mode) {
  Release();
  dir_ = dir;
  mode_ = mode;
  // Read access, not O_PATH: flock refuses a descriptor opened only for its path.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Unavailable;
  handle_ = fd;
  if (flock(fd, LockOperation(mode) | LOCK_NB) == 0) return Taken;
  if (errno == EWOULDBLOCK || errno == EINTR) return Busy;
  Release();
  return Unavailable;
}

tDirectoryLock::tResult tDirectoryLock::Wait(const tStopFlag& stop) {
  if (handle_ < 0) return Unavailable;
  while (flock(static_cast<int>(handle_), LockOperation(mode_)) != 0) {
    if (errno != EINTR) {
      Release();
      return Unavailable;
    }
    if (stop.Signal() != 0) return Busy;
  }
  return Taken;
}

// --- Files beneath a directory -------------------------------------------------------------------

// The directory's handle, and what a save needs to know of it, learnt once for the run.
struct tDirectory::Impl {
  ~Impl() {
    if (Fd >= 0) ::close(Fd);
  }
  int Fd = -1;
  int OpenError = 0;  // why the directory could not be opened
  tNewFiles NewFiles = tNewFiles::UnnamedUntilComplete;
  // The process number, what a file made in the directory gets without being told (owner,
  // group, the permission bits the umask takes away), and whether that mode is exact (no
  // default ACL decides instead).
  uint32_t Pid = 0, NewUid = 0, NewGid = 0, Umask = 0;
  bool NewModeExact = false;
  // Whether an unnamed new file can still be named by its descriptor (LinkUnnamed).
  mutable bool LinkByDescriptor = true;
};

tDirectory::tDirectory(const std::string& path, tNewFiles newFiles, tInjectedFault* fault)
    : path_(path), fault_(fault), impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.NewFiles = newFiles;
  d.Fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  d.OpenError = d.Fd < 0 ? errno : 0;
  struct stat st;
  if (d.Fd < 0 || fstat(d.Fd, &st) != 0) return;
  // Learnt once for the run, so that a save needs no fchown or fchmod when the page's
  // owner and mode are what a new file gets anyway, and no getpid for its temporary name.
  d.Pid = static_cast<uint32_t>(getpid());
  d.NewUid = geteuid();
  d.NewGid = (st.st_mode & S_ISGID) ? st.st_gid : getegid();
  const mode_t mask = umask(0);
  umask(mask);
  d.Umask = mask;
#ifdef __linux__
  const bool noDefaultAcl = getxattr(path.c_str(), "system.posix_acl_default", nullptr, 0) < 0 &&
                            (errno == ENODATA || errno == ENOTSUP);
  d.NewModeExact = noDefaultAcl;
#endif
}

tDirectory::~tDirectory() = default;

// Opens `rel` beneath `dirfd` without following any symbolic link (ELOOP where one is in
// the way): openat2 where the kernel has it, else one component at a time with O_NOFOLLOW.
static int OpenNoLinks(int dirfd, const std::string& rel, int flags) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
#endif
  std::vector<int> held;  // the directories walked into, for ".."
  auto at = [&] { return held.empty() ? dirfd : held.back(); };
  auto release = [&] {
    const int err = errno;
    for (int fd : held) ::close(fd);
    errno = err;
  };
  size_t i = 0;
  for (;;) {
    const size_t j = rel.find('/', i);
    const std::string part = rel.substr(i, j == std::string::npos ? j : j - i);
    if (j == std::string::npos) {
      const int fd = openat(at(), part.empty() ? "." : part.c_str(), flags);
      release();
      return fd;
    }
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (held.empty()) {
        errno = EXDEV;
        return -1;
      }
      ::close(held.back());
      held.pop_back();
      continue;
    }
    const int fd = openat(at(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (fd >= 0) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
        ::close(fd);
      }
      release();
      return -1;
    }
    held.push_back(fd);
  }
}

// Where `rel` leads beneath `dirfd` with each symbolic link on the way read and followed
// while it stays beneath: the path without links in `out`, or the error (EXDEV for a path
// that leads out, ELOOP for too many links, ENOENT for a missing part).
static int ResolveBeneath(int dirfd, const std::string& rel, std::string& out) {
  std::deque<std::string> todo;
  auto push = [&todo](const std::string& path) {
    std::deque<std::string> parts;
    for (size_t i = 0; i <= path.size();) {
      const size_t j = std::min(path.find('/', i), path.size());
      parts.push_back(path.substr(i, j - i));
      i = j + 1;
    }
    todo.insert(todo.begin(), parts.begin(), parts.end());
  };
  push(rel);
  std::string done;  // the resolved part, each segment followed by "/"
  int links = 0;
  while (!todo.empty()) {
    const std::string part = todo.front();
    todo.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (done.empty()) return EXDEV;
      done.erase(done.find_last_of('/', done.size() - 2) + 1);
      continue;
    }
    char target[4096];
    const ssize_t n = readlinkat(dirfd, (done + part).c_str(), target, sizeof target);
    if (n < 0) {
      if (errno != EINVAL) return errno;
      done += part + "/";  // not a link
      continue;
    }
    if (++links > 40) return ELOOP;
    if (n == sizeof target) return ENAMETOOLONG;
    if (target[0] == '/') return EXDEV;
    push(std::string(target, static_cast<size_t>(n)));
  }
  if (done.empty()) return ENOENT;
  out = done.substr(0, done.size() - 1);
  return 0;
}

// --- Reading -------------------------------------------------------------------------------------

tInputFile::~tInputFile() {
  Close();
}

bool tInputFile::Open(const std::string& path) {
  Close();
  // Without O_NONBLOCK a FIFO with no writer would block the open for ever. Only regular
  // files are read: a FIFO, socket or device never counts as a page. The flag can stay:
  // it changes nothing for a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  handle_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

tOpenResult tInputFile::OpenBeneath(const tDirectory& dir, const std::string& relPath,
                                    tFileSpot& spot) {
  Close();
  const int dirfd = dir.Backend().Fd;
  std::string path = relPath;
  errno = EBADF;  // a directory that could not be opened
  int fd = dirfd < 0 ? -1 : OpenNoLinks(dirfd, path, O_RDONLY | O_NONBLOCK);
  if (fd < 0 && errno == ELOOP) {
    // A symbolic link on the way: followed while it stays beneath, then opened again
    // without links, so that a link swapped in meanwhile is refused.
    const int err = ResolveBeneath(dirfd, relPath, path);
    if (err == 0) fd = OpenNoLinks(dirfd, path, O_RDONLY | O_NONBLOCK);
    if (err != 0) errno = err;
  }
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? tOpenResult::NoFile : tOpenResult::Unreadable;
  }
  if (fd < 0) {
    const int err = errno;
    // Where the path leads as the system resolves it decides between the messages.
    if (!FileExists(dir.Path() + relPath)) return tOpenResult::NoFile;
    return err == EXDEV ? tOpenResult::Outside : tOpenResult::Unreadable;
  }
  handle_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  spot.Dir = &dir;
  spot.Path = path;
  spot.Mode = st.st_mode & 07777;
  spot.Uid = st.st_uid;
  spot.Gid = st.st_gid;
  return tOpenResult::Opened;
}

int64_t tInputFile::Read(char* buf, size_t size) {
  if (size > kIoChunk) size = kIoChunk;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buf, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<int64_t>(n);
  }
}

void tInputFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

// --- Replacing a file ----------------------------------------------------------------------------

// The new files' own calls (a replacement's, and CreateFileIfAbsent's), through the test
// seam: an injected fault fails the call with its error code, as the system would.
static ssize_t WriteSome(tInjectedFault* fault, int fd, const char* data, size_t size) {
  if (int code = tInjectedFault::Fails(fault, tInjectedFault::Write, &size)) {
    errno = code;
    return -1;
  }
  return ::write(fd, data, size);
}

static int CloseFile(tInjectedFault* fault, int fd) {
  int result = ::close(fd);
  if (int code = tInjectedFault::Fails(fault, tInjectedFault::Close)) {
    errno = code;
    return -1;
  }
  return result;
}

static int RenameFile(tInjectedFault* fault, int dir, const char* from, const char* to) {
  if (int code = tInjectedFault::Fails(fault, tInjectedFault::Rename)) {
    errno = code;
    return -1;
  }
  return ::renameat(dir, from, dir, to);
}

// Gives the unnamed file `fd` the name `name` in `dir`: by its descriptor where the system
// lets us, else through /proc. A file of that name can only be a leftover of a run of ours
// with this process number: it goes. `byDescriptor` is the run's: a kernel that refuses the
// descriptor to this process refuses it every time, so after the first refusal, /proc it is.
static int LinkUnnamed(int fd, int dir, const std::string& name, bool& byDescriptor) {
#ifdef __linux__
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (byDescriptor) {
      if (linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
      if (errno == ENOENT || errno == EPERM) byDescriptor = false;
    }
    if (!byDescriptor) {
      const std::string proc = "/proc/self/fd/" + std::to_string(fd);
      if (linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    }
    if (errno != EEXIST || attempt > 0) return -1;
    unlinkat(dir, name.c_str(), 0);
  }
#else
  (void)fd, (void)dir, (void)name, (void)byDescriptor;
  errno = ENOTSUP;
#endif
  return -1;
}

// Writes all of `bytes` to `fd` through the test seam: 0, or the system's error code (ENOSPC
// for a write that takes nothing). Every writer of a new file writes through it.
static int WriteAll(tInjectedFault* fault, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = WriteSome(fault, fd, bytes.data(), std::min(bytes.size(), kIoChunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The new file and the names it goes by, from its start to its commit.
class tReplacementFile::Impl {
 public:
  ~Impl();
  void Start(const tFileSpot& spot);
  void Write(const char* data, size_t size);
  void Commit();

 private:
  void Create(const std::string& base, uint32_t mode, uint32_t uid, uint32_t gid,
              const tDirectory::Impl* known, bool unnamed);
  void Discard();
  std::string target_;  // the file replaced, as messages name it
  std::string name_;    // the same, as dir_ reaches it
  std::string temp_;    // the new file's temporary name, as dir_ reaches it
  bool named_ = false;  // whether the new file has that name yet (O_TMPFILE)
  int dir_ = -1;        // the directory the names are relative to
  bool ownsDir_ = false;
  int fd_ = -1;
  bool committed_ = false;
  const tDirectory::Impl* run_ = nullptr;  // the directory opened for the run
  tInjectedFault* fault_ = nullptr;
};

tReplacementFile::tReplacementFile(const tFileSpot& spot) : impl_(std::make_unique<Impl>()) {
  impl_->Start(spot);
}

tReplacementFile::~tReplacementFile() = default;

void tReplacementFile::Write(const char* data, size_t size) {
  impl_->Write(data, size);
}

void tReplacementFile::Commit() {
  impl_->Commit();
}

void tReplacementFile::Impl::Start(const tFileSpot& spot) {
  target_ = spot.Dir->Path() + spot.Path;
  // The names are taken in the page's own directory, held open, so that nothing on the way
  // to it can change where the new page goes.
  const tDirectory::Impl& dir = spot.Dir->Backend();
  run_ = &dir;
  fault_ = spot.Dir->Fault();
  dir_ = dir.Fd;
  const std::string sub = DirPart(spot.Path);
  if (!sub.empty()) {
    const int fd = OpenNoLinks(dir_, sub, O_PATH | O_DIRECTORY);
    if (fd < 0) Fail("Cannot create file", target_, errno);
    dir_ = fd;
    ownsDir_ = true;
  }
  Create(spot.Path.substr(sub.size()), spot.Mode, spot.Uid, spot.Gid, sub.empty() ? &dir : nullptr,
         dir.NewFiles == tNewFiles::UnnamedUntilComplete);
}

// Makes the new file in dir_ for the file `base` there. It takes the old file's permission
// bits, with the owner's write bit added, and its owner where we may set it. `known` tells
// what a new file gets anyway, so that fchown and fchmod are left out where they would change
// nothing. `unnamed`: without a name until it is complete, where the system can.
void tReplacementFile::Impl::Create(const std::string& base, uint32_t mode, uint32_t uid,
                                    uint32_t gid, const tDirectory::Impl* known, bool unnamed) {
  if (const int code = tInjectedFault::Fails(fault_, tInjectedFault::Start)) {
    Fail("Cannot create file", target_, code);
  }
  name_ = base;
  temp_ = TempNameFor(base, known ? known->Pid : static_cast<uint32_t>(getpid()));
  const mode_t want = mode | S_IWUSR;
  int fd = -1;
#ifdef O_TMPFILE
  if (unnamed) fd = openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, want);
#endif
  if (fd < 0) {
    // Named from the start, or no unnamed files here (another system, or a file system
    // without them).
    fd = openat(dir_, temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, want);
    // A file of that name can only be a leftover of a run of ours with this process number.
    if (fd < 0 && errno == EEXIST && unlinkat(dir_, temp_.c_str(), 0) == 0)
      fd = openat(dir_, temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, want);
    if (fd < 0) Fail("Cannot create file", target_, errno);
    named_ = true;
  }
  fd_ = fd;
  if (!known || uid != known->NewUid || gid != known->NewGid) {
    if (fchown(fd, uid, gid) != 0) {
      // Not ours to give away: the page then belongs to whoever saved it, as with any editor.
    }
  }
  const bool modeExact =
      known && known->NewModeExact && (want & 07000) == 0 && (want & known->Umask) == 0;
  if (!modeExact && fchmod(fd, want) != 0) {
    const int err = errno;
    Discard();
    Fail("Cannot write file", target_, err);
  }
}

// A new file that was not committed goes, also when its start failed half-way.
tReplacementFile::Impl::~Impl() {
  if (!committed_) Discard();
  if (ownsDir_) ::close(dir_);
}

void tReplacementFile::Impl::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (named_) unlinkat(dir_, temp_.c_str(), 0);
  named_ = false;
}

void tReplacementFile::Impl::Write(const char* data, size_t size) {
  if (const int err = WriteAll(fault_, fd_, std::string_view(data, size)))
    Fail("Cannot write file", target_, err);
}

void tReplacementFile::Impl::Commit() {
  const int fd = fd_;
  // An unnamed file gets its name only now, to be renamed over the target at once.
  if (!named_) {
    if (LinkUnnamed(fd, dir_, temp_, run_->LinkByDescriptor) != 0)
      Fail("Cannot write file", target_, errno);
    named_ = true;
  }
  fd_ = -1;
  if (CloseFile(fault_, fd) != 0) Fail("Cannot write file", target_, errno);
  if (RenameFile(fault_, dir_, temp_.c_str(), name_.c_str()) != 0)
    Fail("Cannot replace file", target_, errno);
  committed_ = true;
}

// --- New files and clean-up beneath a directory --------------------------------------------------

// Puts the complete file `temp` in `dirfd` under `name` there, unless an entry of that name
// is there: 0, or -1 with errno (EEXIST for a name taken). `temp` is gone either way, unless
// the error is ENOTSUP: then the file system can neither link nor rename without replacing.
static int PlaceWithoutReplacing(int dirfd, const std::string& temp, const std::string& name) {
#if defined(__linux__) && defined(SYS_renameat2) && defined(RENAME_NOREPLACE)
  if (syscall(SYS_renameat2, dirfd, temp.c_str(), dirfd, name.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    const int err = errno;
    unlinkat(dirfd, temp.c_str(), 0);
    errno = err;
    return -1;
  }
#endif
  // A hard link is made without following a link at `name` and never replaces it.
  const int linked = linkat(dirfd, temp.c_str(), dirfd, name.c_str(), 0);
  const int err = errno;
  if (linked != 0 && (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK)) {
    errno = ENOTSUP;
    return -1;
  }
  unlinkat(dirfd, temp.c_str(), 0);
  errno = err;
  return linked;
}

// Writes `bytes` to the new file `fd`, which is `made` in `dirfd`, and closes it; on failure
// removes `made` and throws.
static void FillNewFile(tInjectedFault* fault, int dirfd, int fd, const std::string& made,
                        std::string_view bytes, const std::string& target) {
  int err = WriteAll(fault, fd, bytes);
  if (err != 0) {
    ::close(fd);
  } else if (CloseFile(fault, fd) != 0) {
    err = errno;
  }
  if (err == 0) return;
  unlinkat(dirfd, made.c_str(), 0);
  Fail("Cannot write file", target, err);
}

tEntryKind EntryKindIn(const tDirectory& dir, const std::string& name) {
  struct stat st;
  const int dirfd = dir.Backend().Fd;
  if (dirfd < 0 || fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return tEntryKind::None;
  }
  return S_ISDIR(st.st_mode) ? tEntryKind::Folder : tEntryKind::Other;
}

std::string FolderInPlaceText(const tDirectory& dir, const std::string& name) {
  return FailureText("Cannot replace file", dir.Path() + name, EISDIR);
}

bool CreateFileIfAbsent(const tDirectory& dir, const std::string& name, std::string_view bytes) {
  const std::string target = dir.Path() + name;
  const int dirfd = dir.Backend().Fd;
  if (dirfd < 0) Fail("Cannot create file", target, dir.Backend().OpenError);
  switch (EntryKindIn(dir, name)) {
    case tEntryKind::None:
      break;
    case tEntryKind::Folder:
      // A folder in the file's place is an error, as it was when the file replaced what was
      // there.
      throw tFatalError(FolderInPlaceText(dir, name));
    case tEntryKind::Other:
      return false;
  }
  if (const int code = tInjectedFault::Fails(dir.Fault(), tInjectedFault::Start)) {
    Fail("Cannot create file", target, code);
  }
  const std::string temp = TempNameFor(name, static_cast<uint32_t>(getpid()));
  // O_EXCL: a link of that name is neither followed nor replaced.
  const int flags = O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(dirfd, temp.c_str(), flags, 0666);
  // A file of that name can only be a leftover of a run of ours with this process number.
  if (fd < 0 && errno == EEXIST && unlinkat(dirfd, temp.c_str(), 0) == 0)
    fd = openat(dirfd, temp.c_str(), flags, 0666);
  if (fd < 0) Fail("Cannot create file", target, errno);
  FillNewFile(dir.Fault(), dirfd, fd, temp, bytes, target);
  if (PlaceWithoutReplacing(dirfd, temp, name) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != ENOTSUP) Fail("Cannot write file", target, errno);
  // A file system that can neither link nor rename without replacing (FAT): the file is
  // made under its own name instead, O_EXCL as well. Only a failed write can then leave
  // it half-written, and then it goes.
  unlinkat(dirfd, temp.c_str(), 0);
  fd = openat(dirfd, name.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) return false;
  if (fd < 0) Fail("Cannot create file", target, errno);
  FillNewFile(dir.Fault(), dirfd, fd, name, bytes, target);
  return true;
}

void RemoveFilesBeneath(const tDirectory& dir, const std::string& relFolder,
                        bool (*remove)(std::string_view)) {
  const int dirfd = dir.Backend().Fd;
  if (dirfd < 0) return;
  const int fd =
      OpenNoLinks(dirfd, relFolder.empty() ? std::string(".") : relFolder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;  // the whole listing first, then the removals
  while (dirent* e = readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry != "." && entry != ".." && remove(entry)) names.emplace_back(entry);
  }
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
      unlinkat(fd, name.c_str(), 0);
  }
  closedir(d);
}

// --- Large blocks --------------------------------------------------------------------------------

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

// --- Embedded resources --------------------------------------------------------------------------

// FindResource is in Platform_posix_resources.cpp, so that a program that never looks for a
// resource links without a table of them.

}  // namespace plat
