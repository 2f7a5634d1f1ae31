/*
 * Keys and folders come from making a path absolute and cutting off the help directory's own
 * absolute path, which is kept after its first use.
 */
#include "ResolvedPaths.h"

#include "PageLinks.h"
#include "Platform.h"

std::string tResolvedPaths::PageKey(const std::string& path) {
  // Windows drops a trailing dot or space, so such a name is resolved before it becomes a key.
  const bool plainName = !path.empty() && FindSeparator(path) == std::string::npos &&
                         path.find(':') == std::string::npos && path.back() != '.' &&
                         path.back() != ' ';
  if (plainName) return plat::FileNameKey(path);
  std::string resolved;
  // When this returns false, the key is made from the full path.
  Below(path, resolved);
  return plat::FileNameKey(resolved);
}

std::string tResolvedPaths::FolderOf(const std::string& path) {
  std::string resolved;
  return plat::DirPart(Below(path, resolved) ? resolved : path);
}

bool tResolvedPaths::Below(const std::string& path, std::string& resolved) {
  if (full_.empty()) full_ = plat::AbsolutePath(helpDir_);
  resolved = plat::AbsolutePath(helpDir_ + path);
  if (!resolved.starts_with(full_)) return false;
  resolved.erase(0, full_.size());
  return true;
}
