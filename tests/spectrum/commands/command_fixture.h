// The File and Roi commands in the running program on the headless display:
// the program's state and main menus with the spectrum view installed and the
// File and Roi entries wired, a temporary directory as the current directory,
// and helpers that read back the text of the information panel.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "platform/bitmap_font.h"
#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/png_writer.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/program_state.h"
#include "platform/report_message.h"
#include "spectrum/commands/spectrum_commands.h"
#include "support/ui/session.h"
#include "support/temp_dir.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"
#include "ui/menu_set.h"
#include "ui/ui_state.h"
#include "ui/window.h"
#include "view/spectrum_view.h"
#include "view/view_area.h"

namespace command_testing {

namespace layout = view::layout;

// One line of an information page as the panel should show it.
struct ShownLine {
  int y;             // top of the text, screen pixels
  std::string text;
  bool centred = false;  // centred on x = X - 63, else left-aligned at x = X - 124
};

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = platform::current_directory();
    platform::change_directory(dir.path().string());
    testing_support::start_fresh_program(config, display);
    view::install_view();
    shell::spectrum_area().start(spec, config);
    spectrum::wire_file_menus();
  }
  void TearDown() override {
    view::state().spectrum = nullptr;
    view::state().energy = nullptr;
    app::reset_run_state();
    platform::change_directory(here_);
  }

  // Runs the main loop until the queued input is used up (which ends the run as
  // Exit does). Queue everything, with at() for checks in between, before run().
  void run() {
    for (int guard = 0; guard < 100000 && !shell::shell_state().exit_request; ++guard) shell::main_loop_step();
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_TRUE(display.push_key(n)) << n;
  }
  void type(const std::string& text) { ASSERT_TRUE(display.push_text(text)) << text; }
  void at(std::function<void()> check) { display.push_action(std::move(check)); }

  // The window on top (a dialog the command opened), or null.
  static ui::Window* top() { return ui::top_window(); }
  static ui::FileDialog* file_dialog() { return dynamic_cast<ui::FileDialog*>(ui::top_window()); }

  // The text drawn in `colour` in `cells` character cells of 8 x 8 from (x, y);
  // '?' for a cell that is no character of the font, blanks for empty cells.
  static std::string text_at(int x, int y, int cells, std::uint8_t colour = platform::colour::white) {
    std::string out;
    for (int i = 0; i < cells; ++i) {
      platform::BitmapGlyph cell{};
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (platform::screen().at(x + 8 * i + c, y + r) == colour) cell[r] |= static_cast<std::uint8_t>(0x80 >> c);
      char found = '?';
      for (int ch = 32; ch < 256 && found == '?'; ++ch)
        if (platform::bitmap_glyph(static_cast<unsigned char>(ch)) == cell) found = static_cast<char>(ch);
      out += found;
    }
    return out;
  }
  // Checks each line at its place in the panel.
  static void expect_shown(const std::vector<ShownLine>& lines) {
    for (const ShownLine& l : lines) {
      const int n = static_cast<int>(l.text.size());
      const int x = l.centred ? layout::page_name_centre_x - 4 * n : layout::page_text_x;
      EXPECT_EQ(text_at(x, l.y, n), l.text) << "at y " << l.y;
    }
  }

  // Where pictures of screens go for people to look at: $KORVALIN_SCREENS or
  // "screens" beside the test programs.
  static void save_picture(const std::string& name) {
    const char* env = std::getenv("KORVALIN_SCREENS");
    const std::filesystem::path d = env != nullptr ? env : std::filesystem::path(KORVALIN_BIN_DIR) / ".." / "screens";
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    EXPECT_TRUE(platform::write_png((d / (name + ".png")).string(), platform::screen()));
  }

  static ui::MenuItem& write_entry() { return ui::pulldown_items(shell::main_menu_set(), shell::pulldown_file)[1]; }
  static bool write_enabled() { return ui::opened_pulldown(write_entry()) == shell::pulldown_write; }

  testing_support::TempDir dir;
  platform::HeadlessDisplay display;
  platform::MessageRecorder messages;
  model::Spectrum& spec = shell::program().spectrum;
  config::Configuration& config = shell::program().config;

 private:
  std::string here_;
};

}  // namespace command_testing
