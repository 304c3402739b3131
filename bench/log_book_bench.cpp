// Opening a log book of many regions (scan, repair check, index, peak list) and
// storing refits into it, on a real file in the temporary directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fit/log_book.h"

namespace {

// Times opening a log file and appending to one, using made-up regions of three peaks each. A
// region is identified here by its left channel, and the shift moves only the peak positions, so a
// second block with the same bounds stands for a refit. The log is written before timing starts;
// one benchmark then reopens it on every pass, while the other keeps it open and appends.
fit::RegionBlock block(int il, float shift) {
  fit::RegionBlock b;
  b.region.il = static_cast<std::int16_t>(il);
  b.region.ir = static_cast<std::int16_t>(il + 40);
  b.region.width = 1.8;
  b.region.chi2r = 1.0;
  b.region.chi2_limit = 1.5;
  for (int k = 0; k < 3; ++k) {
    fit::PeakResult p;
    // With il = 2 the peaks lie at 12, 22 and 32, inside the region's 2 to 42.
    p.position = static_cast<float>(il + 10 + 10 * k) + shift;
    p.sigma_position = 0.1f;
    p.area = 1000.0f;
    p.sigma_area = 40.0f;
    b.peaks.push_back(p);
  }
  return b;
}

std::string make_log(int regions, int versions) {
  const std::string path = (std::filesystem::temp_directory_path() / ("bench_" + std::to_string(regions) + ".log")).string();
  // The name depends only on the region count, so a file left by another benchmark with the same
  // count must go first.
  std::filesystem::remove(path);
  model::PeakList peaks;
  fit::LogBook log;
  (void)log.open(path, true, 0, peaks);
  // Each version repeats all the regions, shifted by a further 0.01. Left edges are 50 apart and
  // regions end 40 above them, so neighbours do not overlap; r % 300 keeps the highest left edge
  // at 14952.
  for (int v = 0; v < versions; ++v)
    for (int r = 0; r < regions; ++r) (void)log.append_region(block(2 + 50 * (r % 300), 0.01f * v), peaks);
  (void)log.close(false, peaks);
  return path;
}

void OpenLog(benchmark::State& state) {
  const std::string path = make_log(static_cast<int>(state.range(0)), 3);
  for (auto _ : state) {
    model::PeakList peaks;
    fit::LogBook log;
    benchmark::DoNotOptimize(log.open(path, false, 0, peaks));
    benchmark::DoNotOptimize(peaks.count());
  }
  // The factor 3 matches the versions passed to make_log: 100 regions give 300 blocks.
  state.counters["blocks"] = static_cast<double>(3 * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(OpenLog)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void AppendRefit(benchmark::State& state) {
  const std::string path = make_log(300, 1);
  model::PeakList peaks;
  fit::LogBook log;
  (void)log.open(path, false, 0, peaks);
  int r = 0;
  for (auto _ : state) {
    // The bounds follow the same formula as in make_log, so every append meets a region already
    // logged; after 300 appends r wraps to the first one.
    benchmark::DoNotOptimize(log.append_region(block(2 + 50 * (r++ % 300), 0.02f), peaks));
  }
  (void)log.close(true, peaks);
}
BENCHMARK(AppendRefit)->Unit(benchmark::kMicrosecond);

}  // namespace
