// The identification of a 500-peak list against the whole NAA sublibrary of
// the standard library (lines fetched one by one from the LineStore file), and
// the long report of the result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification.h"
#include "nuclide_id/identification_report.h"
#include "platform/paths.h"

namespace {

// Times nuclide identification and its report on a synthetic peak list. Setup does the untimed
// part: it loads the thermal NAA sublibrary, draws random peaks and prepares them, and sets ok
// only when all of that succeeded. Both benchmarks must test ok before their loop and skip with an
// error otherwise. One repeats the analysis on the same Setup, the other analyses once and then
// repeats only the report text.
struct Setup {
  nuclide_id::GammaLibrary lib;
  nuclide_id::IdentificationSettings settings;
  nuclide_id::Identification id;
  bool ok = false;

  explicit Setup(int peaks) {
    const std::string path = platform::find_program_file(platform::program_directory(nullptr), "Standard.BHL");
    if (path.empty() || !nuclide_id::read_sublibrary_file(path, nuclide_id::method_naa_thermal,
                                                          platform::temp_directory_from_environment(), lib))
      return;
    // The fixed seed repeats the same peak list from run to run, so timings can be compared.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> energy(40.0, 3000.0), area(50.0, 1e6);
    std::vector<nuclide_id::InputPeak> list;
    for (int i = 0; i < peaks; ++i) {
      const double a = area(random);
      // The last value is two percent of the area: an area of 5000 gets 100.
      list.push_back({energy(random), 0.05, a, 0.02 * a});
    }
    // Energies were drawn in random order; the list is put in ascending order before it is
    // prepared.
    std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.energy < y.energy; });
    ok = nuclide_id::prepare_peaks(id, list, 3600.0, settings, lib);
  }
  // Runs after a failed load too, because the constructor returns early instead of throwing.
  ~Setup() { nuclide_id::unload_library(lib); }
};

void BM_Identify500PeaksNaa(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)));
  if (!s.ok) {
    state.SkipWithError("Standard.BHL not found beside the benchmark");
    return;
  }
  for (auto _ : state) {
    const bool done = nuclide_id::run_analysis(s.id, s.lib, s.settings, 3600.0);
    benchmark::DoNotOptimize(done);
  }
  // Read after the loop, so the entry count is that of the last analysis.
  state.counters["lines"] = static_cast<double>(s.lib.lines_in_range);
  state.counters["entries"] = static_cast<double>(s.id.matches.entries.size());
}
BENCHMARK(BM_Identify500PeaksNaa)->Arg(500)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LongReport500Peaks(benchmark::State& state) {
  Setup s(500);
  // The short circuit keeps the analysis from running on a Setup that failed.
  if (!s.ok || !nuclide_id::run_analysis(s.id, s.lib, s.settings, 3600.0)) {
    state.SkipWithError("Standard.BHL not found beside the benchmark");
    return;
  }
  nuclide_id::ReportContext context;
  for (auto _ : state) {
    const std::string text = nuclide_id::identification_report_text(s.id, s.lib, s.settings, context, false);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_LongReport500Peaks)->Unit(benchmark::kMillisecond);

}  // namespace
