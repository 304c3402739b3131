// korvalin: the interactive program. The display is the SDL window, or with
// KORVALIN_DISPLAY=headless an in-memory screen driven by the script named by
// KORVALIN_SCRIPT (see README).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "platform/headless/headless_display.h"
#include "platform/paths.h"
#include "platform/sdl/sdl_display.h"
#include "shell/program_loop.h"
#include "ui/message_box.h"

namespace {

std::unique_ptr<platform::Display> create_headless(std::string& error) {
  auto display = std::make_unique<platform::HeadlessDisplay>();
  const char* script = std::getenv("KORVALIN_SCRIPT");
  if (!script || !*script) return display;  // no input: the program ends at once
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    error = std::string("cannot read the script '") + script + "'";
    return nullptr;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::string script_error;
  if (!display->push_script(text, script_error, platform::current_directory())) {
    error = std::string("script '") + script + "', " + script_error;
    return nullptr;
  }
  return display;
}

std::unique_ptr<platform::Display> create_display(std::string& error) {
  const char* kind = std::getenv("KORVALIN_DISPLAY");
  if (kind && std::string(kind) == "headless") return create_headless(error);
  return platform::create_sdl_display(error);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The spectrum view is the spectrum area; the File and Roi commands read and
  // write the spectrum it shows, the command-line spectrum included.
  app::install_program();
  // Once graphics is up every message is shown in a message box.
  return shell::run_interactive(args, argv[0], create_display, ui::message_box_handler);
}
