// The evaluation module in the running program on the headless display: the
// program wired as the korvalin executable wires it, a temporary directory as
// the current directory, a real spectrum read in, and helpers that drive the
// module through its menus (enter with a new log book, fit a region) and read
// the screen back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "platform/bitmap_font.h"
#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/png_writer.h"
#include "platform/report_message.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "shell/spectrum_area.h"
#include "spectrum/commands/spectrum_commands.h"
#include "support/temp_dir.h"
#include "support/ui/session.h"
#include "ui/dialog.h"
#include "ui/edit_field.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"
#include "ui/window.h"
#include "view/spectrum_view.h"
#include "view/view_state.h"

namespace eval_testing {

namespace layout = view::layout;

inline std::string calib_chn() { return testing_support::shared_data("spectra/iaea1995/CALIB.CHN"); }

inline std::string file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = platform::current_directory();
    platform::change_directory(dir.path().string());
    testing_support::start_fresh_program(config, display);
    app::install_program();
    shell::spectrum_area().start(spec, config);
    program().startup.temp_directory = dir.path().string();
  }
  void TearDown() override {
    view::state().spectrum = nullptr;
    view::state().energy = nullptr;
    app::reset_run_state();
    platform::change_directory(here_);
  }

  static shell::ProgramState& program() { return shell::program(); }
  static fit::EvalState& ev() { return fit::eval(); }

  // Reads CALIB.CHN (8192 channels) as File/Open would. False when the shared
  // data is missing.
  bool load_calib() {
    const std::string path = calib_chn();
    if (!std::filesystem::exists(path)) return false;
    (void)spectrum::read_spectrum_interactive(model::type_ortec, path);
    return program().spectrum.channels == 8192;
  }

  // Runs the main loop until the queued input is used up.
  void run() {
    for (int guard = 0; guard < 200000 && !shell::shell_state().exit_request; ++guard) shell::main_loop_step();
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_TRUE(display.push_key(n)) << n;
  }
  void type(const std::string& text) { ASSERT_TRUE(display.push_text(text)) << text; }
  void at(std::function<void()> check) { display.push_action(std::move(check)); }

  // Queues Eval with a new log book at `name` in the temporary directory.
  void queue_enter(const std::string& name = "eval.log") {
    keys({"alt+e"});
    type(dir.file(name));
    keys({"enter"});
  }
  // Queues "Fit" with IL and IR typed (channels counted from 1), the other
  // fields as offered.
  void queue_fit(int il, int ir) {
    keys({"alt+f"});
    select_all_and_type(std::to_string(il));
    keys({"tab"});
    select_all_and_type(std::to_string(ir));
    keys({"enter"});
  }
  // Replaces the focused field's text.
  void select_all_and_type(const std::string& text) {
    keys({"end"});
    for (int i = 0; i < 12; ++i) keys({"backspace"});
    type(text);
  }
  // Queues "Return" with keep (or delete) and OK.
  void queue_return(bool delete_log = false) {
    keys({"alt+r"});
    if (delete_log) keys({"tab", "space"});
    keys({"enter"});
  }

  static ui::Window* top() { return ui::top_window(); }
  template <class T>
  static T* top_as() {
    return dynamic_cast<T*>(ui::top_window());
  }
  // The edit fields of the dialog on top, in tab order.
  static std::vector<ui::EditField*> fields() {
    std::vector<ui::EditField*> out;
    if (auto* d = top_as<ui::Dialog>())
      for (const auto& c : d->controls())
        if (auto* f = dynamic_cast<ui::EditField*>(c.get()); f && c->kind() == ui::kind_edit_field) out.push_back(f);
    return out;
  }

  // The text drawn in `colour` in `cells` character cells of 8 x 8 from (x, y).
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
  // Whether `text` is drawn in `colour` somewhere on rows y .. y + rows in the panel.
  static bool panel_shows(const std::string& text, std::uint8_t colour = platform::colour::white) {
    for (int y = 12; y < 470; ++y)
      for (int x = layout::panel_left + 1; x + 8 * static_cast<int>(text.size()) <= platform::max_x; ++x)
        if (text_at(x, y, static_cast<int>(text.size()), colour) == text) return true;
    return false;
  }
  static int count(int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += platform::screen().at(x, y) == colour;
    return n;
  }

  static void save_picture(const std::string& name) {
    const char* env = std::getenv("KORVALIN_SCREENS");
    const std::filesystem::path d = env != nullptr ? env : std::filesystem::path(KORVALIN_BIN_DIR) / ".." / "screens";
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    EXPECT_TRUE(platform::write_png((d / (name + ".png")).string(), platform::screen()));
  }

  testing_support::TempDir dir;
  platform::HeadlessDisplay display;
  platform::MessageRecorder messages;
  model::Spectrum& spec = shell::program().spectrum;
  config::Configuration& config = shell::program().config;

 private:
  std::string here_;
};

}  // namespace eval_testing

#define EVAL_REQUIRE_CALIB()                                          \
  do {                                                                \
    if (!load_calib()) GTEST_SKIP() << "shared spectrum not present"; \
  } while (0)
