// The operating-system services the programs use, behind one interface with two backends:
// Platform_win32.cpp (Win32 wide calls) and Platform_posix.cpp (Linux, macOS). Names and
// texts are bytes: on Windows, valid UTF-8 is taken as UTF-8 and anything else in the ANSI
// code page; on POSIX the bytes go to the system as they are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class tInjectedFault;

// Process set-up that the backend needs before anything else runs (binary console on
// Windows, SIGPIPE ignored on POSIX), and the handlers that turn a request to stop into a
// request on ProcessStopFlag.
void InitProcess();

// Whether, and by which signal, a run was asked to stop: 0 while it was not; else SIGINT,
// SIGTERM or SIGHUP on POSIX (one that was ignored when the program started stays ignored),
// on Windows Ctrl-C (2), Ctrl-Break (21) and the console's closing, logoff or shutdown (1, a
// hang-up). The run stops where no file is half-written; a blocking wait for a lock or for
// console input returns early for it. The process's own flag is ProcessStopFlag; a test makes
// its own and asks it.
class tStopFlag {
 public:
  int Signal() const { return signal_.load(); }
  // Asks the run to stop as `signal` would; the first request is the one that counts.
  void Ask(int signal) {
    int none = 0;
    signal_.compare_exchange_strong(none, signal);
  }
  // Forgets the request, for a test of the process's flag.
  void Forget() { signal_.store(0); }

 private:
  // Lock-free, so that a signal handler may set it.
  static_assert(std::atomic<int>::is_always_lock_free);
  std::atomic<int> signal_{0};
};
// The flag that InitProcess's handlers set.
tStopFlag& ProcessStopFlag();

// While it lives, a console window shows the programs' UTF-8 messages as such (Windows: the
// console's output code page is UTF-8, and what it was is put back at the end; nothing on
// POSIX, where the bytes go out as they are).
class tUtf8Console {
 public:
  tUtf8Console();
  ~tUtf8Console();
  tUtf8Console(const tUtf8Console&) = delete;
  tUtf8Console& operator=(const tUtf8Console&) = delete;

  // What the backend puts back at the end, defined in its file.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The whole command line as one text, the program's path first. Windows takes it as the
// system passed it; POSIX rebuilds it from argv, quoting each argument so that SplitParams
// gives it back unchanged.
std::string RawCommandLine(int argc, char** argv);

// A message as the console gets it: on Windows in UTF-8 throughout, a name in the ANSI code
// page converted; elsewhere the bytes as they are.
std::string ConsoleText(std::string_view text);

// A text read from a file, as UTF-8: valid UTF-8 as it is; anything else is taken as text of
// the system's code page and converted whole, so that a double-byte character stays one
// character. Windows: the ANSI code page. POSIX: the character set of the user's locale
// (LC_CTYPE), and where that is UTF-8 or cannot convert the text, ISO 8859-1 (each byte the
// character of its own value), so that no byte is lost.
std::string TextAsUtf8(std::string_view text);

// True when the byte at `at` of `text`, a name that is not valid UTF-8 and begins at a
// character, is the second byte of a double-byte character of the system's code page (the
// code page TextAsUtf8 takes): such a byte may have the value of "\" (Shift-JIS "表" is
// 95 5C) and is then no separator.
bool IsTrailByte(std::string_view text, size_t at);

// Writes `text`, a message as ConsoleText gives it, to `stream` (stdout or stderr), without
// a flush of its own: true when every byte was written. On Windows, when the stream is a
// console window, the text goes out in UTF-16 with WriteConsoleW (after what the stream holds
// already), so that every name shows as it is whatever the console's code page; redirected to
// a file or a pipe, and on POSIX, the bytes go through the stream as they are.
bool WriteStream(std::FILE* stream, std::string_view text);
// True when standard error goes to, or standard input comes from, a terminal (a console
// window on Windows).
bool StdErrIsTerminal();
bool StdInIsTerminal();

// The console's line end: CR LF on Windows, LF elsewhere.
extern const char kConsoleLineEnd[];

// Paths.
extern const char kPathSep;  // '\\' on Windows, '/' elsewhere
// The path up to and including its last separator; empty when it has none.
std::string DirPart(std::string_view path);
// The path ending in a separator: kPathSep appended unless its last character is "/" or
// kPathSep. A drive "c:" gets one too, and so names the drive's root.
std::string WithTrailingSep(std::string path);
// The path resolved against the current directory, "." and ".." segments removed.
std::string AbsolutePath(const std::string& path);

// True for an existing entry that is not a directory.
bool FileExists(const std::string& path);
// The form of a path under which the file system takes two spellings for one file: on
// Windows in capitals, as the system folds names ("P.htm" and "p.htm" are one file); on POSIX
// the path as it is.
std::string FileNameKey(std::string_view path);
// True when `path` begins with a drive ("c:", "c:x"): on Windows a path that does not stay
// beneath the current directory; on POSIX never, where ":" is a byte of a name like any other.
bool StartsWithDrive(std::string_view path);
// The longest file name (one segment) the file system takes, and the length of `name` as it
// counts against that: bytes on POSIX, UTF-16 units on Windows.
constexpr size_t kMaxNameLength = 255;
size_t NameLength(std::string_view name);
// The names of the entries that match `pattern` (a directory part and a name with the
// wildcards "*" and "?"), every kind of entry included, "." and ".." too when the
// directory lists them. The whole listing is taken before it is returned.
std::vector<std::string> ListDirectory(const std::string& pattern);
// Why the folder `dir` (ending with a separator) cannot be listed, in the system's words;
// empty when it can, or when it is not there (the listing is then simply empty).
std::string FolderListError(const std::string& dir);

// An advisory lock on a directory, shared or exclusive, held until the object is destroyed.
// The system drops it when the process ends, however it ends, so a killed run never leaves a
// stale lock. POSIX: flock on the directory itself, which leaves nothing in it. Windows: a
// hidden file in the directory, opened with a share mode that keeps out the holders of a
// conflicting lock and deleted when its last holder closes it.
class tDirectoryLock {
 public:
  enum tMode { Shared, Exclusive };
  enum tResult {
    Taken,
    Busy,         // another process holds a lock that conflicts
    Unavailable,  // the directory cannot be locked (missing, no locks on its file system)
  };
  tDirectoryLock() = default;
  ~tDirectoryLock();
  tDirectoryLock(const tDirectoryLock&) = delete;
  tDirectoryLock& operator=(const tDirectoryLock&) = delete;
  // Tries to take the lock on `dir` (a path ending in a separator) at once.
  tResult Try(const std::string& dir, tMode mode);
  // After Try said Busy: waits until the lock is taken (Taken), the directory cannot be
  // locked after all (Unavailable), or `stop` is asked (Busy).
  tResult Wait(const tStopFlag& stop);

 private:
  void Release();
  std::string dir_;
  tMode mode_ = Exclusive;
  intptr_t handle_ = -1;
};

// Removes a file; false when it could not be removed.
bool RemoveFile(const std::string& path);

// The system's text for the last failed call (errno / GetLastError), and for an error code.
std::string LastErrorText();
std::string ErrorText(int code);

// How the new file of a replacement made through a tDirectory comes into being.
enum class tNewFiles {
  // Where the system can (POSIX O_TMPFILE), without a name until it is complete: a killed
  // run leaves it behind only in the instant between naming and renaming.
  UnnamedUntilComplete,
  // With its temporary name from the start, which saves a system call per file: for many
  // small files, each written in a moment. A run killed while it writes one leaves it.
  NamedFromStart,
};

// A directory held open for a whole run. A file opened or replaced through it, by a path
// relative to it, lies beneath it: no ".." segment, absolute path, symbolic link or junction
// in the path or in the directory's own tree can lead out of it, even while the tree changes
// (POSIX: opened beneath the directory's handle, without links that lead out; Windows:
// opened with links followed, then refused unless the handle's final path is beneath the
// directory's, and replaced through a handle on the folder that was checked).
class tDirectory {
 public:
  // `path` ends with a separator.
  // `fault`, a test's, makes the new files made through the directory fail to order (see
  // InjectedFault.h); the programs give none.
  explicit tDirectory(const std::string& path, tNewFiles newFiles = tNewFiles::UnnamedUntilComplete,
                      tInjectedFault* fault = nullptr);
  ~tDirectory();
  tDirectory(const tDirectory&) = delete;
  tDirectory& operator=(const tDirectory&) = delete;
  const std::string& Path() const { return path_; }

  // What the backend holds of the directory (its handle, and what it learnt once for the
  // run), defined in the backend's file and of use only there.
  struct Impl;
  const Impl& Backend() const { return *impl_; }
  tInjectedFault* Fault() const { return fault_; }

 private:
  std::string path_;
  tInjectedFault* fault_;
  std::unique_ptr<Impl> impl_;
};

// A file opened beneath a tDirectory: its path there, symbolic links resolved, and what its
// replacement takes over from it: the permission bits and owner where the file system keeps
// them (POSIX; 0 on Windows, where the replacement takes the attributes as it commits).
struct tFileSpot {
  const tDirectory* Dir = nullptr;
  std::string Path;
  uint32_t Mode = 0, Uid = 0, Gid = 0;
};

// What stands at a name in a directory (see EntryKindIn).
enum class tEntryKind { None, Folder, Other };

// What stands at the name `name` (one name, no directory part) directly in `dir`, a symbolic
// link not followed: nothing, a folder, or any other entry (a file, a link even one that
// leads nowhere, a device).
tEntryKind EntryKindIn(const tDirectory& dir, const std::string& name);
// The text of the failure that a folder in a file's place gives a replacement ("Cannot replace
// file \"<path>\". <reason>"), for a check that reports what a run would meet.
std::string FolderInPlaceText(const tDirectory& dir, const std::string& name);

// Creates the file `name` (one name, no directory part) directly in `dir` with `bytes`, only
// when no entry of that name is there, and never through a symbolic link: the bytes go to a
// temporary file beneath the directory's handle, which is then put in place by a rename
// that replaces nothing (POSIX renameat2 with RENAME_NOREPLACE or linkat, where a file system
// has neither the file made under its name with O_EXCL; Windows a rename through the
// directory's handle). True when the file was made; false when an entry of that name was there
// already (a file, a link even one that leads nowhere) or appeared meanwhile, which is left
// as it is. A folder there already is an error ("Cannot replace file ..."), as it is for a
// replacement. The temporary file never stays. A failure throws tFatalError naming the file.
bool CreateFileIfAbsent(const tDirectory& dir, const std::string& name, std::string_view bytes);

// Removes from the folder `relFolder` beneath `dir` (empty for `dir` itself, else ending
// with a separator) each entry whose name `remove` accepts. The folder is reached the way
// pages are, without leaving `dir`: a folder that is, or is reached through, a symbolic
// link is not entered, and nothing is removed. Removes files only, never a directory.
void RemoveFilesBeneath(const tDirectory& dir, const std::string& relFolder,
                        bool (*remove)(std::string_view));

// Why a file beneath a directory could not be opened for reading. Unresolved: the system
// could not say where the file really lies (Windows: its final path), so whether it is
// beneath the directory is not known; tInputFile::OpenError says why.
enum class tOpenResult { Opened, NoFile, Outside, Unreadable, Unresolved };

// A file opened for reading. Read gives the number of bytes read, 0 at the end, -1 on error;
// sizes are 64 bits on both builds (a read may give fewer bytes than asked, as the system's
// calls take at most about 1 GiB at a time).
class tInputFile {
 public:
  tInputFile() = default;
  ~tInputFile();
  tInputFile(const tInputFile&) = delete;
  tInputFile& operator=(const tInputFile&) = delete;
  bool Open(const std::string& path);
  // Opens the regular file `relPath` beneath `dir` and, when it opens, says in `spot` where
  // it is. NoFile: nothing of that name, a folder, or a link that leads nowhere; Outside for a
  // file that lies outside `dir`; Unreadable for any other entry (a FIFO, a device) and for
  // a file the system will not open.
  tOpenResult OpenBeneath(const tDirectory& dir, const std::string& relPath, tFileSpot& spot);
  int64_t Read(char* buf, size_t size);
  void Close();
  // The file's size when it was opened: what a reader of the whole file may expect.
  uint64_t SizeAtOpen() const { return size_; }
  // The system's error code of an open that gave Unresolved.
  int OpenError() const { return error_; }

 private:
  intptr_t handle_ = -1;
  uint64_t size_ = 0;
  int error_ = 0;
};

// A new file written beside the file it replaces and then renamed over it: the way a page is
// replaced without ever being half-written. Where the system can, the new file has no name until it
// is complete (POSIX O_TMPFILE; see tNewFiles); otherwise, and for the moment between
// naming and renaming, it carries a name from TempNameFor, which the next run removes if a
// run is killed there.
// Every failure throws tFatalError naming the file and the system's reason (on Windows, for
// a page another program holds open longer than a save waits, that it is in use); a file
// that was not committed is removed by the destructor.
class tReplacementFile {
 public:
  // Replaces the file that tInputFile::OpenBeneath found, where it found it.
  explicit tReplacementFile(const tFileSpot& spot);
  ~tReplacementFile();
  tReplacementFile(const tReplacementFile&) = delete;
  tReplacementFile& operator=(const tReplacementFile&) = delete;
  // Writes every byte or throws.
  void Write(const char* data, size_t size);
  // Closes the new file and puts it in the target's place. A read-only target becomes
  // writable; its other permission bits or attributes are kept.
  void Commit();

 private:
  class Impl;  // the backend's handles and names of the replacement
  std::unique_ptr<Impl> impl_;
};

// Memory for the big blocks of a large document, straight from the system (on POSIX backed
// by huge pages where the system offers them, so that a page of hundreds of megabytes costs
// few page faults). The block is zero-filled; nullptr when there is no memory. Free it with
// FreeLargeBlock and the same size.
void* AllocateLargeBlock(size_t size);
void FreeLargeBlock(void* block, size_t size);

// This platform's codes for a full disk and a refused access, for tests that run on both.
extern const int kErrorDiskFull;      // ENOSPC, ERROR_DISK_FULL
extern const int kErrorAccessDenied;  // EACCES, ERROR_ACCESS_DENIED

// An embedded resource of the program: on Windows from the executable's resources, on
// POSIX from the table `kResources` of byte arrays compiled in (cmake/EmbedBytes.cmake),
// rows named "<type>/<name>"; a program that looks for none needs no table.
bool FindResource(const std::string& type, const std::string& name, std::string_view& bytes);

}  // namespace plat
