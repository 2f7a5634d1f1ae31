#include "ButtonFiles.h"

#include <string_view>

#include "Console.h"
#include "Errors.h"
#include "Platform.h"

namespace {

// Made through the help directory's handle, only where no entry of that name is, never
// through a link: one that appears while the image is written is left alone.
void WriteImageIfAbsent(const plat::tDirectory& helpDir, const char* name,
                        const std::string& resourceName) {
  std::string_view bytes;
  if (!plat::FindResource("EXEFILE", resourceName, bytes)) {
    throw tFatalError("Cannot write file \"" + helpDir.Path() + name +
                      "\". The program lacks its image " + resourceName + ".");
  }
  plat::CreateFileIfAbsent(helpDir, name, bytes);
}

}  // namespace

void WriteButtonImages(const plat::tDirectory& helpDir) {
  WriteImageIfAbsent(helpDir, "573.png", "BROWSENEXT");
  WriteImageIfAbsent(helpDir, "574.png", "BROWSEPREV");
}

void ReportMissingImages(const std::string& helpDir, tProblems& problems) {
  for (const char* name : {"573.png", "574.png"}) {
    if (!plat::FileExists(helpDir + name)) problems.Report(helpDir + name + " does not exist.");
  }
}
