/*
 * Puts a test into the program's global state and takes it out again. SetUp resets run state and
 * menus, installs the recording area and attaches the headless display. After start() the offers
 * made to the area land in its log as strings, in the order they came. TearDown clears the global
 * pointers while display and area, members of the fixture, still exist.
 */
#include "support/ui/session.h"

#include "app/run_state.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_loop.h"
#include "shell/program_state.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/hot_keys.h"
#include "ui/menu_engine.h"

namespace testing_support {

void RecordingArea::start(model::Spectrum& s, const config::Configuration& c) {
  SpectrumArea::start(s, c);
  log.push_back("start");
}

bool RecordingArea::handle_spectrum_click(int x, int y) {
  log.push_back("click " + std::to_string(x) + " " + std::to_string(y));
  if (take_clicks) platform::wait_buttons_released();  // a view follows the pointer until the release
  return take_clicks;
}

bool RecordingArea::handle_status_click(int x, int y) {
  log.push_back("status " + std::to_string(x) + " " + std::to_string(y));
  return true;
}

int RecordingArea::handle_character_key(unsigned char c) {
  log.push_back(std::string("char ") + static_cast<char>(c));
  return character_answer;
}

bool RecordingArea::handle_extended_key(std::uint8_t scan) {
  log.push_back("extended " + std::to_string(scan));
  return take_extended;
}

void RecordingArea::commit_roi_marking() {
  log.push_back("commit");
  // Both flags drop together, so after one commit marking_in_progress and marking_to_commit answer
  // false until a test sets them again.
  marking = to_commit = false;
}

void RecordingArea::redraw() {
  log.push_back("redraw");
  pending_redraw = false;
}

void SessionTest::SetUp() {
  saved_cwd = platform::current_directory();
  app::reset_run_state();
  ui::reset_menus(&shell::main_menu_set());
  shell::set_spectrum_loader(nullptr);
  shell::set_spectrum_area(&area);
  shell::StartupState& s = shell::program().startup;
  s.startup_directory = dir.path().string();
  s.program_directory = dir.file("bin");
  s.temp_directory = dir.path().string();
  platform::attach_display(&display);
  platform::screen().reset();
}

void SessionTest::TearDown() {
  platform::attach_display(nullptr);
  shell::set_spectrum_area(nullptr);
  shell::set_spectrum_loader(nullptr);
  ui::set_screen_dump(nullptr);
  ui::set_help_viewer(nullptr);
  ui::reset_help_viewer();
  ui::reset_menus(nullptr);
  // Leaves the temporary directory, should the test have moved there, before the member dir is
  // destroyed and removes it.
  platform::change_directory(saved_cwd);
}

void SessionTest::write_configuration(const std::string& text) { dir.write("qelt.ini", text); }

void SessionTest::start() { shell::start_graphics_session(nullptr); }

int SessionTest::count(int colour, int x1, int y1, int x2, int y2) const {
  int n = 0;
  // Both ends count: x 10 to 19 on a single row gives at most 10. Reversed corners give 0.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += platform::screen().at(x, y) == colour;
  return n;
}

}  // namespace testing_support

namespace testing_support {

// Unlike SetUp this leaves spectrum area, loader and start-up directories as they were. The
// display belongs to the caller, and nothing here detaches it.
void start_fresh_program(const config::Configuration& config, platform::HeadlessDisplay& display) {
  app::reset_run_state();
  ui::reset_menus(&shell::main_menu_set());
  shell::adjust_main_menus(config);
  shell::shell_state().first_event = 0;
  platform::attach_display(&display);
  shell::shell_state().mouse_buttons = platform::mouse_button_count();
  platform::screen().reset();
}

}  // namespace testing_support
