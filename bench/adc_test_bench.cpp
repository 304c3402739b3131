// The ADC test on a 16384-channel pulser plateau with a differential pattern:
// the entry (plateau search with its filters and the differential statistics)
// and the integral curve with each baseline.
#include <benchmark/benchmark.h>

#include <cmath>

#include "qa/adc_test.h"

namespace {

model::Spectrum pulser() {
  model::Spectrum s;
  model::reset_spectrum(s, false, model::type_s100);
  s.channels = 16384;
  for (int c = 200; c < 16200; ++c)
    s.counts[static_cast<std::size_t>(c)] =
        static_cast<std::uint32_t>(50000.0 * (1.0 + 0.0002 * std::sin(c / 7.0) + 0.0001 * std::sin(c / 3000.0)));
  return s;
}

void BM_AdcEntry(benchmark::State& state) {
  const model::Spectrum s = pulser();
  for (auto _ : state) {
    qa::AdcPlateau p;
    benchmark::DoNotOptimize(qa::find_plateau(s, s.channels, p));
    benchmark::DoNotOptimize(qa::adc_differential(s, p.left, p.right));
  }
}
BENCHMARK(BM_AdcEntry);

void BM_AdcIntegral(benchmark::State& state) {
  const model::Spectrum s = pulser();
  qa::AdcPlateau p;
  qa::find_plateau(s, s.channels, p);
  const qa::AdcDifferential d = qa::adc_differential(s, p.left, p.right);
  const auto mode = static_cast<qa::BaselineMode>(state.range(0));
  state.counters["channels"] = d.n;
  for (auto _ : state) {
    qa::AdcIntegral g = qa::adc_integral(s, d);
    qa::apply_baseline(g, mode, p.left + 1000.0, p.right - 1000.0);
    benchmark::DoNotOptimize(g.int_nonlin_percent);
  }
}
BENCHMARK(BM_AdcIntegral)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
