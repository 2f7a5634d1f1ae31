// The names of the temporary files a save writes beside a page before renaming them over it,
// and the clean-up of those that a killed run left behind. A name carries a check value made
// from the page's name and the process number, so a file is removed only when its whole name
// is one that these programs make, never because it merely looks similar.
#pragma once

#include <string>
#include <string_view>

namespace plat {
class tDirectory;
}

// ".<page>.<pid>-<16 hex digits>.tmp" for the page named `base` (no directory part). Where
// that would pass the file system's limit on a name (plat::kMaxNameLength), the page's name
// in it is cut to a prefix and "~" with 16 hex digits of a check value of the whole name
// follows: ".<prefix>~<16 hex digits>.<pid>-<16 hex digits>.tmp", which fits wherever the
// page's name fits.
std::string TempNameFor(std::string_view base, unsigned long pid);
// True for a name that TempNameFor gives for some page and process.
bool IsTempName(std::string_view name);
// Removes from `dir` (a path ending with a separator) every entry with such a name.
void RemoveLeftoverTempFiles(const std::string& dir);
// The same for the folder `relFolder` beneath `dir` (empty for `dir` itself, else ending with
// a separator), reached without leaving `dir`: a folder that is a link out is not entered.
void RemoveLeftoverTempFiles(const plat::tDirectory& dir, const std::string& relFolder);
