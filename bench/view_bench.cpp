// How long the spectrum view takes to draw: the full view of 16,384 channels in
// dots and lines, on both scales, and the expanded window. Every scale key and
// every ROI commit redraws the full view, so this is what the user waits for.
#include <benchmark/benchmark.h>

#include <cmath>

#include "config/configuration.h"
#include "model/spectrum.h"
#include "view/spectrum_view.h"

namespace {

struct Fixture {
  model::Spectrum s;
  model::EnergyCalibration energy;
  Fixture() {
    s.channels = model::max_channels;
    for (int c = 0; c < s.channels; ++c) {
      double v = 2000.0 * std::exp(-c / 3000.0) + 5.0;
      for (int p = 500; p < s.channels; p += 1100) v += 8000.0 * std::exp(-0.5 * std::pow((c - p) / 3.0, 2));
      s.counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(v);
    }
    for (int r = 0; r < 40; ++r) (void)model::roi_insert(s.rois, 480 + 400 * r, 520 + 400 * r);
    view::attach_spectrum(s, energy);
    config::Configuration config;
    view::reset_view(config);
    view::draw_empty_screen();
    view::set_display_group(0);
  }
  ~Fixture() { view::state().spectrum = nullptr; }
};

void BM_FullView(benchmark::State& st) {
  Fixture f;
  view::state().line_drawing = st.range(0) != 0;
  view::state().log_scale = st.range(1) != 0;
  for (auto _ : st) view::draw_full_view();
  st.SetLabel(std::string(st.range(0) ? "lines" : "dots") + (st.range(1) ? ", log" : ", linear"));
}
BENCHMARK(BM_FullView)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_ExpandedWindow(benchmark::State& st) {
  Fixture f;
  view::switch_expanded_view_on();
  view::state().log_scale = st.range(0) != 0;
  for (auto _ : st) view::draw_expanded_view();
}
BENCHMARK(BM_ExpandedWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
