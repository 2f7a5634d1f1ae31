// Win32 backend of the platform layer. Names go to the system as UTF-16 ("...W" calls):
// the program's texts are bytes, taken as UTF-8 where they are valid UTF-8 and in the ANSI
// code page otherwise (see Wide), and the system's texts come back as UTF-8.
// Our headers come first: <windows.h> then defines MessageBox and FindResource as macros,
// which are dropped again below so that our own names of those words stay intact.
#include "Errors.h"
#include "InjectedFault.h"
#include "Platform.h"
#include "TempName.h"
#include "Utf8.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#undef MessageBox
#undef FindResource

namespace plat {

// --- Texts --------------------------------------------------------------------------------

// Appends `bytes` in `codePage` as UTF-16.
static void AppendDecoded(UINT codePage, std::string_view bytes, std::wstring& out) {
  if (bytes.empty()) return;
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(n));
  MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data() + at, n);
}

static bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A name or message as the system's UTF-16. Valid UTF-8 is taken as UTF-8; other bytes in
// the ANSI code page, as the "A" calls take them. A path may join a folder from the command
// line (UTF-8) and a name from an ANSI toc.htm: then each segment between separators is
// taken by itself. A text with no UTF-8 segment at all is decoded whole, so that a
// double-byte code page's trail byte "\" stays inside its character.
static std::wstring Wide(std::string_view text) {
  std::wstring out;
  if (IsValidUtf8(text)) {
    AppendDecoded(CP_UTF8, text, out);
    return out;
  }
  std::vector<std::string_view> segments;
  bool anyUtf8 = false;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = text.size();
    segments.push_back(text.substr(at, end - at));
    anyUtf8 = anyUtf8 || (!IsAscii(segments.back()) && IsValidUtf8(segments.back()));
    at = end + 1;
  }
  if (!anyUtf8) {
    AppendDecoded(CP_ACP, text, out);
    return out;
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += static_cast<wchar_t>(text[segments[i].data() - text.data() - 1]);
    AppendDecoded(IsValidUtf8(segments[i]) ? CP_UTF8 : CP_ACP, segments[i], out);
  }
  return out;
}

// The system's UTF-16 as UTF-8.
static std::string Narrow(std::wstring_view text) {
  return Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// --- Process ------------------------------------------------------------------------------

static UINT consoleCodePage = 0;

static void RestoreConsoleCodePage() {
  SetConsoleOutputCP(consoleCodePage);
}

// --- Stop signals ---------------------------------------------------------------------------

static volatile LONG stopSignal = 0;

// Runs on a thread of its own. Ctrl-C and Ctrl-Break only ask the run to stop. When the
// console closes (or the user logs off, or the system shuts down) the process ends as soon
// as this returns: so it never returns, and the process ends when the run has stopped and
// the main thread exits, or when the system's grace time is up.
static BOOL WINAPI OnConsoleEvent(DWORD event) {
  const LONG sig = event == CTRL_C_EVENT ? 2 : event == CTRL_BREAK_EVENT ? 21 : 1;
  InterlockedCompareExchange(&stopSignal, sig, 0);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  Sleep(INFINITE);
  return TRUE;
}

void InitProcess() {
  // The stop handler first, before anything that takes time.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Console bytes go out as written: the line ends are ours, CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // Messages are UTF-8 (ConsoleText): a console window shows them as such while we run.
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
      GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      std::atexit(RestoreConsoleCodePage);
    }
  }
}

int StopSignal() {
  return static_cast<int>(InterlockedCompareExchange(&stopSignal, 0, 0));
}

void SetStopSignal(int signal) {
  InterlockedExchange(&stopSignal, signal);
}

// --- Command line -------------------------------------------------------------------------

std::string RawCommandLine(int, char**) {
  return Narrow(GetCommandLineW());
}

// --- Console ------------------------------------------------------------------------------

std::string ConsoleText(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Narrow(Wide(text));
}

void ShowMessageBox(const std::string& text) {
  MessageBoxW(nullptr, Wide(text).c_str(), L"", MB_OK | MB_TASKMODAL);
}

const char kConsoleLineEnd[] = "\r\n";

bool StdErrIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StdInIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// --- Paths --------------------------------------------------------------------------------

const char kPathSep = '\\';

bool IsDirSep(char c) {
  return c == '\\' || c == '/' || c == ':';
}

std::string DirPart(std::string_view path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string WithTrailingSep(std::string path) {
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = Wide(path);
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, out.data(), nullptr);
  out.resize(n);
  return Narrow(out);
}

bool FileExists(const std::string& path) {
  DWORD attrs = GetFileAttributesW(Wide(path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FileNameKey(std::string_view path) {
  // CharUpperBuffW folds as the file system does, whatever the user's language: an ASCII
  // name, the common case, needs only its letters raised.
  if (IsAscii(path)) {
    std::string key(path);
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
  }
  std::wstring wide = Wide(path);
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Narrow(wide);
}

bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

size_t NameLength(std::string_view name) {
  return IsAscii(name) ? name.size() : Wide(name).size();
}

// --- Directory locks ----------------------------------------------------------------------

// Windows locks no directory itself: the lock is a hidden file in it, there only while a run
// holds it.
static const char kLockFileName[] = ".helptools.lock";

tDirectoryLock::~tDirectoryLock() {
  Release();
}

void tDirectoryLock::Release() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

tDirectoryLock::tResult tDirectoryLock::Try(const std::string& dir, tMode mode) {
  Release();
  dir_ = dir;
  mode_ = mode;
  // An exclusive holder shares the file with nobody; shared holders with each other. Each
  // may delete it, so that it goes when the last holder closes it, also a killed one.
  const bool exclusive = mode == Exclusive;
  const std::string path = dir + kLockFileName;
  HANDLE h =
      CreateFileW(Wide(path).c_str(), GENERIC_READ | DELETE | (exclusive ? GENERIC_WRITE : 0),
                  exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<intptr_t>(h);
    return Taken;
  }
  const DWORD err = GetLastError();
  if (err == ERROR_SHARING_VIOLATION) return Busy;
  // A file that a holder has closed while another still holds it refuses every open until
  // it is gone: still busy. A directory where it cannot be made cannot be locked.
  if (err == ERROR_ACCESS_DENIED &&
      GetFileAttributesW(Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) return Busy;
  }
  return Unavailable;
}

tDirectoryLock::tResult tDirectoryLock::Wait() {
  // No call waits for another process's share mode: ask again until it is free.
  for (;;) {
    if (StopSignal() != 0) return Busy;
    Sleep(50);
    const tResult result = Try(dir_, mode_);
    if (result != Busy) return result;
  }
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) != 0;
}

std::vector<std::string> ListDirectory(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Wide(pattern).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Narrow(data.cFileName));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

std::string FolderListError(const std::string& dir) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Wide(dir + "*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    return {};
  }
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {};
  return ErrorText(static_cast<int>(err));
}

std::string ErrorText(int code) {
  const DWORD err = static_cast<DWORD>(code);
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n ? Narrow(std::wstring_view(text, n)) : "System error " + std::to_string(err);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

std::string LastErrorText() {
  return ErrorText(static_cast<int>(GetLastError()));
}

// --- Files beneath a directory -----------------------------------------------------------

// Where the open file or folder `h` really is, links and junctions resolved ("\\?\C:\..." or
// "\\?\UNC\..."); empty where the system cannot say (a device).
static std::wstring FinalPath(HANDLE h) {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                              FILE_NAME_NORMALIZED);
    if (n == 0) return {};
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(n);
  }
}

// True when the names are one name to the file system, which ignores case.
static bool SameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// True when the final path `path` lies beneath the final path `base`, with `rel` its path
// there (no separator at either end).
static bool RelativeTo(std::wstring_view base, std::wstring_view path, std::wstring& rel) {
  if (base.empty() || path.size() <= base.size() || !SameName(path.substr(0, base.size()), base))
    return false;
  // A drive's root ends with its separator; any other folder has it in `path` next.
  size_t at = base.size();
  if (base.back() != L'\\' && path[at++] != L'\\') return false;
  rel = path.substr(at);
  return !rel.empty();
}

// Opens or makes `name` (names separated by "\") in the folder that `folder` holds open, by
// the handle, not by a path: 0 and the handle in `out`, or the system's error code.
static DWORD OpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, HANDLE& out) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attrs;
  InitializeObjectAttributes(&attrs, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      NtCreateFile(&out, access | SYNCHRONIZE, &attrs, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status >= 0) return 0;
  out = INVALID_HANDLE_VALUE;
  return RtlNtStatusToDosError(status);
}

static const ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes of the entry `name` in `folder` (a link's or junction's own), or
// INVALID_FILE_ATTRIBUTES when there is none.
static DWORD AttributesIn(HANDLE folder, const std::wstring& name) {
  HANDLE h;
  if (OpenIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, h))
    return INVALID_FILE_ATTRIBUTES;
  FILE_BASIC_INFO info{};
  const BOOL ok = GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info);
  CloseHandle(h);
  return ok ? info.FileAttributes : INVALID_FILE_ATTRIBUTES;
}

// Gives the entry `name` in `folder` the attributes `attrs` (FILE_ATTRIBUTE_NORMAL for none).
static void SetAttributesIn(HANDLE folder, const std::wstring& name, DWORD attrs) {
  HANDLE h;
  if (OpenIn(folder, name, FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, h))
    return;
  FILE_BASIC_INFO info{};
  info.FileAttributes = attrs;
  SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info);
  CloseHandle(h);
}

// Removes the file `name` in `folder` (a link itself, never what it leads to).
static void RemoveIn(HANDLE folder, const std::wstring& name) {
  HANDLE h;
  if (OpenIn(folder, name, DELETE, kShareAll, FILE_OPEN,
             FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE, h) == 0)
    CloseHandle(h);
}

// Makes the file `name` in `folder`, new, held with no sharing, for writing. A file of that
// name can only be a leftover of a run of ours with this process number: it goes.
static DWORD CreateIn(HANDLE folder, const std::wstring& name, HANDLE& out) {
  const ULONG options = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
  DWORD err = OpenIn(folder, name, GENERIC_WRITE, 0, FILE_CREATE, options, out);
  if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
    RemoveIn(folder, name);
    err = OpenIn(folder, name, GENERIC_WRITE, 0, FILE_CREATE, options, out);
  }
  return err;
}

// Opens the folder `sub` (ending with a separator) beneath the directory held by `dir`,
// whose final path is `dirReal`, through that handle, and only while it is that folder where
// it really is, reached through no link or junction: 0 and the handle in `out`, or the
// system's error code.
static DWORD OpenFolderBeneath(HANDLE dir, const std::string& dirReal, const std::string& sub,
                               HANDLE& out) {
  std::wstring name = Wide(sub.substr(0, sub.size() - 1));
  std::replace(name.begin(), name.end(), L'/', L'\\');
  DWORD err = OpenIn(dir, name, FILE_LIST_DIRECTORY | FILE_TRAVERSE, kShareAll, FILE_OPEN,
                     FILE_DIRECTORY_FILE, out);
  std::wstring rel;
  if (err == 0 && !(RelativeTo(Wide(dirReal), FinalPath(out), rel) && SameName(rel, name))) {
    CloseHandle(out);
    err = ERROR_PATH_NOT_FOUND;
  }
  return err;
}

// A directory that cannot be opened gets no handle: each page's open then fails as it would
// have, and a new file names the reason.
tDirectory::tDirectory(const std::string& path, tNewFiles newFiles)
    : path_(path), newFiles_(newFiles) {
  // Shared for everything: the run must not keep others from renaming or removing the
  // folder, as POSIX does not either.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    openError_ = static_cast<int>(GetLastError());
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  realPath_ = Narrow(FinalPath(h));
}

tDirectory::~tDirectory() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// --- Reading ------------------------------------------------------------------------------

tInputFile::~tInputFile() {
  Close();
}

// Opens `path` for reading, following links; FILE_FLAG_BACKUP_SEMANTICS lets a folder open
// too, so that the caller can tell it apart.
static HANDLE OpenForReading(const std::string& path, DWORD flags) {
  return CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     flags, nullptr);
}

bool tInputFile::Open(const std::string& path) {
  Close();
  HANDLE h = OpenForReading(path, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Only files on a disk are read: a device ("NUL", "con.htm") or a pipe is never a page.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  LARGE_INTEGER size;
  size_ = GetFileSizeEx(h, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  return true;
}

tOpenResult tInputFile::OpenBeneath(const tDirectory& dir, const std::string& relPath,
                                    tFileSpot& spot) {
  Close();
  // Links and junctions are followed; then where the file really is decides, which no link
  // put there before or after can change for the handle held.
  const std::string path = dir.Path() + relPath;
  HANDLE h = OpenForReading(path, FILE_FLAG_BACKUP_SEMANTICS);
  if (h == INVALID_HANDLE_VALUE) {
    // A link that leads nowhere is missing, as on POSIX; a device name that does not open
    // ("con.htm" without a console) cannot be read.
    const DWORD err = GetLastError();
    const bool missing =
        err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME;
    return missing ? tOpenResult::Missing : tOpenResult::Unreadable;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  BY_HANDLE_FILE_INFORMATION info;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
  std::wstring rel;
  tOpenResult result = tOpenResult::Opened;
  if (disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result = tOpenResult::Missing;  // a folder, as on POSIX
  } else if (!disk) {
    result = tOpenResult::Unreadable;  // a device or a pipe
  } else if (!RelativeTo(Wide(dir.realPath_), FinalPath(h), rel)) {
    result = tOpenResult::Outside;
  }
  if (result != tOpenResult::Opened) {
    Close();
    return result;
  }
  size_ = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  spot.Dir = &dir;
  spot.Path = Narrow(rel);
  return tOpenResult::Opened;
}

int64_t tInputFile::Read(char* buf, size_t size) {
  // ReadFile takes a DWORD: at most 1 GiB at a time, so that no size is cut to 32 bits.
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buf, chunk, &got, nullptr)) return -1;
  return static_cast<int64_t>(got);
}

void tInputFile::Close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

// --- Replacing a file ---------------------------------------------------------------------

const int kErrorDiskFull = ERROR_DISK_FULL;
const int kErrorAccessDenied = ERROR_ACCESS_DENIED;

// The replacement file's own calls, through the test seam: an injected fault fails the call
// with its error code, as the system would.
static BOOL WriteSome(HANDLE h, const char* data, DWORD size, DWORD* done) {
  size_t n = size;
  if (int code = tInjectedFault::Fails(tInjectedFault::Write, &n)) {
    SetLastError(static_cast<DWORD>(code));
    return FALSE;
  }
  return WriteFile(h, data, static_cast<DWORD>(n), done, nullptr);
}

static BOOL CloseFile(HANDLE h) {
  BOOL result = CloseHandle(h);
  if (int code = tInjectedFault::Fails(tInjectedFault::Close)) {
    SetLastError(static_cast<DWORD>(code));
    return FALSE;
  }
  return result;
}

// Renames the file `from` in `folder` to `to` there, by the folder's handle: a link at `to`
// is replaced (or, without `replace`, kept: ERROR_ALREADY_EXISTS), never followed.
static BOOL RenameIn(HANDLE folder, const std::wstring& from, const std::wstring& to,
                     bool replace) {
  HANDLE h;
  DWORD err = OpenIn(folder, from, DELETE, 0, FILE_OPEN,
                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, h);
  if (err == 0) {
    std::vector<char> buffer(sizeof(FILE_RENAME_INFORMATION) + to.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = replace;
    info->RootDirectory = folder;
    info->FileNameLength = static_cast<ULONG>(to.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, to.data(), info->FileNameLength);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = NtSetInformationFile(h, &io, info, static_cast<ULONG>(buffer.size()),
                                                 FileRenameInformation);
    CloseHandle(h);
    if (status < 0) err = RtlNtStatusToDosError(status);
  }
  SetLastError(err);
  return err == 0;
}

static BOOL RenameFile(HANDLE folder, const std::wstring& from, const std::wstring& to) {
  if (int code = tInjectedFault::Fails(tInjectedFault::Rename)) {
    SetLastError(static_cast<DWORD>(code));
    return FALSE;
  }
  return RenameIn(folder, from, to, true);
}

[[noreturn]] static void Fail(const char* what, const std::string& path, DWORD err) {
  throw tFatalError(std::string(what) + " \"" + path + "\". " + ErrorText(static_cast<int>(err)));
}

// Makes the replacement's new file in `folder` (a handle), beside the file `base` there. On
// failure closes `folder` when `owned`, as no destructor will, and throws.
static HANDLE StartIn(HANDLE folder, bool owned, const std::string& base, std::string& temp,
                      const std::string& target) {
  DWORD err = static_cast<DWORD>(tInjectedFault::Fails(tInjectedFault::Start));
  HANDLE h = INVALID_HANDLE_VALUE;
  temp = TempNameFor(base, GetCurrentProcessId());
  if (err == 0) err = CreateIn(folder, Wide(temp), h);
  if (err == 0) return h;
  if (owned) CloseHandle(folder);
  Fail("Cannot create file", AbsolutePath(target), err);
}

tReplacementFile::tReplacementFile(const std::string& target) : target_(target) {
  // The names in UTF-8, as a listing gives them back: the clean-up of a killed run then
  // knows the temporary name whatever code page the page's name came in.
  const std::string full = Narrow(Wide(target));
  const std::string dir = DirPart(full);
  name_ = full.substr(dir.size());
  HANDLE folder = CreateFileW(Wide(dir.empty() ? "." : dir).c_str(), GENERIC_READ, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE)
    Fail("Cannot create file", AbsolutePath(target), GetLastError());
  dir_ = reinterpret_cast<intptr_t>(folder);
  ownsDir_ = true;
  handle_ = reinterpret_cast<intptr_t>(StartIn(folder, true, name_, temp_, target_));
  named_ = true;
}

tReplacementFile::tReplacementFile(const tFileSpot& spot) : target_(spot.Dir->Path() + spot.Path) {
  // The new page goes into the folder that OpenBeneath found the page in, opened through the
  // directory's handle and checked to be that folder still.
  const tDirectory& dir = *spot.Dir;
  const std::string sub = DirPart(spot.Path);
  name_ = spot.Path.substr(sub.size());
  dir_ = dir.handle_;
  if (!sub.empty()) {
    HANDLE folder;
    const DWORD err =
        OpenFolderBeneath(reinterpret_cast<HANDLE>(dir.handle_), dir.realPath_, sub, folder);
    if (err != 0) Fail("Cannot create file", AbsolutePath(target_), err);
    dir_ = reinterpret_cast<intptr_t>(folder);
    ownsDir_ = true;
  }
  handle_ = reinterpret_cast<intptr_t>(
      StartIn(reinterpret_cast<HANDLE>(dir_), ownsDir_, name_, temp_, target_));
  named_ = true;
}

tReplacementFile::~tReplacementFile() {
  if (!committed_) Discard();
  if (ownsDir_) CloseHandle(reinterpret_cast<HANDLE>(dir_));
}

void tReplacementFile::Discard() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  if (named_) RemoveIn(reinterpret_cast<HANDLE>(dir_), Wide(temp_));
  named_ = false;
}

void tReplacementFile::Write(const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteSome(reinterpret_cast<HANDLE>(handle_), data, chunk, &done))
      Fail("Cannot write file", AbsolutePath(target_), GetLastError());
    if (done == 0) Fail("Cannot write file", AbsolutePath(target_), ERROR_DISK_FULL);
    data += done;
    size -= done;
  }
}

void tReplacementFile::Commit() {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  if (!CloseFile(h)) Fail("Cannot write file", AbsolutePath(target_), GetLastError());
  // A read-only, hidden or system target refuses to be replaced: clear its attributes for
  // the move, then give the new file the old ones without the read-only bit.
  HANDLE folder = reinterpret_cast<HANDLE>(dir_);
  const std::wstring name = Wide(name_);
  const DWORD attrs = AttributesIn(folder, name);
  const bool existed = attrs != INVALID_FILE_ATTRIBUTES;
  if (existed && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    Fail("Cannot replace file", AbsolutePath(target_), ERROR_ACCESS_DENIED);
  }
  if (existed) SetAttributesIn(folder, name, FILE_ATTRIBUTE_NORMAL);
  if (!RenameFile(folder, Wide(temp_), name)) {
    const DWORD err = GetLastError();
    if (existed) SetAttributesIn(folder, name, attrs);
    Fail("Cannot replace file", AbsolutePath(target_), err);
  }
  committed_ = true;
  if (existed) {
    const DWORD keep = attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    SetAttributesIn(folder, name, keep ? keep : FILE_ATTRIBUTE_NORMAL);
  }
}

// --- New files and clean-up beneath a directory -----------------------------------------

bool CreateFileIfAbsent(const tDirectory& dir, const std::string& name, std::string_view bytes) {
  const std::string target = Narrow(Wide(dir.Path() + name));
  if (dir.handle_ == -1)
    Fail("Cannot create file", AbsolutePath(target), static_cast<DWORD>(dir.openError_));
  HANDLE folder = reinterpret_cast<HANDLE>(dir.handle_);
  const std::wstring wideName = Wide(name);
  // Any entry of that name, a symbolic link or junction itself included (the attributes are
  // the link's own), is left alone.
  const DWORD there = AttributesIn(folder, wideName);
  if (there != INVALID_FILE_ATTRIBUTES) {
    // A folder in the file's place is an error, as it was when the file replaced what was
    // there.
    if ((there & FILE_ATTRIBUTE_DIRECTORY) && !(there & FILE_ATTRIBUTE_REPARSE_POINT))
      Fail("Cannot replace file", AbsolutePath(target), ERROR_ACCESS_DENIED);
    return false;
  }
  std::string temp;
  HANDLE h = StartIn(folder, false, Narrow(wideName), temp, target);
  const std::wstring wideTemp = Wide(temp);
  DWORD err = 0;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!WriteSome(h, bytes.data(), chunk, &done)) {
      err = GetLastError();
      break;
    }
    if (done == 0) {
      err = ERROR_DISK_FULL;
      break;
    }
    bytes.remove_prefix(done);
  }
  if (err != 0) {
    CloseHandle(h);
  } else if (!CloseFile(h)) {
    err = GetLastError();
  }
  if (err != 0) {
    RemoveIn(folder, wideTemp);
    Fail("Cannot write file", AbsolutePath(target), err);
  }
  // Without replacing, the rename fails when any entry has the name by now: it acts on the
  // name, and follows no link there.
  if (RenameIn(folder, wideTemp, wideName, false)) return true;
  err = GetLastError();
  RemoveIn(folder, wideTemp);
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
  Fail("Cannot write file", AbsolutePath(target), err);
}

void RemoveFilesBeneath(const tDirectory& dir, const std::string& relFolder,
                        bool (*remove)(std::string_view)) {
  // The folder as the pages' saves reach it; the listing by its path only gives the names,
  // each removed through the folder's handle.
  HANDLE folder = reinterpret_cast<HANDLE>(dir.handle_);
  if (dir.handle_ == -1 ||
      (!relFolder.empty() && OpenFolderBeneath(folder, dir.realPath_, relFolder, folder) != 0))
    return;
  std::vector<std::wstring> names;  // the whole listing first, then the removals
  WIN32_FIND_DATAW data;
  HANDLE list = FindFirstFileW(Wide(dir.Path() + relFolder + "*").c_str(), &data);
  if (list != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && remove(Narrow(data.cFileName)))
        names.emplace_back(data.cFileName);
    } while (FindNextFileW(list, &data));
    FindClose(list);
  }
  for (const std::wstring& name : names) RemoveIn(folder, name);
  if (!relFolder.empty()) CloseHandle(folder);
}

// --- Large blocks --------------------------------------------------------------------------

void* AllocateLargeBlock(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeLargeBlock(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

// --- Embedded resources -------------------------------------------------------------------

bool FindResource(const std::string& type, const std::string& name, std::string_view& bytes) {
  HRSRC res = FindResourceA(nullptr, name.c_str(), type.c_str());
  if (!res) return false;
  HGLOBAL mem = LoadResource(nullptr, res);
  if (!mem) return false;
  const void* data = LockResource(mem);
  DWORD size = SizeofResource(nullptr, res);
  if (!data) return false;
  bytes = std::string_view(static_cast<const char*>(data), size);
  return true;
}

}  // namespace plat
