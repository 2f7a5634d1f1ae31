// Holds a file open as an editor, a viewer or a virus scanner does, sharing it for reading
// and writing but not for deletion, for a while: for the tests of saves that meet such a
// file.
//   hold_open <file> <milliseconds> <ready-file>
// Makes <ready-file> once the file is open, holds the file for the time given, and ends
// with status 0; 1 when the file cannot be opened.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HANDLE h = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  CloseHandle(h);
  return 0;
}
