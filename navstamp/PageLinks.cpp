#include "PageLinks.h"

#include <algorithm>

bool SplitInsidePath(std::string_view path, std::vector<std::string_view>& segments) {
  segments.clear();
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // a drive, as in "c:\x" or "c:x"
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = FindSeparator(path, start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return false;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  return true;
}

std::string LinkFromPage(std::string_view pagePath, std::string_view target) {
  // A page in the help directory itself, the common case, needs no work.
  if (FindSeparator(pagePath) == std::string_view::npos) return std::string(target);
  std::vector<std::string_view> folder;
  if (!SplitInsidePath(pagePath, folder) || folder.size() < 2) return std::string(target);
  folder.pop_back();  // the page's own name

  const size_t hash = std::min(target.find('#'), target.size());
  const std::string_view path = target.substr(0, hash);
  // A colon before the first separator begins a scheme ("http:", "mailto:").
  const bool scheme = path.find(':') < FindSeparator(path);
  std::vector<std::string_view> segments;
  if (path.empty() || scheme || !SplitInsidePath(path, segments)) return std::string(target);

  // Climb out of the folders the page and the target do not share, then down to the target.
  const size_t targetFolders = segments.empty() ? 0 : segments.size() - 1;
  size_t shared = 0;
  while (shared < folder.size() && shared < targetFolders && folder[shared] == segments[shared]) {
    ++shared;
  }
  std::string link;
  for (size_t i = shared; i < folder.size(); ++i) link += "../";
  for (size_t i = shared; i < segments.size(); ++i) {
    if (i > shared) link += '/';
    link += segments[i];
  }
  link += target.substr(hash);
  return link;
}
