// A headless screen for the toolkit's tests: the program's display is a
// HeadlessDisplay whose queue the test fills with keys and clicks, the screen
// starts blue (so that what a window leaves behind shows), and the toolkit's
// state is reset before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "app/run_state.h"
#include "platform/input.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/hot_keys.h"
#include "ui/status_line.h"
#include "ui/ui_state.h"

namespace ui_test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::reset_run_state();
    platform::attach_display(&display);
    platform::screen().reset();
    platform::set_fill_style(platform::screen(), platform::FillStyle::solid, platform::colour::blue);
    platform::bar(platform::screen(), 0, 0, platform::max_x, platform::max_y);
  }
  void TearDown() override { app::reset_run_state(); }

  // Starts the input afresh after a run that used up the queue (the end of the
  // input is final until the display is attached again).
  void fresh_input() { platform::attach_display(&display); }

  // Queues named keys ("tab", "enter", "shift+tab", ...).
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_TRUE(display.push_key(n)) << n;
  }
  void type(const std::string& text) { ASSERT_TRUE(display.push_text(text)) << text; }

  int pixel(int x, int y) const { return platform::screen().at(x, y); }

  platform::HeadlessDisplay display;
};

// Where pictures of screens are written for people to look at: $KORVALIN_SCREENS
// or "screens" beside the test programs.
inline std::string screen_picture(const std::string& name) {
  const char* env = std::getenv("KORVALIN_SCREENS");
  const std::filesystem::path dir = env != nullptr ? env : std::filesystem::path(KORVALIN_BIN_DIR) / ".." / "screens";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / (name + ".png")).string();
}

}  // namespace ui_test
