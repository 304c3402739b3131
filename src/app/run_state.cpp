#include "app/run_state.h"

#include "platform/input.h"
#include "shell/main_loop.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_loop.h"
#include "shell/program_state.h"
#include "shell/spectrum_area.h"
#include "spectrum/commands/spectrum_commands.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/hot_keys.h"
#include "ui/menu_engine.h"
#include "ui/status_line.h"
#include "ui/ui_state.h"
#include "view/spectrum_view.h"
#include "view/view_area.h"
#include "view/view_state.h"

namespace app {

void reset_run_state() {
  platform::attach_display(nullptr);

  shell::reset_program();
  shell::reset_shell_state();
  shell::reset_main_menus();
  shell::reset_module_menus();
  shell::set_spectrum_area(nullptr);
  shell::set_spectrum_loader(shell::load_startup_spectrum);

  ui::reset_menus(nullptr);
  ui::reset_ui_state();
  ui::reset_help();
  ui::set_help_viewer(nullptr);
  ui::reset_help_viewer();
  ui::set_screen_dump(nullptr);
  ui::reset_status_line();
  ui::reset_file_dialog_state();

  view::state() = view::ViewState{};
  spectrum::reset_file_commands();
}

void install_program() {
  view::install_view();
  spectrum::wire_file_menus();
  shell::set_spectrum_loader(spectrum::load_spectrum_interactive);
}

}  // namespace app
