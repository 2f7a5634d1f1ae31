// What only the Win32 backend does: a page held open by another program is waited for, a
// page's new file is hidden and takes the page's attributes before the move, and names in
// UTF-8 and in the ANSI code page reach the same files. Also the links and attributes that
// the backends' shared tests ask for.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Errors.h"
#include "InjectedFault.h"
#include "Platform.h"
#include "TempName.h"
#include "TestUtil.h"
#include "TxtFile.h"

// Windows keeps its named pipes out of folders: no page can be one.
bool MakeFifo(const std::string&) {
  return false;
}

// Under Wine, which makes no Windows links, a Linux symbolic link in the folder serves: Wine
// follows it as Windows follows a link, and the final path of what it opens is where the link
// leads, so that confinement by the final path is tested all the same. Such links are made
// and told apart by the Linux tools, which Wine runs as it runs any program; Wine gives a
// file's Linux name.
using tUnixName = char*(CDECL*)(const wchar_t*);

tUnixName WineUnixName() {
  // Through void (*)(): a function pointer of another type, as GetProcAddress gives them.
  const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name");
  return reinterpret_cast<tUnixName>(reinterpret_cast<void (*)()>(found));
}

void MakeReadOnly(const std::string& path) {
  SetFileAttributesA(path.c_str(),
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

void MakeWritable(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string KeptOf(const std::string& path) {
  return "attributes " + std::to_string(GetFileAttributesA(path.c_str()));
}

std::string SavedWritableAndKept(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return "gone";
  std::string amiss;
  if (attrs & FILE_ATTRIBUTE_READONLY) amiss += "read-only ";
  if (!(attrs & FILE_ATTRIBUTE_HIDDEN)) amiss += "no longer hidden ";
  if (!(attrs & FILE_ATTRIBUTE_SYSTEM)) amiss += "no longer system";
  return amiss;
}

std::string UnixName(tUnixName unixName, const std::string& path) {
  const std::wstring wide(path.begin(), path.end());  // the test's paths are ASCII
  char* name = unixName(wide.c_str());
  if (!name) return "";
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// Starts the Linux program `program` with `args`; false when it did not start. Wine gives no
// handle to wait for a Linux program with, nor its exit status: the caller looks for what
// the program makes.
bool StartUnix(const char* program, const std::string& args) {
  std::string line = std::string("\"") + program + "\" " + args;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  return true;
}

// The final path of what `path` opens, links followed; empty when it does not open.
std::wstring FinalPathOf(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return L"";
  wchar_t out[1024];
  const DWORD n = GetFinalPathNameByHandleW(h, out, 1024, FILE_NAME_NORMALIZED);
  CloseHandle(h);
  return n > 0 && n < 1024 ? std::wstring(out, n) : L"";
}

// A Windows link is a reparse point; a Linux link under Wine shows as the file it leads to,
// and is told by its final path, which is that file's.
bool IsLink(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  if (!WineUnixName()) return false;
  const std::wstring final = FinalPathOf(path);
  const std::wstring own = L"\\\\?\\" + std::wstring(path.begin(), path.end());
  return !final.empty() &&
         CompareStringOrdinal(final.c_str(), -1, own.c_str(), -1, TRUE) != CSTR_EQUAL;
}

// The Linux links made under Wine: their Windows and Linux names.
std::vector<std::pair<std::string, std::string>> unixLinks;

void RemoveLinks() {
  for (const auto& link : unixLinks) StartUnix("Z:\\bin\\rm", "-f \"" + link.second + "\"");
  // Wine gives no handle to wait for a Linux program with: each link is looked for until it is
  // gone (one that leads nowhere is not listed at all).
  for (const auto& link : unixLinks) {
    for (int i = 0; i < 200; ++i) {
      WIN32_FIND_DATAA data;
      HANDLE found = FindFirstFileA(link.first.c_str(), &data);
      if (found == INVALID_HANDLE_VALUE) break;
      FindClose(found);
      Sleep(10);
    }
  }
  unixLinks.clear();
}

std::string MakeLink(const std::string& target, const std::string& link, bool folder,
                     bool asEntry) {
  std::string path = target;
  std::replace(path.begin(), path.end(), '/', '\\');
  const DWORD flags =
      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  const bool made = CreateSymbolicLinkA(link.c_str(), path.c_str(), flags);
  if (made && IsLink(link)) return "";
  const tUnixName unixName = WineUnixName();
  if (unixName && asEntry)
    return "Wine makes no Windows links, and shows a Linux link as what it leads to";
  if (unixName) {
    // Wine said it made one and made none, or refused: a Linux link instead, waited for until
    // it is listed by its name (one that leads nowhere opens as missing) and, when it leads
    // to something, told a link.
    DeleteFileA(link.c_str());
    RemoveDirectoryA(link.c_str());
    const std::string name = UnixName(unixName, link);
    const bool leads =
        GetFileAttributesA((plat::DirPart(link) + path).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!name.empty() && StartUnix("Z:\\bin\\ln", "-s \"" + target + "\" \"" + name + "\"")) {
      unixLinks.emplace_back(link, name);
      // Wine lists no link that leads nowhere: that one is taken as made once the time is up.
      for (int i = 0; i < 100; ++i) {
        WIN32_FIND_DATAA data;
        HANDLE found = FindFirstFileA(link.c_str(), &data);
        if (found != INVALID_HANDLE_VALUE) FindClose(found);
        if (leads ? IsLink(link) : found != INVALID_HANDLE_VALUE) return "";
        Sleep(10);
      }
      if (!leads) return "";
    }
    return "Wine makes no Windows links, and a Linux link could not be made at " + name;
  }
  if (!made)
    return "Windows makes symbolic links only for an administrator or in developer mode: " +
           plat::LastErrorText();
  return "the system reported a symbolic link and made none";
}

// A page that another program holds open, sharing it for reading and writing but not for
// deletion (an editor, a viewer, a virus scanner), is replaced once the program lets go
// within two seconds. Held longer, the save ends with a message that says so and the page
// keeps its bytes and attributes; so it does when the refusal is all there is to see.
TEST(ReplacementFileWin32, APageHeldOpenIsWaitedForAWhile) {
  struct tCase {
    const char* name;
    DWORD holdMs;  // 0: no program; the move fails with a sharing violation every time
    bool saved;
  } cases[] = {
      {"held for a moment", 500, true},
      {"held longer than the wait", 4000, false},
      {"sharing violation", 0, false},
  };
  // A cross build names the program by its Unix path, which Wine reaches as drive Z:.
  std::string program = HOLD_OPEN_EXE;
  if (program[0] == '/') program = "Z:" + program;
  std::replace(program.begin(), program.end(), '/', '\\');
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedTempDir dir;
    const std::string path = dir.Path() + "page.htm", ready = dir.Path() + "ready";
    WriteFileBytes(path, "old\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const DWORD before = GetFileAttributesA(path.c_str());
    // Without a program, the move fails with a sharing violation; a code of 0 fails nothing.
    plat::tInjectedFault fault(plat::tInjectedFault::Rename,
                               c.holdMs == 0 ? ERROR_SHARING_VIOLATION : 0);
    const plat::tDirectory folder(dir.Path(), plat::tNewFiles::UnnamedUntilComplete, &fault);
    tTxtFile d;
    ASSERT_EQ(d.LoadBeneath(folder, "page.htm"), plat::tOpenResult::Opened);
    d.InsertLine("new");
    PROCESS_INFORMATION process{};
    if (c.holdMs > 0) {
      std::string line =
          "\"" + program + "\" \"" + path + "\" " + std::to_string(c.holdMs) + " \"" + ready + "\"";
      STARTUPINFOA startup{};
      startup.cb = sizeof startup;
      ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process))
          << plat::LastErrorText();
      for (int i = 0; i < 1000 && !PathExists(ready); ++i) Sleep(10);
      ASSERT_TRUE(PathExists(ready));
    }
    std::string message;
    try {
      d.Save();
    } catch (const tFatalError& e) {
      message = e.what();
    }
    if (c.holdMs > 0) {
      EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
      DeleteFileA(ready.c_str());
    }
    if (c.saved) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadFileBytes(path), "old\r\nnew\r\n");
      EXPECT_EQ(GetFileAttributesA(path.c_str()), before & ~FILE_ATTRIBUTE_READONLY);
    } else {
      EXPECT_EQ(message, "\"" + plat::AbsolutePath(path) + "\" is in use by another program.");
      EXPECT_EQ(ReadFileBytes(path), "old\r\n");
      EXPECT_EQ(GetFileAttributesA(path.c_str()), before);
    }
    EXPECT_EQ(ListNames(dir.Path()), "page.htm");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// While a page is written, its new file is hidden; when it is moved into the page's place it
// has the page's attributes already, without the read-only bit, so that the page never
// shows without them, whenever the run is killed.
TEST(ReplacementFileWin32, TheNewFileIsHiddenAndHasThePagesAttributesWhenItIsMoved) {
  tScopedTempDir dir;
  const std::string path = dir.Path() + "page.htm";
  const auto newFileAttributes = [&dir] {
    for (const std::string& name : plat::ListDirectory(dir.Path() + ".page.htm*"))
      return GetFileAttributesA((dir.Path() + name).c_str());
    return INVALID_FILE_ATTRIBUTES;
  };
  const DWORD cases[] = {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN,
                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM};
  DWORD atTheMove = 0;
  plat::tInjectedFault look([&] { atTheMove = newFileAttributes(); }, plat::tInjectedFault::Rename);
  const plat::tDirectory folder(dir.Path(), plat::tNewFiles::UnnamedUntilComplete, &look);
  for (const DWORD attrs : cases) {
    SCOPED_TRACE(attrs);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(path, "old\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attrs));
    DWORD whileWritten = 0;
    atTheMove = 0;
    plat::tReplacementFile out(SpotOf(folder, "page.htm"));
    out.Write("new\r\n", 5);
    whileWritten = newFileAttributes();
    out.Commit();
    // The bits the save keeps; Windows adds "archive" as it likes. Wine shows every name that
    // begins with "." as hidden, so that the new file's is checked only where it must be set.
    const DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD kept = attrs & kShown & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    EXPECT_NE(whileWritten, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(whileWritten & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(atTheMove & kShown & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN),
              kept & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(atTheMove & kept, kept);
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & kShown, kept);
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Names in UTF-8 are opened by their Unicode names, other bytes in the ANSI code page, also
// when one path joins both (a folder from the command line, a name from an ANSI toc.htm).
TEST(NamesWin32, Utf8AndAnsiNamesReachTheSameFiles) {
  tScopedTempDir dir;
  const std::wstring wdir(dir.Path().begin(), dir.Path().end());
  ASSERT_TRUE(CreateDirectoryW((wdir + L"\u00dcbersicht").c_str(), nullptr));
  for (const wchar_t* name : {L"\u00c4nderungen.htm", L"\u306f\u3058\u3081\u306b.htm",
                              L"\u00dcbersicht\\\u00c4nderungen.htm"}) {
    HANDLE h = CreateFileW((wdir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  const std::string umlautA = "\xc3\x84", umlautU = "\xc3\x9c";
  std::vector<std::string> found = {
      dir.Path() + umlautA + "nderungen.htm",
      dir.Path() + "\xe3\x81\xaf\xe3\x81\x98\xe3\x82\x81\xe3\x81\xab.htm",
      dir.Path() + umlautU + "bersicht\\" + umlautA + "nderungen.htm",
  };
  // "Ä" in the ANSI code page, where it has one.
  char ansi[8] = {};
  BOOL lost = FALSE;
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u00c4", 1, ansi, sizeof ansi - 1,
                          nullptr, &lost) > 0 &&
      !lost) {
    found.push_back(dir.Path() + ansi + "nderungen.htm");
    found.push_back(dir.Path() + umlautU + "bersicht\\" + ansi + "nderungen.htm");
    EXPECT_EQ(plat::ConsoleText(std::string("x ") + ansi + " y"), "x " + umlautA + " y");
  }
  for (const std::string& path : found) {
    EXPECT_TRUE(plat::FileExists(path)) << path;
    plat::tInputFile in;
    EXPECT_TRUE(in.Open(path)) << path;
  }
  EXPECT_EQ(plat::ListDirectory(dir.Path() + umlautU + "bersicht\\*.htm"),
            std::vector<std::string>{umlautA + "nderungen.htm"});
  EXPECT_EQ(plat::ConsoleText(umlautA), umlautA);
  // The temporary file of a save carries the page's name in UTF-8, whatever code page the
  // name came in, so that the clean-up after a killed run knows it.
  const plat::tDirectory folder(dir.Path(), plat::tNewFiles::NamedFromStart);
  for (const std::string& path : found) {
    plat::tReplacementFile out(SpotOf(folder, path.substr(dir.Path().size())));
    out.Write("x", 1);
    bool temp = false;
    for (const std::string& name : plat::ListDirectory(plat::DirPart(path) + "*")) {
      temp = temp || IsTempName(name);
    }
    EXPECT_TRUE(temp) << path;
  }
}
