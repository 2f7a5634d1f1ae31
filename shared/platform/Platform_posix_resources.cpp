// The POSIX backend's plat::FindResource: the program's resources are byte arrays compiled
// into it, listed in its table `kResources` (cmake/EmbedBytes.cmake). A file of its own, so
// that a program that never looks for a resource links without a table.
#include "EmbeddedBytes.h"
#include "Platform.h"

extern const tEmbeddedBytes kResources[];
extern const size_t kResourcesCount;

namespace plat {

bool FindResource(const std::string& type, const std::string& name, std::string_view& bytes) {
  const std::string wanted = type + "/" + name;
  for (size_t i = 0; i < kResourcesCount; ++i) {
    if (wanted == kResources[i].Name) {
      bytes =
          std::string_view(reinterpret_cast<const char*>(kResources[i].Bytes), kResources[i].Size);
      return true;
    }
  }
  return false;
}

}  // namespace plat
