// The interactive program from start to end: the start-up steps before graphics,
// then graphics, mouse and menus, the configuration, the empty screen and the
// start screen, the spectrum named on the command line, the main loop until Exit,
// and the shutdown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/report_message.h"
#include "ui/help_viewer.h"

namespace shell {

// Creates the display the program runs on; null, with `error` set to the
// reason, when it cannot be created.
using DisplayFactory = std::function<std::unique_ptr<platform::Display>(std::string& error)>;

// Reads the spectrum named on the command line with the reader of its type.
// load_startup_spectrum is installed from the start; a test may install its own or none.
using SpectrumLoader = std::function<void(int type, const std::string& path)>;
void set_spectrum_loader(SpectrumLoader loader);
bool has_spectrum_loader();

// Reads `path` with the reader of `type` into the program's spectrum (the file's
// calibrations go to the program's fit state), enables File/Write whether or not
// the file could be read, and lets the spectrum area redraw.
void load_startup_spectrum(int type, const std::string& path);

// The whole run; returns the exit status: 0 after Exit, 1 when the display
// cannot be created ("Sorry, Korvalin-PC cannot execute." on the console),
// -1 after a start-up abort. `messages` shows messages once graphics is up.
int run_interactive(const std::vector<std::string>& args, const char* argv0, const DisplayFactory& create_display,
                    const platform::MessageHandler& messages);

// The steps once the display is attached: mouse and menu bar, printer hook,
// configuration and fit settings, menu adjustments, the empty screen and the
// start screen, the deferred messages and the command-line spectrum.
void start_graphics_session(const platform::MessageHandler& messages);

// Makes F1 and the Help menu open the help viewer on the help file found in the
// program directory (a missing file gives "Error loading help file!" when help
// is asked for).
void install_help(const std::string& program_directory);
// The lines of the About box, and the build code it shows (the build date, yyyymmdd).
ui::AboutText about_text();
std::string build_code();

// Runs main_loop_step until the exit request is set.
void run_main_loop();

// Restores the start-up directory, gives up the mouse and the swap file; returns 0.
int shut_down();

}  // namespace shell
