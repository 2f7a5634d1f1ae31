// Paths beneath the help directory as the system resolves them, so that one page or folder
// is one key however an entry spells it ("sub/./p.htm", "sub/p.htm", through a link).
#pragma once

#include <string>
#include <utility>

class tResolvedPaths {
 public:
  // `helpDir` ends with a separator.
  explicit tResolvedPaths(std::string helpDir) : helpDir_(std::move(helpDir)) {}

  // The key of the page at `path` beneath the help directory: where it really is, links
  // followed, in the case the file system ignores folded. A plain file name, the common
  // case, needs nothing more; any other path is made full, by the system's rules, and then
  // taken relative to the help directory again.
  std::string PageKey(const std::string& path);
  // The folder of the page at `path`, relative to the help directory, in one spelling
  // ("sub/./" is "sub/"); `path`'s own folder when it leads elsewhere.
  std::string FolderOf(const std::string& path);

 private:
  // `path` made full and taken relative to the help directory; false, with the full path,
  // when it leads elsewhere.
  bool Below(const std::string& path, std::string& resolved);

  std::string helpDir_;
  std::string full_;  // the help directory's full path, once a path needs it
};
