// The efficiency module's computations: parsing the shipped Nuclid.std, and the
// weighted orthogonal-polynomial fit of a calibration with correlated absolute
// sets and free normalisations, as "Calculate" runs it after every edit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "qa/efficiency.h"
#include "qa/reference_database.h"

namespace {

std::string shipped_database() {
  std::string text;
  std::FILE* f = std::fopen(KORVALIN_DATA_DIR "/Nuclid.std", "rb");
  if (!f) return text;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

void BM_ParseNuclidStd(benchmark::State& state) {
  const std::string text = shipped_database();
  if (text.empty()) {
    state.SkipWithError("no Nuclid.std");
    return;
  }
  for (auto _ : state) {
    qa::ReferenceDatabase db;
    qa::parse_reference_database(text, "/data", db);
    benchmark::DoNotOptimize(db.lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNuclidStd);

// `sets` data sets of 12 points each, every other one absolute.
qa::EfficiencyModule calibration(int sets, int degree) {
  qa::EfficiencyModule m;
  m.settings.degree = degree;
  for (int d = 0; d < sets; ++d) {
    qa::EfficiencyDataSet s;
    s.kind = d % 2 == 0 ? qa::efficiency_absolute : qa::efficiency_relative;
    s.header.activity = 50.0, s.header.activity_sigma = 0.5;
    s.header.half_life = 1000.0, s.header.half_life_sigma = 1.0;
    s.header.live_time = 1000.0, s.header.true_time = 1100.0;
    for (int i = 0; i < 12; ++i) {
      const double x = std::log(60.0 + 150.0 * i + 7.0 * d), u = x - 5.5;
      s.points.push_back({x, -5.5 - 0.8 * u - 0.25 * u * u + (s.absolute() ? 0.0 : 9.0),
                          2e-4 + 1e-4 * (i % 3), "Xx-1"});  // above the 1e-4 shared by an absolute set
    }
    m.sets.push_back(s);
  }
  return m;
}

void BM_EfficiencyFit(benchmark::State& state) {
  const qa::EfficiencyModule base = calibration(static_cast<int>(state.range(0)), 5);
  for (auto _ : state) {
    qa::EfficiencyModule m = base;
    if (qa::calculate_efficiency(m) != qa::EfficiencyFitStatus::ok) {
      state.SkipWithError("fit failed");
      return;
    }
    benchmark::DoNotOptimize(m.fit.parameters.data());
  }
}
BENCHMARK(BM_EfficiencyFit)->Arg(2)->Arg(8)->Arg(29);

}  // namespace
