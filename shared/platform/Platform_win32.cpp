// Win32 backend of the platform layer. Names go to the system as UTF-16 ("...W" calls):
// the program's texts are bytes, taken as UTF-8 where they are valid UTF-8 and in the ANSI
// code page otherwise (see Wide), and the system's texts come back as UTF-8.
// Our headers come first: <windows.h> then defines FindResource as a macro, which is dropped
// again below so that our own function of that name stays intact.
#include "Errors.h"
#include "InjectedFault.h"
#include "IoChunk.h"
#include "Platform.h"
#include "TempName.h"
#include "Utf8.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#undef FindResource

namespace plat {

// --- Process and stop signals --------------------------------------------------------------------

// The one flag the console handler's thread sets.
static constinit tStopFlag processStopFlag;

tStopFlag& ProcessStopFlag() {
  return processStopFlag;
}

// Runs on a thread of its own. Ctrl-C and Ctrl-Break only ask the run to stop. When the
// console closes (or the user logs off, or the system shuts down) the process ends as soon
// as this returns: so it never returns, and the process ends when the run has stopped and
// the main thread exits, or when the system's grace time is up.
static BOOL WINAPI OnConsoleEvent(DWORD event) {
  processStopFlag.Ask(event == CTRL_C_EVENT ? 2 : event == CTRL_BREAK_EVENT ? 21 : 1);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  Sleep(INFINITE);
  return TRUE;
}

void InitProcess() {
  // The stop handler first, before anything that takes time.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Console bytes go out as written: the line ends are ours, CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
}

// The code page the console window had, put back at the end.
struct tUtf8Console::Impl {
  UINT Previous = 0;
};

// Messages are UTF-8 (ConsoleText): a console window shows them as such while we run.
tUtf8Console::tUtf8Console() {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
      !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    return;
  }
  const UINT previous = GetConsoleOutputCP();
  if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    impl_ = std::make_unique<Impl>();
    impl_->Previous = previous;
  }
}

tUtf8Console::~tUtf8Console() {
  if (impl_) SetConsoleOutputCP(impl_->Previous);
}

// --- Texts ---------------------------------------------------------------------------------------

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
    // A "\" that is the second byte of an ANSI character is none.
    while (end != std::string_view::npos && end > at && text[end] == '\\' &&
           !IsValidUtf8(text.substr(at, end - at)) && IsTrailByte(text.substr(at), end - at)) {
      end = text.find_first_of("\\/", end + 1);
    }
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
std::string ConsoleText(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Narrow(Wide(text));
}

std::string TextAsUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::wstring wide;
  AppendDecoded(CP_ACP, text, wide);
  return Narrow(wide);
}

bool IsTrailByte(std::string_view text, size_t at) {
  if (at >= text.size() || IsValidUtf8(text)) return false;
  size_t i = 0;
  while (i < at) {
    const bool lead = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[i]));
    i += lead && i + 1 < text.size() ? 2 : 1;
  }
  return i > at;
}

// --- Command line --------------------------------------------------------------------------------

std::string RawCommandLine(int, char**) {
  return Narrow(GetCommandLineW());
}

// --- Console -------------------------------------------------------------------------------------

bool WriteStream(std::FILE* stream, std::string_view text) {
  const DWORD which = stream == stdout   ? STD_OUTPUT_HANDLE
                      : stream == stderr ? STD_ERROR_HANDLE
                                         : 0;
  HANDLE h = which ? GetStdHandle(which) : INVALID_HANDLE_VALUE;
  DWORD mode;
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode))
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // A console window: UTF-16 goes to it as it is, whatever its code page.
  if (std::fflush(stream) != 0) return false;
  const std::wstring wide = Wide(text);
  for (size_t at = 0; at < wide.size();) {
    // Console writes are taken in pieces of a few thousand characters at the most.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
    DWORD done = 0;
    if (!WriteConsoleW(h, wide.data() + at, piece, &done, nullptr) || done == 0) return false;
    at += done;
  }
  return true;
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

// --- Paths ---------------------------------------------------------------------------------------

const char kPathSep = '\\';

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

// A path as the system's calls take it. A full path longer than the calls take by default
// (MAX_PATH, or 248 for a folder) gets its "\\?\" form, full and with "\" only, which has
// no such limit; any other path goes as it is.
static std::wstring SystemPath(std::string_view path) {
  std::wstring wide = Wide(path);
  // A short full path, the common case, needs no look at the current folder.
  const bool full =
      (wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/')) ||
      wide.starts_with(L"\\\\");
  if ((full && wide.size() < 240 && wide.find(L"..") == std::wstring::npos) ||
      wide.starts_with(L"\\\\?\\"))
    return wide;
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring out(n, L'\0');
  out.resize(GetFullPathNameW(wide.c_str(), n, out.data(), nullptr));
  if (out.size() < 240) return wide;
  if (out.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + out.substr(2);
  return L"\\\\?\\" + out;
}

bool FileExists(const std::string& path) {
  DWORD attrs = GetFileAttributesW(SystemPath(path).c_str());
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

bool RemoveFile(const std::string& path) {
  return DeleteFileW(SystemPath(path).c_str()) != 0;
}

// --- Directory listings --------------------------------------------------------------------------

std::vector<std::string> ListDirectory(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(SystemPath(pattern).c_str(), &data);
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

// --- Errors --------------------------------------------------------------------------------------

std::string LastErrorText() {
  return ErrorText(static_cast<int>(GetLastError()));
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

const int kErrorDiskFull = ERROR_DISK_FULL;
const int kErrorAccessDenied = ERROR_ACCESS_DENIED;

// A file as messages name it: its full path, in quotes.
static std::string Quoted(const std::string& path) {
  return '"' + AbsolutePath(path) + '"';
}

// The text of a failed step on the file `path`: "<what> \"<full path>\". <the system's reason>".
// Callers pass the path as they have it; it is made absolute here only.
static std::string FailureText(const char* what, const std::string& path, DWORD err) {
  return std::string(what) + " " + Quoted(path) + ". " + ErrorText(static_cast<int>(err));
}

[[noreturn]] static void Fail(const char* what, const std::string& path, DWORD err) {
  throw tFatalError(FailureText(what, path, err));
}

// --- Directory locks -----------------------------------------------------------------------------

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
  // An exclusive holder shares the file with nobody; shared holders with each other. The run
  // that makes the file may delete it, so that it goes when the last holder closes it, also
  // a killed one. A file of that name that no run of ours made (one of the user's, or left
  // by a crash of the machine) is held the same way and left as it is.
  const bool exclusive = mode == Exclusive;
  const DWORD share = exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_DELETE;
  const std::wstring path = SystemPath(dir + kLockFileName);
  DWORD err = ERROR_FILE_NOT_FOUND;
  // The file may go or come between the two opens: a few turns settle it.
  for (int turn = 0; turn < 3 && err == ERROR_FILE_NOT_FOUND; ++turn) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | DELETE | (exclusive ? GENERIC_WRITE : 0),
                           share, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      h = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<intptr_t>(h);
      return Taken;
    }
    err = GetLastError();
  }
  if (err == ERROR_SHARING_VIOLATION) return Busy;
  // A file that a holder has closed while another still holds it refuses every open until
  // it is gone: still busy. A directory where it cannot be made cannot be locked.
  if (err == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) return Busy;
  }
  return Unavailable;
}

tDirectoryLock::tResult tDirectoryLock::Wait(const tStopFlag& stop) {
  // No call waits for another process's share mode: ask again until it is free.
  for (;;) {
    if (stop.Signal() != 0) return Busy;
    Sleep(50);
    const tResult result = Try(dir_, mode_);
    if (result != Busy) return result;
  }
}

// --- Files beneath a directory -------------------------------------------------------------------

// The final path of `h` from its object name, "\??\C:\..." given as "\\?\C:\...", for a
// path too long for GetFinalPathNameByHandleW under Wine; empty for a name of another form.
static std::wstring LongFinalPath(HANDLE h) {
  std::vector<ULONGLONG> buffer(8192);  // 64 KiB, room for the longest path
  ULONG size = 0;
  auto* info = reinterpret_cast<OBJECT_NAME_INFORMATION*>(buffer.data());
  if (NtQueryObject(h, ObjectNameInformation, info,
                    static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)), &size) < 0) {
    SetLastError(ERROR_MORE_DATA);
    return {};
  }
  const std::wstring_view name(info->Name.Buffer, info->Name.Length / sizeof(wchar_t));
  if (!name.starts_with(L"\\??\\")) {
    SetLastError(ERROR_MORE_DATA);
    return {};
  }
  return L"\\\\?\\" + std::wstring(name.substr(4));
}

// Where the open file or folder `h` really is, links and junctions resolved ("\\?\C:\..." or
// "\\?\UNC\..."); empty where the system cannot say (a device).
static std::wstring FinalPath(HANDLE h) {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                              FILE_NAME_NORMALIZED);
    // Windows gives the size a longer path needs; Wine fails with ERROR_MORE_DATA for any
    // path longer than MAX_PATH, whose final path is then asked of the handle's object name.
    if (n == 0 && GetLastError() == ERROR_MORE_DATA) return LongFinalPath(h);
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
                    ULONG disposition, ULONG options, HANDLE& out,
                    ULONG attributes = FILE_ATTRIBUTE_NORMAL) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attrs;
  InitializeObjectAttributes(&attrs, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      NtCreateFile(&out, access | SYNCHRONIZE, &attrs, &io, nullptr, attributes, share, disposition,
                   options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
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

// Gives the entry `name` in `folder` the attributes `attrs` (FILE_ATTRIBUTE_NORMAL for none):
// 0, or the system's error code.
static DWORD SetAttributesIn(HANDLE folder, const std::wstring& name, DWORD attrs) {
  HANDLE h;
  const DWORD err =
      OpenIn(folder, name, FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, h);
  if (err != 0) return err;
  FILE_BASIC_INFO info{};
  info.FileAttributes = attrs;
  const BOOL set = SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info);
  const DWORD why = set ? 0 : GetLastError();
  CloseHandle(h);
  return why;
}

// Removes the file `name` in `folder` (a link itself, never what it leads to).
static void RemoveIn(HANDLE folder, const std::wstring& name) {
  HANDLE h;
  if (OpenIn(folder, name, DELETE, kShareAll, FILE_OPEN,
             FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE, h) == 0)
    CloseHandle(h);
}

// Makes the file `name` in `folder`, new and hidden, held with no sharing, for writing. A
// file of that name can only be a leftover of a run of ours with this process number: it
// goes.
static DWORD CreateIn(HANDLE folder, const std::wstring& name, HANDLE& out) {
  const ULONG options = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
  DWORD err =
      OpenIn(folder, name, GENERIC_WRITE, 0, FILE_CREATE, options, out, FILE_ATTRIBUTE_HIDDEN);
  if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
    RemoveIn(folder, name);
    err = OpenIn(folder, name, GENERIC_WRITE, 0, FILE_CREATE, options, out, FILE_ATTRIBUTE_HIDDEN);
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

// The directory's handle and where it really is. A directory that cannot be opened gets no
// handle: each page's open then fails as it would have, and a new file names the reason.
struct tDirectory::Impl {
  ~Impl() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
  HANDLE Handle = INVALID_HANDLE_VALUE;
  // Why the directory could not be opened; with a handle, why its final path could not be
  // told.
  DWORD OpenError = 0;
  std::string RealPath;  // where the directory really is, links resolved
};

// Every new file is made with its temporary name here: tNewFiles changes nothing.
tDirectory::tDirectory(const std::string& path, tNewFiles, tInjectedFault* fault)
    : path_(path), fault_(fault), impl_(std::make_unique<Impl>()) {
  // Shared for everything: the run must not keep others from renaming or removing the
  // folder, as POSIX does not either.
  Impl& d = *impl_;
  d.Handle = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (d.Handle == INVALID_HANDLE_VALUE) {
    d.OpenError = GetLastError();
    return;
  }
  d.RealPath = Narrow(FinalPath(d.Handle));
  if (d.RealPath.empty()) d.OpenError = GetLastError();
}

tDirectory::~tDirectory() = default;

// --- Reading -------------------------------------------------------------------------------------

tInputFile::~tInputFile() {
  Close();
}

// Opens `path` for reading, following links; FILE_FLAG_BACKUP_SEMANTICS lets a folder open
// too, so that the caller can tell it apart. Shared for everything, as POSIX keeps nobody
// out: an editor or a virus scanner may open, save or delete the page meanwhile.
static HANDLE OpenForReading(const std::string& path, DWORD flags) {
  return CreateFileW(SystemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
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
    return missing ? tOpenResult::NoFile : tOpenResult::Unreadable;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  BY_HANDLE_FILE_INFORMATION info;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
  std::wstring rel;
  tOpenResult result = tOpenResult::Opened;
  if (disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result = tOpenResult::NoFile;  // a folder, as on POSIX
  } else if (!disk) {
    result = tOpenResult::Unreadable;  // a device or a pipe
  } else {
    // A final path the system cannot give says nothing about where the file is.
    const std::wstring final = FinalPath(h);
    if (final.empty() || dir.Backend().RealPath.empty()) {
      error_ = static_cast<int>(final.empty() ? GetLastError() : dir.Backend().OpenError);
      result = tOpenResult::Unresolved;
    } else if (!RelativeTo(Wide(dir.Backend().RealPath), final, rel)) {
      result = tOpenResult::Outside;
    }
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
  // ReadFile takes a DWORD: no size is cut to 32 bits.
  const DWORD chunk = static_cast<DWORD>(size > kIoChunk ? kIoChunk : size);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buf, chunk, &got, nullptr)) return -1;
  return static_cast<int64_t>(got);
}

void tInputFile::Close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

// --- Replacing a file ----------------------------------------------------------------------------

// The new files' own calls (a replacement's, and CreateFileIfAbsent's), through the test
// seam: an injected fault fails the call with its error code, as the system would.
static BOOL WriteSome(tInjectedFault* fault, HANDLE h, const char* data, DWORD size, DWORD* done) {
  size_t n = size;
  if (int code = tInjectedFault::Fails(fault, tInjectedFault::Write, &n)) {
    SetLastError(static_cast<DWORD>(code));
    return FALSE;
  }
  return WriteFile(h, data, static_cast<DWORD>(n), done, nullptr);
}

static BOOL CloseFile(tInjectedFault* fault, HANDLE h) {
  BOOL result = CloseHandle(h);
  if (int code = tInjectedFault::Fails(fault, tInjectedFault::Close)) {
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

static BOOL RenameFile(tInjectedFault* fault, HANDLE folder, const std::wstring& from,
                       const std::wstring& to) {
  if (int code = tInjectedFault::Fails(fault, tInjectedFault::Rename)) {
    SetLastError(static_cast<DWORD>(code));
    return FALSE;
  }
  return RenameIn(folder, from, to, true);
}

// Writes all of `bytes` to `h` through the test seam: 0, or the system's error code
// (ERROR_DISK_FULL for a write that takes nothing). Every writer of a new file writes through
// it.
static DWORD WriteAll(tInjectedFault* fault, HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kIoChunk));
    DWORD done = 0;
    if (!WriteSome(fault, h, bytes.data(), chunk, &done)) return GetLastError();
    if (done == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(done);
  }
  return 0;
}

// Makes the new file for the file `base` in `folder` (a handle), beside it, with its
// temporary name in `temp`; throws when it cannot.
static HANDLE StartIn(tInjectedFault* fault, HANDLE folder, const std::string& base,
                      std::string& temp, const std::string& target) {
  DWORD err = static_cast<DWORD>(tInjectedFault::Fails(fault, tInjectedFault::Start));
  HANDLE h = INVALID_HANDLE_VALUE;
  temp = TempNameFor(base, GetCurrentProcessId());
  if (err == 0) err = CreateIn(folder, Wide(temp), h);
  if (err == 0) return h;
  Fail("Cannot create file", target, err);
}

// The new file and the names it goes by, from its start to its commit.
class tReplacementFile::Impl {
 public:
  ~Impl();
  void Start(const tFileSpot& spot);
  void Write(const char* data, size_t size);
  void Commit();

 private:
  void Discard();
  std::string target_;                 // the file replaced, as messages name it
  std::string name_;                   // the same, as dir_ reaches it
  std::string temp_;                   // the new file's temporary name, as dir_ reaches it
  bool named_ = false;                 // whether the new file has that name yet
  HANDLE dir_ = INVALID_HANDLE_VALUE;  // the folder the names are relative to
  bool ownsDir_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool committed_ = false;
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
  // The new page goes into the folder that OpenBeneath found the page in, opened through the
  // directory's handle and checked to be that folder still.
  const tDirectory::Impl& dir = spot.Dir->Backend();
  fault_ = spot.Dir->Fault();
  const std::string sub = DirPart(spot.Path);
  name_ = spot.Path.substr(sub.size());
  dir_ = dir.Handle;
  if (!sub.empty()) {
    HANDLE folder;
    const DWORD err = OpenFolderBeneath(dir.Handle, dir.RealPath, sub, folder);
    if (err != 0) Fail("Cannot create file", target_, err);
    dir_ = folder;
    ownsDir_ = true;
  }
  handle_ = StartIn(fault_, dir_, name_, temp_, target_);
  named_ = true;
}

// A new file that was not committed goes, also when its start failed half-way.
tReplacementFile::Impl::~Impl() {
  if (!committed_) Discard();
  if (ownsDir_) CloseHandle(dir_);
}

void tReplacementFile::Impl::Discard() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (named_) RemoveIn(dir_, Wide(temp_));
  named_ = false;
}

void tReplacementFile::Impl::Write(const char* data, size_t size) {
  if (const DWORD err = WriteAll(fault_, handle_, std::string_view(data, size)))
    Fail("Cannot write file", target_, err);
}

// True when the file `name` in `folder` is held open by a program that shares it for no
// deletion, which keeps it from being replaced.
static bool HeldOpen(HANDLE folder, const std::wstring& name) {
  HANDLE h;
  const DWORD err = OpenIn(folder, name, DELETE, kShareAll, FILE_OPEN,
                           FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, h);
  if (err == 0) CloseHandle(h);
  return err == ERROR_SHARING_VIOLATION;
}

// How long a replacement waits for a page that another program holds open: as build tools
// on Windows do, long enough for a virus scanner or an indexer to let go.
static const DWORD kHeldOpenWaitMs = 2000;

void tReplacementFile::Impl::Commit() {
  HANDLE h = handle_;
  handle_ = INVALID_HANDLE_VALUE;
  if (!CloseFile(fault_, h)) Fail("Cannot write file", target_, GetLastError());
  HANDLE folder = dir_;
  const std::wstring name = Wide(name_), temp = Wide(temp_);
  const DWORD attrs = AttributesIn(folder, name);
  const bool existed = attrs != INVALID_FILE_ATTRIBUTES;
  if (existed && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    Fail("Cannot replace file", target_, ERROR_ACCESS_DENIED);
  }
  // The new file takes the page's attributes, without the read-only bit, before it takes its
  // place (and so is no longer hidden, unless the page is): a run killed at any moment leaves
  // a hidden or system page as it was. A read-only page refuses to be replaced: only that
  // bit is cleared, and put back when the replacement fails.
  const DWORD keep = existed ? attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY) : 0;
  SetAttributesIn(folder, temp, keep ? keep : FILE_ATTRIBUTE_NORMAL);
  const bool readOnly = existed && (attrs & FILE_ATTRIBUTE_READONLY);
  // A page that another program holds open is tried again for a while (its read-only bit too:
  // Wine refuses to change it while the page is held).
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const DWORD cleared =
        readOnly ? SetAttributesIn(folder, name, keep ? keep : FILE_ATTRIBUTE_NORMAL) : 0;
    if (RenameFile(fault_, folder, temp, name)) break;
    const DWORD err = GetLastError();
    const bool held = err == ERROR_SHARING_VIOLATION ||
                      (err == ERROR_ACCESS_DENIED &&
                       (cleared == ERROR_SHARING_VIOLATION || HeldOpen(folder, name)));
    if (held && GetTickCount64() - start < kHeldOpenWaitMs) {
      Sleep(50);
      continue;
    }
    if (readOnly) SetAttributesIn(folder, name, attrs);
    if (held) throw tFatalError(Quoted(target_) + " is in use by another program.");
    Fail("Cannot replace file", target_, err);
  }
  committed_ = true;
}

// --- New files and clean-up beneath a directory --------------------------------------------------

// Writes `bytes` to the new file `h`, which is `made` in `folder`, and closes it; on failure
// removes `made` and throws.
static void FillNewFile(tInjectedFault* fault, HANDLE folder, HANDLE h, const std::wstring& made,
                        std::string_view bytes, const std::string& target) {
  DWORD err = WriteAll(fault, h, bytes);
  if (err != 0) {
    CloseHandle(h);
  } else if (!CloseFile(fault, h)) {
    err = GetLastError();
  }
  if (err == 0) return;
  RemoveIn(folder, made);
  Fail("Cannot write file", target, err);
}

tEntryKind EntryKindIn(const tDirectory& dir, const std::string& name) {
  const HANDLE folder = dir.Backend().Handle;
  if (folder == INVALID_HANDLE_VALUE) return tEntryKind::None;
  // A symbolic link or junction is an entry of its own: the attributes are the link's.
  const DWORD there = AttributesIn(folder, Wide(name));
  if (there == INVALID_FILE_ATTRIBUTES) return tEntryKind::None;
  const bool isFolder =
      (there & FILE_ATTRIBUTE_DIRECTORY) && !(there & FILE_ATTRIBUTE_REPARSE_POINT);
  return isFolder ? tEntryKind::Folder : tEntryKind::Other;
}

std::string FolderInPlaceText(const tDirectory& dir, const std::string& name) {
  return FailureText("Cannot replace file", Narrow(Wide(dir.Path() + name)), ERROR_ACCESS_DENIED);
}

bool CreateFileIfAbsent(const tDirectory& dir, const std::string& name, std::string_view bytes) {
  const std::string target = Narrow(Wide(dir.Path() + name));
  HANDLE folder = dir.Backend().Handle;
  if (folder == INVALID_HANDLE_VALUE) Fail("Cannot create file", target, dir.Backend().OpenError);
  const std::wstring wideName = Wide(name);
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
  std::string temp;
  HANDLE h = StartIn(dir.Fault(), folder, Narrow(wideName), temp, target);
  const std::wstring wideTemp = Wide(temp);
  FillNewFile(dir.Fault(), folder, h, wideTemp, bytes, target);
  // Without replacing, the rename fails when any entry has the name by now: it acts on the
  // name, and follows no link there.
  if (RenameIn(folder, wideTemp, wideName, false)) return true;
  const DWORD err = GetLastError();
  RemoveIn(folder, wideTemp);
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
  Fail("Cannot write file", target, err);
}

// The names of the files (no folders) in the folder that `folder` holds open, listed through
// that handle: the folder that was checked, whatever its path leads to by now.
static std::vector<std::wstring> FileNamesIn(HANDLE folder) {
  std::vector<std::wstring> names;
  std::vector<LONGLONG> buffer(8192);  // 64 KiB, aligned as the entries need
  const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(LONGLONG));
  FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, next, buffer.data(), size)) {
    next = FileIdBothDirectoryInfo;
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (!(entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        names.emplace_back(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  return names;
}

void RemoveFilesBeneath(const tDirectory& dir, const std::string& relFolder,
                        bool (*remove)(std::string_view)) {
  // The folder as the pages' saves reach it, listed and cleared through its handle.
  HANDLE folder = dir.Backend().Handle;
  if (folder == INVALID_HANDLE_VALUE ||
      (!relFolder.empty() &&
       OpenFolderBeneath(folder, dir.Backend().RealPath, relFolder, folder) != 0))
    return;
  // The whole listing first, then the removals.
  std::vector<std::wstring> names = FileNamesIn(folder);
  for (const std::wstring& name : names) {
    if (remove(Narrow(name))) RemoveIn(folder, name);
  }
  if (!relFolder.empty()) CloseHandle(folder);
}

// --- Large blocks --------------------------------------------------------------------------------

void* AllocateLargeBlock(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeLargeBlock(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

// --- Embedded resources --------------------------------------------------------------------------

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
