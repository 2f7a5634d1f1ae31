#include "ButtonFiles.h"

#include <cstdint>
#include <string_view>

#include "Console.h"
#include "Errors.h"
#include "OutputFile.h"
#include "Platform.h"

namespace {

void WriteImageIfAbsent(const std::string& path, const std::string& resourceName) {
  if (plat::FileExists(path)) return;
  std::string_view bytes;
  if (!plat::FindResource("EXEFILE", resourceName, bytes)) {
    throw tFatalError("Cannot write file \"" + path + "\". The program lacks its image " +
                      resourceName + ".");
  }
  tOutputFile_File out(path);
  out.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  out.Commit();
}

}  // namespace

void WriteButtonImages(const std::string& helpDir) {
  WriteImageIfAbsent(helpDir + "573.png", "BROWSENEXT");
  WriteImageIfAbsent(helpDir + "574.png", "BROWSEPREV");
}

void ReportMissingImages(const std::string& helpDir, tProblems& problems) {
  for (const char* name : {"573.png", "574.png"}) {
    if (!plat::FileExists(helpDir + name)) problems.Report(helpDir + name + " does not exist.");
  }
}
