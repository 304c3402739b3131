// A fixture for tests of the interactive program on the headless display: a
// fresh program state, the main menus, a temporary start-up directory (which is
// also the temporary directory) and a spectrum area that records what the main
// loop offered it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "config/configuration.h"
#include "shell/spectrum_area.h"
#include "support/temp_dir.h"

namespace testing_support {

// Records every offer of the main loop; answers as told.
class RecordingArea : public shell::SpectrumArea {
 public:
  void start(model::Spectrum& s, const config::Configuration& c) override;
  bool handle_spectrum_click(int x, int y) override;
  bool handle_status_click(int x, int y) override;
  int handle_character_key(unsigned char c) override;
  bool handle_extended_key(std::uint8_t scan) override;
  bool marking_in_progress() override { return marking; }
  bool marking_to_commit() override { return to_commit; }
  void commit_roi_marking() override;
  bool redraw_pending() override { return pending_redraw; }
  void redraw() override;
  void switch_expanded_on() override { log.push_back("expand"); }
  void spectrum_read() override {
    SpectrumArea::spectrum_read();
    log.push_back("read");
  }
  void release_pages() override { log.push_back("release"); }

  std::vector<std::string> log;
  bool take_clicks = false;  // takes presses in the spectrum area
  int character_answer = 1;  // what handle_character_key returns
  bool take_extended = false;
  bool marking = false;      // a region marking is in progress
  bool to_commit = false;    // a marking waits to be committed
  bool pending_redraw = false;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes qelt.ini into the start-up directory.
  void write_configuration(const std::string& text);
  // Runs the start-up steps once the display is up.
  void start();
  // Queues a look at the screen at this point of the input.
  void at_this_point(std::function<void()> check) { display.push_action(std::move(check)); }
  // Pixels of `colour` in a rectangle (absolute, inclusive).
  int count(int colour, int x1, int y1, int x2, int y2) const;

  TempDir dir;
  platform::HeadlessDisplay display;
  RecordingArea area;
  std::string saved_cwd;
};

}  // namespace testing_support

namespace testing_support {

// A freshly started program on `display` with the main menus adjusted to `config`,
// the first-event work already done (no start screen) and a cleared screen.
void start_fresh_program(const config::Configuration& config, platform::HeadlessDisplay& display);

}  // namespace testing_support
