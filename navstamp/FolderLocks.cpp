/*
 * Locks the folders on the way to a page's folder and clears that folder of leftover temporary
 * files, once for each folder however many of its pages follow.
 */
#include "FolderLocks.h"

#include "DirectoryLock.h"
#include "PageLinks.h"
#include "TempName.h"

bool tFolderLocks::LockBeforeFirstPage(const plat::tFileSpot& spot, plat::tInputFile& in) {
  const std::string folder = plat::DirPart(spot.Path);
  if (folder.empty() || cleared_.contains(folder)) return false;
  // One spelling per folder: a run must not wait for its own lock.
  const std::string resolved = paths_.FolderOf(spot.Path);
  bool locked = false;
  for (size_t end = FindSeparator(resolved); end != std::string::npos;
       end = FindSeparator(resolved, end + 1)) {
    // A resolved folder of a/b/ gives the steps a/ and then a/b/.
    const std::string step = resolved.substr(0, end + 1);
    if (!locked_.insert(plat::FileNameKey(step)).second) continue;
    in.Close();
    auto lock =
        LockDirectoryUnlessStopped(ctx_, helpDir_.Path() + step, plat::tDirectoryLock::Exclusive);
    if (!lock) throw tStoppedBeforePage();
    locks_.push_back(std::move(lock));
    locked = true;
  }
  // Recorded only once the whole path is locked; a stop thrown above skips this.
  cleared_.insert(folder);
  RemoveLeftoverTempFiles(helpDir_, folder);
  return locked;
}
