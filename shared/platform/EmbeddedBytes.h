// Files compiled into a program, as the tables that cmake/EmbedBytes.cmake generates.
#pragma once

#include <cstddef>

struct tEmbeddedBytes {
  const char* Name;
  const unsigned char* Bytes;  // followed by a zero byte that Size leaves out
  size_t Size;
};
