// The whole Auto fit of real HPGe spectra: every region from channel 1 to the
// end of the spectrum (search, sizing, attempts, derived quantities, log book),
// as the Auto box of the region dialog runs it. The log book is kept in memory
// so that the figure is the fit's, not the disk's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/calibration.h"
#include "fit/fit_settings.h"
#include "fit/log_book.h"
#include "fit/memory_log_file.h"
#include "fit/region_driver.h"
#include "model/peak_list.h"
#include "platform/report_message.h"
#include "spectrum/read_spectrum.h"
#include "model/spectrum.h"

namespace {

void AutoFit(benchmark::State& state, const char* relative, int type, int tries) {
  const std::string path = std::string(KORVALIN_SHARED_DATA) + "/spectra/" + relative;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("shared data not found");
    return;
  }
  platform::MessageRecorder quiet;  // Auto's closing message
  model::Spectrum s;
  model::reset_spectrum(s, false, type);
  s.path = path;
  if (spectrum::read_spectrum(s, type) != spectrum::ReadStatus::read) {
    state.SkipWithError("spectrum not readable");
    return;
  }
  const fit::FitSettings settings;
  const model::WidthCalibration width;
  fit::RegionOptions options;
  options.tries = tries;
  options.mode = fit::RegionMode::automatic;
  int regions = 0, peaks = 0;
  for (auto _ : state) {
    model::EnergyCalibration energy;
    model::PeakList list;
    fit::LogBook log;
    (void)log.open(std::make_unique<fit::MemoryLogFile>(), "bench.log", 0, list);
    fit::FitEnvironment env{s, settings, width, energy, list, log};
    fit::DriverState driver;
    benchmark::DoNotOptimize(fit::fit_region_command(env, driver, 0, 0, fit::region_fwhm(width, 2.0), options));
    regions = driver.regions_stored;
    peaks = list.count();
    benchmark::DoNotOptimize(peaks);
  }
  state.counters["regions"] = regions;
  state.counters["peaks"] = peaks;
  state.counters["channels"] = s.channels;
}

BENCHMARK_CAPTURE(AutoFit, iaea1995_calib_try1, "iaea1995/CALIB.CHN", model::type_ortec, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutoFit, iaea1995_calib_try3, "iaea1995/CALIB.CHN", model::type_ortec, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutoFit, eu152_try3, "naas-saani/eu152p1.mca", model::type_s100, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutoFit, geological_naa_try3, "naas-saani/fn100a.mca", model::type_s100, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
