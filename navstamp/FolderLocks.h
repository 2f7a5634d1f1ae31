// The folders below the help directory that a run which writes works in: each locked as a
// run working in it would lock it, and cleared of what a killed run left, before the run
// writes its first page there.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Context.h"
#include "Platform.h"
#include "ResolvedPaths.h"

// Thrown when the run is asked to stop while it waits for the lock of a page's folder, which
// another run holds: the page is not touched, and the run ends there.
struct tStoppedBeforePage {};

class tFolderLocks {
 public:
  // The help directory itself is locked and cleared at the start of the run.
  tFolderLocks(const tContext& ctx, const plat::tDirectory& helpDir, tResolvedPaths& paths)
      : ctx_(ctx), helpDir_(helpDir), paths_(paths) {}

  // Before the first page of a folder below the help directory is written: locks each folder
  // from the help directory down to the page's, parent before child, for the rest of the
  // run, waiting with the wait line while another run holds one, then clears the page's
  // folder (the folder it really is in, reached beneath the help directory). A run on a
  // folder below holds that folder's lock for its whole run and never takes one above it,
  // so two runs never wait for each other. Throws tStoppedBeforePage when a stop is asked
  // for while it waits. The page `in`, found at `spot`, is closed first (on Windows an open
  // page could not be replaced by the run that holds the lock): true when it took a lock,
  // and the page is to be opened again.
  bool LockBeforeFirstPage(const plat::tFileSpot& spot, plat::tInputFile& in);

 private:
  const tContext& ctx_;
  const plat::tDirectory& helpDir_;
  tResolvedPaths& paths_;
  std::set<std::string> cleared_;
  std::set<std::string> locked_;  // the keys of the folders locked
  std::vector<std::unique_ptr<plat::tDirectoryLock>> locks_;
};
