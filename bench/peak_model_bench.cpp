// Speed of the peak fit's inner work: one evaluation of the objective with its
// gradient (the model and all its derivatives over a region), and a whole
// minimisation of a three-peak region from the start a driver would take.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "../tests/fit/fit_test_support.h"
#include "fit/fit_settings.h"
#include "fit/parameter_start.h"
#include "fit/least_squares.h"
#include "fit/minimiser.h"

namespace {

constexpr int region_channels = 160;

// P peaks spread over a 160-channel region on a sloped background, with step and
// long tail, and the start that goes with it.
struct Region {
  fit::RegionModel truth;
  std::vector<double> counts;
  fit::FitStart start;
};

// Background terms under the peaks of a benchmark region.
enum class Terms { peaks_only = 0, step = 1, step_and_tail = 2 };

Region make_region(int peaks, bool noise, Terms terms = Terms::step_and_tail) {
  Region r;
  fit::RegionModel& m = r.truth;
  m.channels = region_channels;
  m.peaks = peaks;
  const double spacing = (region_channels - 30.0) / peaks;
  for (int k = 0; k < peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    m.position[kk] = 20.0 + spacing * (k + 0.5) + 0.3;
    m.amplitude[kk] = 3000.0 / (1 + k % 3);
    m.width[kk] = 2.2;
  }
  m.skew_a = 0.3;
  m.skew_b = 0.55;
  m.bkg = 120.0;
  m.slope = -0.3;
  m.has_step = terms != Terms::peaks_only;
  m.step = 0.004;
  m.has_tail = terms == Terms::step_and_tail;
  m.tail = 0.01;
  m.tail_v = 5.0;
  std::mt19937_64 rng(12345);
  r.counts = noise ? fit_test::poisson_counts(m, rng) : fit_test::model_counts(m);

  fit::FitStart& s = r.start;
  s = fit_test::typical_start(r.counts, {20.0}, 2.2);  // background levels; peaks below
  s.peaks = peaks;
  for (int k = 0; k < peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    s.position[kk] = std::round(m.position[kk]);
    const int c = static_cast<int>(s.position[kk]);
    s.amplitude[kk] = std::max(r.counts[static_cast<std::size_t>(c - 1)] - (s.bkg + s.slope * c), 10.0);
  }
  s.step = m.has_step;
  s.step_height = 0.005;
  s.step_variance = 1e-6;
  s.tail = m.has_tail;
  s.tail_height = 0.02;
  s.tail_v = 4.0;
  return r;
}

void BM_ModelAndGradient(benchmark::State& state) {
  const int peaks = static_cast<int>(state.range(0));
  const auto terms = state.range(1) >= 0 ? static_cast<Terms>(state.range(1)) : Terms::step_and_tail;
  const Region r = make_region(peaks, false, terms);
  fit::FitWorkspace ws;
  const std::vector<double> sigma = fit_test::weights_of(r.counts);
  fit::load_region(ws, r.counts, sigma);
  const fit::FitSettings settings;
  if (fit::begin_attempt(ws, settings, r.start) != fit::StartStatus::ready) {
    state.SkipWithError("attempt not ready");
    return;
  }
  std::vector<double> q = ws.state.q;
  std::vector<double> g(static_cast<std::size_t>(ws.layout.free_count));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fit::fit_objective(ws, q, g));
    benchmark::ClobberMemory();
  }
  state.counters["parameters"] = ws.layout.free_count;
  // Time per channel and peak.
  state.counters["per_channel_peak"] = benchmark::Counter(
      static_cast<double>(region_channels) * peaks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Arguments: peaks, and the background terms (0 none, 1 step, 2 step and long tail).
BENCHMARK(BM_ModelAndGradient)
    ->ArgNames({"peaks", "terms"})
    ->Args({1, 2})
    ->Args({3, 2})
    ->Args({10, 2})
    ->Args({3, 0})
    ->Args({3, 1});

void BM_MinimiseThreePeaks(benchmark::State& state) {
  const Region r = make_region(3, true);
  fit::FitWorkspace ws;
  const std::vector<double> sigma = fit_test::weights_of(r.counts);
  fit::load_region(ws, r.counts, sigma);
  const fit::FitSettings settings;
  if (fit::begin_attempt(ws, settings, r.start) != fit::StartStatus::ready) {
    state.SkipWithError("attempt not ready");
    return;
  }
  const fit::MinimiserState start = ws.state;
  const fit::MinimiseLimits limits = fit::minimise_limits(settings);
  int evaluations = 0, iterations = 0;
  for (auto _ : state) {
    ws.state = start;  // copy into the reserved storage: no allocation
    const fit::MinimiseSummary run = fit::minimise(ws, limits);
    evaluations = run.evaluations;
    iterations = run.iterations;
  }
  state.counters["evaluations"] = evaluations;
  state.counters["iterations"] = iterations;
  state.counters["chi2r"] = 2.0 * ws.state.objective / (region_channels - ws.layout.free_count);
}
BENCHMARK(BM_MinimiseThreePeaks)->Unit(benchmark::kMicrosecond);

}  // namespace
