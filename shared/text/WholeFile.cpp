#include "WholeFile.h"

std::optional<std::string_view> ReadWholeFile(plat::tInputFile& in, const std::string& path,
                                              uint64_t maxBytes, const tReadRoom& room) {
  if (in.SizeAtOpen() > maxBytes) throw TooLarge(path);
  const size_t expected = static_cast<size_t>(in.SizeAtOpen());
  return TooLargeIfOutOfMemory(path, [&]() -> std::optional<std::string_view> {
    // One read asks a byte more than the file had when it was opened: fewer bytes than
    // asked, and exactly that size, is the end, with no further read. A file that changed
    // since is read until a read gives nothing.
    size_t have = 0;
    size_t want = expected + 1;
    for (;;) {
      char* const bytes = room(have, want);
      const int64_t n = in.Read(bytes + have, want);
      if (n < 0) return std::nullopt;
      const size_t got = static_cast<size_t>(n);
      have += got;
      if (have > maxBytes) throw TooLarge(path);  // grown since it was opened
      if (got == 0 || (got < want && have == expected)) return std::string_view(bytes, have);
      // The rest of the room, or as much again as was read once it is full.
      want = got < want ? want - got : have;
    }
  });
}
