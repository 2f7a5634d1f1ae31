// Where a vellumfix run spends its time: the bookshelf rewrite of one page, taken apart into
// Load, each of the nine passes, Save and Clear, with the wall-clock and processor time of
// each. The page is read from <page> and saved to <out>, so the input stays as it is.
//   phases <page> <out>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

#include "Bookshelf.h"
#include "TxtFile.h"

namespace {

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: phases <page> <out>\n");
    return 2;
  }
  tTxtFile page;
  const std::pair<const char*, std::function<void()>> phases[] = {
      {"Load", [&] { page.Load(argv[1]); }},
      {"1 split glued tables", [&] { SplitGluedTables(page); }},
      {"2 spacers between tables", [&] { RemoveSpacersBetweenTables(page); }},
      {"3 cell padding", [&] { ZeroCellPadding(page); }},
      {"4 </div><div", [&] { SplitLeadingDivClose(page, "</div><div"); }},
      {"5 </div></td>", [&] { SplitLeadingDivClose(page, "</div></td>"); }},
      {"6 blank before </table>", [&] { RemoveBlankBeforeTableEnd(page); }},
      {"7 spacers before </div>", [&] { RemoveSpacersBeforeDivEnd(page); }},
      {"8 move id blocks", [&] { MoveIdBlocksBehindSiblings(page); }},
      {"9 marker lines", [&] { RemoveMarkerLines(page); }},
      {"Save",
       [&] {
         page.FileName = argv[2];
         page.Save();
       }},
      {"Clear", [&] { page.Clear(); }},
  };
  std::printf("| phase | wall ms | cpu ms |\n| --- | --- | --- |\n");
  double wallTotal = 0, cpuTotal = 0;
  for (const auto& [name, run] : phases) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    run();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    wallTotal += wall;
    cpuTotal += cpu;
    std::printf("| %s | %.0f | %.0f |\n", name, wall * 1000, cpu * 1000);
  }
  std::printf("| total | %.0f | %.0f |\n", wallTotal * 1000, cpuTotal * 1000);
  return 0;
}
