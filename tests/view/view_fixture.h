// The spectrum view in the running program on the headless display: a fixture
// with the program's state, small spectrum builders, and the main loop, so that
// tests drive the view with queued keys and mouse events as a user does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "app/run_state.h"
#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "config/configuration.h"
#include "support/ui/session.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/program_state.h"
#include "ui/menu_engine.h"
#include "model/spectrum.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"
#include "view/view_area.h"
#include "view/view_input.h"

namespace view_testing {

using platform::colour::black;
using platform::colour::brown;
using platform::colour::light_blue;
using platform::colour::light_green;
using platform::colour::light_grey;
using platform::colour::light_red;
using platform::colour::red;
using platform::colour::white;
using platform::colour::yellow;

// Flat background with Gaussian peaks: (channel, height, sigma) each.
struct Peak {
  double channel, height, sigma;
};
inline void fill_spectrum(model::Spectrum& s, int channels, double background, std::initializer_list<Peak> peaks) {
  s.channels = channels;
  for (int c = 0; c < channels; ++c) {
    double v = background;
    for (const Peak& p : peaks) v += p.height * std::exp(-0.5 * std::pow((c - p.channel) / p.sigma, 2));
    s.counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(std::lround(v));
  }
}

// The program's spectrum, configuration and main menus with the view installed
// as the spectrum area, on the headless display; the start screen is already
// cleared, so the first event does no work.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::start_fresh_program(config, display);
    view::install_view();
    shell::spectrum_area().start(spec, config);
  }
  void TearDown() override {
    view::set_view_mode(view::mode_spectrum, nullptr);
    app::reset_run_state();
  }

  // The screen as the program shows it after a new spectrum: empty screen, then
  // the spectrum in group 0.
  void show() {
    view::draw_empty_screen();
    view::set_display_group(0);
  }

  // Runs the program's main loop until the queued input has been used up (which
  // ends the run as Exit does). Once the input has ended no further events are
  // taken: queue everything a test needs (with at() for checks in between)
  // before the one run().
  void run() {
    for (int guard = 0; guard < 100000 && !shell::shell_state().exit_request; ++guard) shell::main_loop_step();
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_TRUE(display.push_key(n)) << n;
  }
  void at(std::function<void()> check) { display.push_action(std::move(check)); }

  static std::uint8_t px(int x, int y) { return platform::screen().at(x, y); }
  // True when some pixel of the rectangle has the colour.
  static bool any_of(int x1, int y1, int x2, int y2, std::uint8_t c) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (px(x, y) == c) return true;
    return false;
  }
  // Screen x of a full-view column and y of a full-view row.
  static int sx(int column) { return view::layout::area_left + column; }
  static int full_y(int row) { return view::full_view_top() + row; }

  platform::HeadlessDisplay display;
  model::Spectrum& spec = shell::program().spectrum;
  model::EnergyCalibration& energy = shell::program().fit.energy;
  config::Configuration& config = shell::program().config;
};

}  // namespace view_testing
