/*
 * Runs an interactive session from the command line to the exit status. run_interactive does the
 * start-up work that needs no graphics, creates and attaches the display, starts the graphics
 * session, runs the main loop and shuts down. The functions share the state from program() and
 * shell_state() instead of passing it along. The spectrum named on the command line is read
 * through a replaceable loader, which is load_startup_spectrum unless another is set.
 */
#include "shell/program_loop.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/printer_status.h"
#include "shell/program_state.h"
#include "shell/screen_dump.h"
#include "shell/spectrum_area.h"
#include "shell/start_screen.h"
#include "shell/startup.h"
#include "spectrum/read_spectrum.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/hot_keys.h"
#include "ui/menu_engine.h"

namespace shell {

namespace {
SpectrumLoader& loader() {
  static SpectrumLoader l = load_startup_spectrum;
  return l;
}
}  // namespace

ui::AboutText about_text() {
  ui::AboutText about;
  about.product = product_name;
  about.version = version_string;
  about.build = build_code();
  // Owner and years, address, telephone and fax, e-mail, web (at most 46 characters each).
  about.notice = {"(c) The Korvalin-PC team, 2025-2026",
                  "Gamma Spectroscopy Laboratory",
                  "Tel./Fax: see the project's web page",
                  "E-mail: korvalin-pc@example.org",
                  "Web: https://korvalin-pc.example.org"};
  return about;
}

std::string build_code() {
  // The compiler's date, "Mmm dd yyyy", as yyyymmdd.
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;
  // Compares the first three letters of the date with slices of the month string: "Mar" is at
  // offset 6, so m = 2 and the month is 3.
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (std::string_view(months + 3 * m, 3) == std::string_view(date, 3)) month = m + 1;
  char code[40];
  // The day starts at offset 4 and the year at offset 7. A day below 10 is padded with a space,
  // which atoi skips, and the format turns it into two digits, such as 05.
  const int day = std::atoi(date + 4);
  const int year = std::atoi(date + 7);
  std::snprintf(code, sizeof code, "%04d%02d%02d", year, month, day);
  return code;
}

void install_help(const std::string& program_directory) {
  std::string path = platform::find_program_file(program_directory, ui::help_file_name);
  // When the search finds nothing, the viewer still gets a full path, the one in the program
  // directory.
  if (path.empty()) path = platform::append_slash(program_directory) + ui::help_file_name;
  ui::install_help_viewer(ui::HelpViewerSettings{path, about_text()});
}

// An empty function switches the reading off: has_spectrum_loader then returns false and the
// session start skips the load.
void set_spectrum_loader(SpectrumLoader l) { loader() = std::move(l); }
bool has_spectrum_loader() { return static_cast<bool>(loader()); }

void load_startup_spectrum(int type, const std::string& path) {
  ProgramState& p = program();
  p.spectrum.path = path;
  spectrum::ReadOptions options;
  options.read_roi_file = p.config.fit_roi;
  // The energy and width calibrations are passed as pointers into the program state, not as
  // copies.
  options.energy = &p.fit.energy;
  options.width = &p.fit.width;
  options.temp_directory = p.startup.temp_directory;
  // A file that cannot be opened is passed over without a message; the reader
  // reports the failures that have one.
  (void)spectrum::read_spectrum(p.spectrum, type, options);
  // These steps run whatever the read returned, so Write is enabled and the spectrum area is told
  // after a failed read too.
  enable_write_menu();
  ui::draw_menu_bar();
  spectrum_area().spectrum_read();
}

void start_graphics_session(const platform::MessageHandler& messages) {
  ProgramState& p = program();
  ShellState& s = shell_state();
  platform::Display* display = platform::attached_display();
  platform::screen().reset();
  if (display) display->set_palette(platform::standard_palette());
  s.graphics_up = true;
  if (messages) platform::set_message_handler(messages);

  // Mouse and menu bar.
  s.mouse_buttons = platform::mouse_button_count();
  platform::set_mouse_position(platform::max_x / 2, platform::max_y / 2);
  platform::show_pointer();
  ui::draw_menu_bar();
  ui::set_help_context(1);
  platform::hide_pointer();
  install_help(p.startup.program_directory);
  // The lambda looks the configuration up when a dump is made, so it uses the one read a few lines
  // below and any later change.
  ui::set_screen_dump([] { dump_screen(program().startup.temp_directory, bmp_palette(program().config)); });

  install_printer_status_callback();
  // Must come before the menu adjustment and the start of the spectrum area, as both use the
  // configuration.
  p.config_read = config::read_configuration(p.startup.startup_directory, p.startup.program_directory, p.config, p.fit);
  adjust_main_menus(p.config);

  // The empty screen; the expanded view waits for the first event.
  spectrum_area().start(p.spectrum, p.config);
  // The bit is added with OR so that the pending start-screen bit is kept.
  if (p.config.expand_drawing) s.first_event |= first_event_expand;

  draw_start_screen();
  platform::show_pointer();
  ui::draw_menu_bar();

  // Messages kept until the start screen is up.
  if (!p.config_read.deferred_message.empty())
    platform::report_message(platform::message_warning, p.config_read.deferred_message, platform::message_help_topic);
  for (const std::string& text : command_line_messages(p.startup.request))
    platform::report_message(platform::message_warning, text, platform::message_help_topic);

  // The spectrum named on the command line (also with an illegal name: the
  // reader then finds no file and loads nothing).
  const CommandLineRequest& request = p.startup.request;
  // A negative type means that no spectrum was named.
  if (request.type >= 0) {
    p.spectrum.path = request.path;
    if (loader()) {
      loader()(request.type, request.path);
      s.first_event &= ~first_event_start_screen;  // the new picture replaces the start screen
    }
    // Repeated here because the loader may be empty or may be one that does not enable the menu.
    enable_write_menu();
    ui::draw_menu_bar();
    const std::string dir = platform::directory_of(request.path);
    // The directory changes only after the loader has run, so a relative path is still resolved
    // against the old one.
    if (platform::is_directory(dir)) platform::change_directory(dir);
    p.spectrum.type = request.type;
    p.config.spectrum_type = request.type;
  }
}

void run_main_loop() {
  while (!shell_state().exit_request) main_loop_step();
}

int shut_down() {
  ProgramState& p = program();
  ShellState& s = shell_state();
  if (!p.startup.startup_directory.empty()) platform::change_directory(p.startup.startup_directory);
  platform::hide_pointer();
  // With no buttons recorded, main_loop_step would skip the mouse.
  s.mouse_buttons = 0;
  close_swap_file(p.startup.swap);
  return exit_normal;
}

int run_interactive(const std::vector<std::string>& args, const char* argv0, const DisplayFactory& create_display,
                    const platform::MessageHandler& messages) {
  ProgramState& p = program();
  if (!run_startup_before_graphics(args, argv0, p.startup, p.spectrum)) return abort_startup();
  ui::reset_menus(&main_menu_set());

  std::string error;
  // The factory puts its reason into error. An empty factory gives no display and no reason, and
  // the message then says "no display".
  std::unique_ptr<platform::Display> display = create_display ? create_display(error) : nullptr;
  if (!display) {
    std::fputs("Sorry, Korvalin-PC cannot execute.\n", stderr);
    std::fprintf(stderr, "Graphics error: %s\n", error.empty() ? "no display" : error.c_str());
    std::fputs("Press any key to halt:", stderr);
    std::fflush(stderr);
    platform::wait_for_console_key();
    std::fputs("\n", stderr);
    // This path never reaches shut_down, so the swap file is closed here.
    close_swap_file(p.startup.swap);
    return exit_graphics_failed;
  }
  platform::attach_display(display.get());
  start_graphics_session(messages);
  run_main_loop();
  platform::set_message_handler(nullptr);  // graphics is down: messages go to the console again
  const int status = shut_down();
  // The display belongs to the local pointer and is destroyed on return, so it is detached first;
  // shut_down comes earlier because it still hides the mouse pointer.
  platform::attach_display(nullptr);
  return status;
}

}  // namespace shell
