// The most bytes handed to one read or write of the system. Neither backend's calls take any
// size: Linux moves at most 0x7ffff000 bytes at once and other systems may refuse more than
// INT_MAX, ReadFile and WriteFile take a DWORD. A bigger block goes in steps of this size.
#pragma once

#include <cstddef>

namespace plat {

inline constexpr size_t kIoChunk = size_t{1} << 30;

}  // namespace plat
