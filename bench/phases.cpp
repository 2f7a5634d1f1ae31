// Where a vellumfix run spends its time: the bookshelf rewrite of one page, taken apart into
// Load, passes 1 to 7 (one walk), passes 8 and 9 (another walk), Save and Clear, with the
// wall-clock and processor time of each and the peak memory after it. <page> is copied to
// <out> first (not timed), and the copy is loaded beneath its folder and saved over, as
// vellumfix saves a page, so the input stays as it is.
//   phases <page> <out>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#include "Bookshelf.h"
#include "Platform.h"
#include "TxtFile.h"

namespace {

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The process's peak resident memory so far in MiB (VmHWM on Linux); -1 where the system
// does not tell it this way.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: phases <page> <out>\n");
    return 2;
  }
  {
    std::ifstream in(argv[1], std::ios::binary);
    std::ofstream out(argv[2], std::ios::binary);
    out << in.rdbuf();
  }
  const std::string outPath = argv[2];
  const size_t slash = outPath.find_last_of('/');
  const plat::tDirectory folder(slash == std::string::npos ? "./" : outPath.substr(0, slash + 1));
  const std::string name = outPath.substr(slash == std::string::npos ? 0 : slash + 1);
  tTxtFile page;
  const std::pair<const char*, std::function<void()>> phases[] = {
      {"Load", [&] { page.LoadBeneath(folder, name); }},
      {"1-7 in one walk", [&] { RewriteBookshelfPage(page, PassesFromTo(1, 7)); }},
      {"8 and 9 in one walk", [&] { RewriteBookshelfPage(page, PassesFromTo(8, 9)); }},
      {"Save", [&] { page.Save(); }},
      {"Clear", [&] { page.Clear(); }},
  };
  std::printf("| phase | wall ms | cpu ms | peak MiB |\n| --- | --- | --- | --- |\n");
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
    std::printf("| %s | %.0f | %.0f | %.1f |\n", name, wall * 1000, cpu * 1000, PeakMiB());
  }
  std::printf("| total | %.0f | %.0f | %.1f |\n", wallTotal * 1000, cpuTotal * 1000, PeakMiB());
  return 0;
}
