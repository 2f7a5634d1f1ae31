// Reading a whole file into memory, for everything that reads pages: the text document's
// Load and navstamp's pages alike. A file is taken whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Errors.h"
#include "Platform.h"

// Where ReadWholeFile puts a file's bytes: given the `have` bytes read so far and `want` more
// to come, returns memory that holds those bytes followed by room for `want` more, moving
// them when it needs a bigger block. It may throw std::bad_alloc or std::length_error.
using tReadRoom = std::function<char*(size_t have, size_t want)>;

// Reads the rest of `in`, the file at `path`, into the memory that `room` gives: the bytes,
// where `room` put them last, or nothing when a read failed. A file bigger than `maxBytes`
// when it was opened, grown past it since, or too big for the memory, throws TooLarge(path).
std::optional<std::string_view> ReadWholeFile(plat::tInputFile& in, const std::string& path,
                                              uint64_t maxBytes, const tReadRoom& room);

// Returns what `work` returns; the memory running out meanwhile throws TooLarge(path), the
// message of a page the program cannot hold.
template <class Work>
auto TooLargeIfOutOfMemory(const std::string& path, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw TooLarge(path);
  } catch (const std::length_error&) {
    throw TooLarge(path);
  }
}
