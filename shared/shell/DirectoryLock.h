// One run at a time per directory: a run that writes holds the directory's lock alone, runs
// that only read share it.
#pragma once

#include <memory>
#include <string>

#include "Platform.h"

struct tContext;

// Takes the lock on `dir` (a path ending in a separator) and holds it until the returned
// object goes. While another run holds a lock that conflicts, says so once on standard error
// and waits. A directory that cannot be locked (missing, or on a file system without locks)
// is worked on without one. A stop asked for while waiting ends the run.
std::unique_ptr<plat::tDirectoryLock> LockDirectory(const tContext& ctx, const std::string& dir,
                                                    plat::tDirectoryLock::tMode mode);
// The same for a run under way: nullptr when a stop was asked for while waiting, so that the
// caller ends the run with its own line.
std::unique_ptr<plat::tDirectoryLock> LockDirectoryUnlessStopped(const tContext& ctx,
                                                                 const std::string& dir,
                                                                 plat::tDirectoryLock::tMode mode);
