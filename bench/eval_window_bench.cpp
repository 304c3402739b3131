// The evaluation module in the window on the headless display: drawing the
// region display of a fitted region, and an Auto run of a real 8192-channel
// spectrum through the window's command (status line, progress character, the
// region display redrawn after every stored region, the math error check)
// against the same run as korvalin-cli makes it (the driver alone).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/run_state.h"
#include "fit/commands/eval_dialogs.h"
#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "fit/log_session.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/report_message.h"
#include "shell/main_menus.h"
#include "shell/program_state.h"
#include "shell/spectrum_area.h"
#include "spectrum/read_spectrum.h"
#include "ui/menu_engine.h"
#include "view/spectrum_view.h"

namespace {

const std::string spectrum_path = std::string(KORVALIN_SHARED_DATA) + "/spectra/iaea1995/CALIB.CHN";

std::string temp_log(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The program on a headless display, wired as korvalin runs it, with CALIB.CHN read.
bool start_program(platform::HeadlessDisplay& display) {
  app::reset_run_state();
  platform::attach_display(&display);
  app::install_program();
  ui::reset_menus(&shell::main_menu_set());
  shell::ProgramState& p = shell::program();
  shell::spectrum_area().start(p.spectrum, p.config);
  p.spectrum.path = spectrum_path;
  if (!std::filesystem::exists(spectrum_path) ||
      spectrum::read_spectrum(p.spectrum, model::type_ortec) != spectrum::ReadStatus::read)
    return false;
  shell::spectrum_area().spectrum_read();
  return true;
}

void RegionDisplay(benchmark::State& state) {
  platform::HeadlessDisplay display;
  platform::MessageRecorder quiet;
  const std::string log = temp_log("korvalin_bench_display.log");
  std::filesystem::remove(log);
  if (!start_program(display)) {
    state.SkipWithError("shared data not found");
    return;
  }
  display.push_text(log);
  display.push_key("enter");
  fit::eval_command(0);
  fit::run_fit_request(175, 312, 0.0, 1, false, false, false, false);  // a region of four peaks
  fit::eval().residual = state.range(0) != 0;
  for (auto _ : state) fit::view_region();
  state.counters["peaks"] = static_cast<double>(fit::eval().block.peaks.size());
  app::reset_run_state();
  std::filesystem::remove(log);
}
BENCHMARK(RegionDisplay)->Arg(0)->Arg(1)->ArgName("residual")->Unit(benchmark::kMicrosecond);

void AutoThroughTheWindow(benchmark::State& state) {
  platform::HeadlessDisplay display;
  platform::MessageRecorder quiet;
  const std::string log = temp_log("korvalin_bench_window.log");
  int regions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(log);
    if (!start_program(display)) {
      state.SkipWithError("shared data not found");
      return;
    }
    display.push_text(log);
    display.push_key("enter");
    fit::eval_command(0);
    state.ResumeTiming();
    fit::run_fit_request(1, shell::program().spectrum.channels, 0.0, 1, true, false, false, false);
    regions = fit::eval().driver.regions_stored;
  }
  state.counters["regions"] = regions;
  app::reset_run_state();
  std::filesystem::remove(log);
}
BENCHMARK(AutoThroughTheWindow)->Unit(benchmark::kMillisecond);

// What korvalin-cli fit --auto does after reading: the driver on a log file.
void AutoAsTheBatchTool(benchmark::State& state) {
  platform::MessageRecorder quiet;
  model::Spectrum s;
  model::reset_spectrum(s, false, model::type_ortec);
  s.path = spectrum_path;
  if (!std::filesystem::exists(spectrum_path) || spectrum::read_spectrum(s, model::type_ortec) != spectrum::ReadStatus::read) {
    state.SkipWithError("shared data not found");
    return;
  }
  const std::string log_path = temp_log("korvalin_bench_cli.log");
  int regions = 0;
  for (auto _ : state) {
    fit::FitState fs;
    model::PeakList peaks;
    fit::LogBook log;
    (void)log.open(log_path, true, 0, peaks);
    std::vector<fit::StoredRegion> stored;
    fit::FitEnvironment env{s, fs.settings, fs.width, fs.energy, peaks, log, false};
    env.region_stored = [&](const fit::StoredRegion& r) { stored.push_back(r); };
    fit::DriverState driver;
    fit::RegionOptions options;
    options.mode = fit::RegionMode::automatic;
    benchmark::DoNotOptimize(fit::fit_region_command(env, driver, 0, s.channels - 1, fit::region_fwhm(fs.width, 2), options));
    regions = driver.regions_stored;
    (void)log.close(false, peaks);
  }
  state.counters["regions"] = regions;
  std::filesystem::remove(log_path);
}
BENCHMARK(AutoAsTheBatchTool)->Unit(benchmark::kMillisecond);

}  // namespace
