// Speed of the toolkit's heavier work: indexing a long report in the text
// viewer, listing a full directory in the file dialog, and drawing a dialog.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "ui/builders.h"
#include "ui/file_dialog.h"
#include "ui/text_viewer.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory removed when the program ends.
struct Scratch {
  fs::path dir;
  Scratch() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/korvalin-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir = made != nullptr ? made : "/tmp";
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The static is built on the first call and destroyed at program exit, so all benchmarks share one
// directory and can reuse the files in it.
Scratch& scratch() {
  static Scratch s;
  return s;
}

void BM_ViewerIndexesReport(benchmark::State& state) {
  // The line count is part of the name, so each size has its own file. The library may call this
  // function several times while it settles the number of iterations; the exists test writes the
  // report just once.
  const fs::path file = scratch().dir / ("report" + std::to_string(state.range(0)) + ".txt");
  if (!fs::exists(file)) {
    std::ofstream out(file, std::ios::binary);
    for (long i = 0; i < state.range(0); ++i)
      out << "  " << i << "\t1332.492 keV\t12345.6 \xF1 12.3   60Co  full-energy peak of the calibration source\r\n";
  }
  platform::HeadlessDisplay display;
  platform::attach_display(&display);
  for (auto _ : state) {
    // A new viewer for every pass, so building and destroying it is timed together with the load.
    ui::TextViewer v(ui::text_mode_80x50, "T", " Return ", "", "");
    benchmark::DoNotOptimize(v.load(file.string()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The display is a local object, so it is detached before it goes out of scope.
  platform::attach_display(nullptr);
}
BENCHMARK(BM_ViewerIndexesReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FileDialogListsDirectory(benchmark::State& state) {
  const fs::path dir = scratch().dir / ("files" + std::to_string(state.range(0)));
  if (!fs::exists(dir)) {
    fs::create_directories(dir);
    for (long i = 0; i < state.range(0); ++i) {
      // The unnamed stream creates an empty file and closes it at once. For 200 files this gives
      // 100 of each extension, and every twentieth index adds a directory, 10 in all.
      std::ofstream(dir / ("RUN" + std::to_string(i) + (i % 2 ? ".SPE" : ".log")));
      if (i % 20 == 0) fs::create_directories(dir / ("sub" + std::to_string(i)));
    }
  }
  platform::HeadlessDisplay display;
  platform::attach_display(&display);
  ui::FileDialog d("", (dir / "*.spe").string(), 1, 0, nullptr, 0);
  for (auto _ : state) {
    // The same dialog lists again on every pass, so its construction is not measured.
    d.list();
    benchmark::DoNotOptimize(d.file_list()->count());
  }
  // Counts the files only; the subdirectories are left out of the rate.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  platform::attach_display(nullptr);
}
BENCHMARK(BM_FileDialogListsDirectory)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DrawFileDialog(benchmark::State& state) {
  platform::HeadlessDisplay display;
  platform::attach_display(&display);
  // The scratch directory holds whatever the earlier benchmarks left there, so its contents depend
  // on which of them ran.
  ui::FileDialog d("", (scratch().dir / "*.*").string(), 1, 0, nullptr, 0);
  // Opening and closing stay outside the loop, and the dialog is closed while the display is still
  // attached.
  d.open();
  for (auto _ : state) d.draw();
  d.close();
  platform::attach_display(nullptr);
}
BENCHMARK(BM_DrawFileDialog)->Unit(benchmark::kMicrosecond);

}  // namespace
