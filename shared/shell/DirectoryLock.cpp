/*
 * Tries the lock without waiting first, so the message appears only when another run is in the
 * way. LockDirectory builds on LockDirectoryUnlessStopped and turns its nullptr into the end of
 * the run, so its callers always get an object.
 */
#include "DirectoryLock.h"

#include "Console.h"
#include "Context.h"
#include "Stop.h"

std::unique_ptr<plat::tDirectoryLock> LockDirectoryUnlessStopped(const tContext& ctx,
                                                                 const std::string& dir,
                                                                 plat::tDirectoryLock::tMode mode) {
  auto lock = std::make_unique<plat::tDirectoryLock>();
  if (lock->Try(dir, mode) != plat::tDirectoryLock::Busy) return lock;
  // Standard error: what the run prints on standard output stays as it is.
  WriteErrorLine(ctx, "Waiting for another run in \"" + dir + "\" to finish.");
  // Still Busy after the wait means that the stop came before the lock.
  if (lock->Wait(ctx.Stop) == plat::tDirectoryLock::Busy) return nullptr;
  return lock;
}

std::unique_ptr<plat::tDirectoryLock> LockDirectory(const tContext& ctx, const std::string& dir,
                                                    plat::tDirectoryLock::tMode mode) {
  auto lock = LockDirectoryUnlessStopped(ctx, dir, mode);
  // StopRun throws, so the return below is reached only with a lock object.
  if (!lock) StopRun(ctx, "Stopped while waiting for another run; nothing was changed.");
  return lock;
}
