// Table-of-contents bytes through ReadTopicLines, and every topic line through ParseTocLink.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzUtil.h"
#include "PageReader.h"
#include "StrUtil.h"
#include "TocReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteWholeFile(ScratchDir() + "toc.htm", data, size);
  const tContext& ctx = QuietContext();
  tProblems problems(ctx);
  std::unique_ptr<tTxtFile> topics = ReadTopicLines(ctx, ScratchDir(), problems);
  if (!topics) return 0;

  const std::vector<std::string> lines = CheckedLines(*topics);
  Require(!lines.empty(), "a topic list without lines");
  Require(!Trim(lines.back()).empty(), "a blank last topic line");
  for (const std::string& line : lines) {
    const TopicLink link = ParseTocLink(line).Link;
    Require(Trim(link.Title) == link.Title, "an untrimmed title");
    Require(link.Href.find("\" title") == std::string::npos, "a title attribute left in the link");
    // The check that keeps pages outside the help directory alone must take any link.
    IsOutsideHelpDir(link.Href.substr(0, link.Href.find('#')));
  }
  return 0;
}
