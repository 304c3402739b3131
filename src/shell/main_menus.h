// The main menu set: File, Display, Roi, Eval, Options and Help, with eleven
// pull-downs of nine slots. Entries whose commands are not part of the program
// yet run the disabled action; the commands are wired with ui::set_entry_action.
#pragma once

#include "config/configuration.h"
#include "ui/menu_set.h"

namespace shell {

// Pull-down numbers of the main set.
enum MainPulldown : int {
  pulldown_file = 0,
  pulldown_display = 1,
  pulldown_roi = 2,
  pulldown_eval = 3,  // Eval has no pull-down; its slots stay empty
  pulldown_options = 4,
  pulldown_help = 5,
  pulldown_display_group = 6,
  pulldown_write = 7,
  pulldown_quality = 8,
  pulldown_dual = 9,
  pulldown_spare = 10,
  main_pulldown_count = 11,
};
constexpr int main_bar_count = 6;
constexpr int main_slots = 11;

ui::MenuSet& main_menu_set();
// The tables as the program starts (before the start-up adjustments).
void reset_main_menus();

// The start-up adjustments: Qual.Assurance and Dual LFC open their pull-downs,
// and the dual option's Off entry is enabled when the dual option is on.
void adjust_main_menus(const config::Configuration& config);

// Reading a spectrum enables File/Write (it then opens the Write pull-down).
void enable_write_menu();

// Commands of the main set that this part of the program provides.
void exit_command(int);
void dual_mode_command(int mode);  // 1 corrected, 2 uncorrected, 0 off
void help_command(int topic);      // the help viewer at `topic`

}  // namespace shell
