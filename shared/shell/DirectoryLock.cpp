#include "DirectoryLock.h"

#include "Console.h"
#include "Stop.h"

std::unique_ptr<plat::tDirectoryLock> LockDirectoryUnlessStopped(const std::string& dir,
                                                                 plat::tDirectoryLock::tMode mode) {
  auto lock = std::make_unique<plat::tDirectoryLock>();
  if (lock->Try(dir, mode) != plat::tDirectoryLock::Busy) return lock;
  // Standard error: what the run prints on standard output stays as it is.
  WriteErrorLine("Waiting for another run in \"" + dir + "\" to finish.");
  if (lock->Wait() == plat::tDirectoryLock::Busy) return nullptr;
  return lock;
}

std::unique_ptr<plat::tDirectoryLock> LockDirectory(const std::string& dir,
                                                    plat::tDirectoryLock::tMode mode) {
  auto lock = LockDirectoryUnlessStopped(dir, mode);
  if (!lock) StopRun("Stopped while waiting for another run; nothing was changed.");
  return lock;
}
