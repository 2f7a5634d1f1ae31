// The Win32 backend's own failure paths when a page is replaced: a write that fails at once
// or after part of the page, a failed close, a refused move. A read-only, hidden, system page
// has its attributes cleared for the move; when the move fails they must come back. And names
// in UTF-8 and in the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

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

bool IsLink(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

void MakeReadOnly(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
}

std::string SavedWritableAndKept(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return "gone";
  std::string amiss;
  if (attrs & FILE_ATTRIBUTE_READONLY) amiss += "read-only ";
  if (!(attrs & FILE_ATTRIBUTE_HIDDEN)) amiss += "no longer hidden";
  return amiss;
}

std::string MakeLink(const std::string& target, const std::string& link, bool folder) {
  std::string path = target;
  std::replace(path.begin(), path.end(), '/', '\\');
  const DWORD flags =
      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (!CreateSymbolicLinkA(link.c_str(), path.c_str(), flags))
    return "Windows makes symbolic links only for an administrator or in developer mode: " +
           plat::LastErrorText();
  if (!IsLink(link)) return "the system reported a symbolic link and made none, as Wine does";
  return "";
}

TEST(ReplacementFileWin32, EveryFailureKeepsThePageAndItsAttributesAndSaysWhy) {
  using F = plat::tInjectedFault;
  const tSaveFault cases[] = {
      {"write fails at once", F::Write, ERROR_DISK_FULL, 0, "Cannot write file"},
      {"write fails after a part", F::Write, ERROR_DISK_FULL, 70000, "Cannot write file"},
      {"close fails", F::Close, ERROR_ACCESS_DENIED, 0, "Cannot write file"},
      {"move refused", F::Rename, ERROR_ACCESS_DENIED, 0, "Cannot replace file"},
      {"page held open elsewhere", F::Rename, ERROR_SHARING_VIOLATION, 0, "Cannot replace file"},
  };
  const DWORD kAttrs = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  tScopedTempDir dir;
  const std::string path = dir.Path() + "page.htm";
  std::string old;
  for (int i = 0; i < 50000; ++i) old += "a line\n";
  const plat::tDirectory folder(dir.Path());
  for (const tSaveFault& c : cases) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(path, old);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), kAttrs));
    const DWORD before = GetFileAttributesA(path.c_str());
    ASSERT_EQ(before & kAttrs, kAttrs);
    tTxtFile d;
    ASSERT_EQ(d.LoadBeneath(folder, "page.htm"), plat::tOpenResult::Opened);
    d.InsertLine("new");
    EXPECT_EQ(SaveFailure(d, c), ExpectedSaveError(c, path)) << c.Name;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), before) << c.Name;
    EXPECT_TRUE(ReadFileBytes(path) == old) << c.Name;
    EXPECT_EQ(ListNames(dir.Path()), "page.htm") << c.Name;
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
