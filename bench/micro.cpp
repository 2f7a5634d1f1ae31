// Micro-benchmarks of the text document's hot paths, each beside the plain operation on the
// same bytes: Load beside reading the file in blocks, Save beside writing it in blocks,
// FindNext / FindNextNoCase beside one find over the bytes in one buffer, ReplaceAll beside
// a replace over that buffer. Rates are in bytes of the file per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "BookshelfReference.h"
#include "TestUtil.h"
#include "TxtFile.h"

namespace {

// HTML lines of the lengths seen in help pages and bookshelf pages, CR LF ended, repeated
// up to `size` bytes.
std::string SampleText(size_t size) {
  static const char* const kLines[] = {
      "<div class=\"shelf\">",
      "<table cellpadding=\"2\" cellspacing=\"0\" width=\"100%\">",
      "<tr valign=\"top\">",
      "<td width=\"50%\">",
      "<p class=\"bookshelfbody\"><a href=\"book12.html\">Reference guide 12</a></p>",
      "<div id=\"about12\">",
      "<p>Select the report template and click the export button to save the file.</p>",
      "</div>",
      "",
      ("<p class=\"bodytext\">Setting field that version for database in display see enable "
       "update tip save. Note install window close the style see project option.</p>"),
      "</TABLE>",
      "<li class=\"bodytext\">Open the dialog.</li>",
  };
  std::string text;
  text.reserve(size + 256);
  while (text.size() < size)
    for (const char* line : kLines) {
      text += line;
      text += "\r\n";
    }
  return text;
}

struct tFixture {
  explicit tFixture(size_t size) : bytes(SampleText(size)), path(dir.Path() + "page.htm") {
    WriteFileBytes(path, bytes);
  }
  tScopedTempDir dir;
  std::string bytes;
  std::string path;
};

// One fixture per size, made once, since writing 16 MiB for every run would be timed noise.
tFixture& FixtureOf(int64_t size) {
  static std::unique_ptr<tFixture> small, large;
  std::unique_ptr<tFixture>& f = size <= (1 << 20) ? small : large;
  if (!f) f = std::make_unique<tFixture>(static_cast<size_t>(size));
  return *f;
}

void SetRate(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_ReadPlain(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  std::unique_ptr<char[]> buf(new char[64000]);
  for (auto _ : state) {
    std::FILE* in = std::fopen(f.path.c_str(), "rb");
    size_t total = 0;
    while (size_t n = std::fread(buf.get(), 1, 64000, in)) total += n;
    std::fclose(in);
    benchmark::DoNotOptimize(total);
  }
  SetRate(state, f.bytes.size());
}

void BM_Load(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  tTxtFile doc;
  for (auto _ : state) {
    doc.Load(f.path);
    benchmark::DoNotOptimize(doc.Count());
  }
  SetRate(state, f.bytes.size());
}

void BM_WritePlain(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  const std::string out = f.dir.Path() + "plain.htm";
  for (auto _ : state) {
    std::FILE* file = std::fopen(out.c_str(), "wb");
    for (size_t at = 0; at < f.bytes.size(); at += 65536) {
      const size_t n = std::min<size_t>(65536, f.bytes.size() - at);
      std::fwrite(f.bytes.data() + at, 1, n, file);
    }
    std::fclose(file);
  }
  SetRate(state, f.bytes.size());
}

void BM_Save(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  WriteFileBytes(f.dir.Path() + "saved.htm", f.bytes);
  const plat::tDirectory folder(f.dir.Path());
  tTxtFile doc;
  doc.LoadBeneath(folder, "saved.htm");
  for (auto _ : state) doc.Save();
  SetRate(state, f.bytes.size());
}

void BM_FindPlain(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  const std::string_view text = f.bytes;
  for (auto _ : state) {
    int hits = 0;
    for (size_t at = text.find("</div>"); at != std::string_view::npos;
         at = text.find("</div>", at + 1))
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  SetRate(state, f.bytes.size());
}

void BM_FindNext(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  tTxtFile doc;
  doc.Load(f.path);
  for (auto _ : state) {
    int hits = 0;
    doc.GoTop();
    while (doc.FindNext("</div>")) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  SetRate(state, f.bytes.size());
}

void BM_FindNextNoCase(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  tTxtFile doc;
  doc.Load(f.path);
  for (auto _ : state) {
    int hits = 0;
    doc.GoTop();
    while (FindNextNoCase(doc, "</table")) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  SetRate(state, f.bytes.size());
}

// Two texts of one length, swapped back and forth, so that every call replaces as many.
const char kPadding2[] = " cellpadding=\"2\"";
const char kPadding0[] = " cellpadding=\"0\"";

void BM_ReplacePlain(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  std::string text = f.bytes;
  std::string rebuilt;
  bool forth = true;
  for (auto _ : state) {
    const std::string_view from = forth ? kPadding2 : kPadding0;
    const std::string_view to = forth ? kPadding0 : kPadding2;
    rebuilt.clear();
    size_t done = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, done)) {
      rebuilt.append(text, done, at - done);
      rebuilt.append(to);
      done = at + from.size();
    }
    rebuilt.append(text, done, std::string::npos);
    text.swap(rebuilt);
    forth = !forth;
  }
  SetRate(state, f.bytes.size());
}

void BM_ReplaceAll(benchmark::State& state) {
  tFixture& f = FixtureOf(state.range(0));
  tTxtFile doc;
  doc.Load(f.path);
  bool forth = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(forth ? doc.ReplaceAll(kPadding2, kPadding0)
                                   : doc.ReplaceAll(kPadding0, kPadding2));
    forth = !forth;
  }
  SetRate(state, f.bytes.size());
}

// The cost of memory that the process touches for the first time, which a document pays
// for its records and texts: blocks of 64 MiB, above the size that the C library keeps
// for reuse, so every run gets fresh pages from the system.
void BM_FreshMemory(benchmark::State& state) {
  const size_t size = size_t{64} << 20;
  for (auto _ : state) {
    std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 1, size);
    benchmark::DoNotOptimize(block.get());
  }
  SetRate(state, size);
}
BENCHMARK(BM_FreshMemory)->Unit(benchmark::kMillisecond);

// One help page, and a big bookshelf page.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ReadPlain)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_WritePlain)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_FindPlain)->Apply(Sizes);
BENCHMARK(BM_FindNext)->Apply(Sizes);
BENCHMARK(BM_FindNextNoCase)->Apply(Sizes);
BENCHMARK(BM_ReplacePlain)->Apply(Sizes);
BENCHMARK(BM_ReplaceAll)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
