/*
 * Holds the main menu as two constant tables and working copies of them, with a menu set that
 * points into the copies. The start-up adjustments and the enabling of File/Write change actions
 * in the copies, and a reset copies the constant tables back. The commands at the end are the
 * actions the entries run: they pass the entry's argument on to the exit request, the spectrum
 * model or the help viewer.
 */
#include "shell/main_menus.h"

#include <array>

#include "shell/main_loop.h"
#include "shell/program_state.h"
#include "shell/spectrum_area.h"
#include "ui/help.h"

namespace shell {

namespace {

using ui::bar_entry;
using ui::disabled_action;
using ui::menu_item;
using ui::open_pulldown_action;
using ui::MenuItem;

constexpr ui::MenuAction off = disabled_action;
// With this action the entry's argument is the number of the pull-down to open: Display Group
// carries 6, the row of that number below.
constexpr ui::MenuAction open = open_pulldown_action;

// Help topics of the entries follow the slash in the menu description.
constexpr std::array<ui::MenuBarEntry, main_bar_count> initial_bar = {{
    bar_entry("File", 'F', open, pulldown_file, 97),
    bar_entry("Display", 'D', open, pulldown_display, 115),
    bar_entry("Roi", 'R', open, pulldown_roi, 121),
    bar_entry("Eval", 'E', off, 0, 126),
    bar_entry("Options", 'O', open, pulldown_options, 127),
    bar_entry("Help", 'H', open, pulldown_help, 131),
}};

using Pulldown = std::array<MenuItem, main_slots>;

// A row's position is its pull-down number, so the rows must stay in the order of MainPulldown.
// Slots not listed are value-initialized. Write fills all eleven slots, so a twelfth format needs
// a larger main_slots.
constexpr std::array<Pulldown, main_pulldown_count> initial_pulldowns = {{
    // File
    {menu_item("Open", 'O', off, 0, 101), menu_item("Write", 'W', off, pulldown_write, 113),
     menu_item("Exit", 'E', exit_command, 0, 114)},
    // Display
    {menu_item("Line/Dots", 'D', off, 0, 116), menu_item("Lin/Log", 'L', off, 1, 117),
     menu_item("Display Group", 'G', open, pulldown_display_group, 118),
     menu_item("Expand Off/On", 'E', off, 2, 119)},
    // Roi
    {menu_item("Load", 'L', off, 0, 123), menu_item("Save", 'S', off, 0, 124), menu_item("Clear", 'C', off, 0, 125)},
    // Eval: no pull-down
    {},
    // Options
    {menu_item("Qual.Assurance", 'Q', off, pulldown_quality, 128), menu_item("Nuclide ID", 'N', off, 0, 129),
     menu_item("Dual LFC", 'D', off, pulldown_dual, 130)},
    // Help
    {menu_item("Contents", 'C', help_command, ui::help_contents, 131),
     menu_item("About", 'A', help_command, ui::help_about, 213)},
    // Display Group: each sets display group 0..6
    {menu_item("Full", 'F', off, 0, 118), menu_item("First Half", 'i', off, 1, 118),
     menu_item("Second Half", 'e', off, 2, 118), menu_item("1st Quarter", '1', off, 3, 118),
     menu_item("2nd Quarter", '2', off, 4, 118), menu_item("3rd Quarter", '3', off, 5, 118),
     menu_item("4th Quarter", '4', off, 6, 118)},
    // Write: Sampo90, ASCII and the three exchange formats have writers
    {menu_item("Sampo90  *.spe", 'm', off, 0, 113), menu_item("S100     *.mca", 'S', off, 0, 113),
     menu_item("AccuSpec *.dat", 'A', off, 0, 113), menu_item("ORTEC    *.chn", 'O', off, 0, 113),
     menu_item("Nucleus  *.spm", 'N', off, 0, 113), menu_item("Silena   *.dat", 'l', off, 0, 113),
     menu_item("ASCII    *.asc", 'I', off, 0, 113), menu_item("TRELM    *.spl", 'T', off, 0, 113),
     menu_item("SPE text *.spe", 'P', off, 0, 113), menu_item("N42 XML  *.n42", 'X', off, 0, 113),
     menu_item("CSV      *.csv", 'V', off, 0, 113)},
    // Qual.Assurance
    {menu_item("ADC test", 'A', off, 0, 19), menu_item("Nonlin", 'N', off, 0, 33),
     menu_item("Efficiency", 'E', off, 0, 52), menu_item("FWHM", 'F', off, 0, 134)},
    // Dual LFC: Off is enabled only while the dual option is on
    {menu_item("Corrected", 'C', dual_mode_command, 1, 130), menu_item("Uncorrected", 'U', dual_mode_command, 2, 130),
     menu_item("Off", 'O', off, 0, 130)},
    // spare
    {},
}};

std::array<ui::MenuBarEntry, main_bar_count> bar = initial_bar;
// One flat array of 11 x 11 = 121 items, in place of the nested initial table.
std::array<MenuItem, main_pulldown_count * main_slots> pulldowns = ui::flatten_pulldowns(initial_pulldowns);

// The set keeps raw pointers to the two arrays above, so they must live as long as it does.
ui::MenuSet set{bar.data(), main_bar_count, pulldowns.data(), main_pulldown_count, main_slots};

}  // namespace

ui::MenuSet& main_menu_set() { return set; }

// Assigning the contents leaves the arrays where they are, so the pointers in the set stay valid.
// Actions wired since the start are lost and must be set again.
void reset_main_menus() {
  bar = initial_bar;
  pulldowns = ui::flatten_pulldowns(initial_pulldowns);
}

void adjust_main_menus(const config::Configuration& config) {
  // The indexes below are slot positions: 0 is Qual.Assurance, 2 is Dual LFC, and slot 2 of the
  // Dual LFC pull-down is Off. They must follow any reordering of the tables.
  MenuItem* options = ui::pulldown_items(set, pulldown_options);
  ui::set_entry_action(options[0], open_pulldown_action, pulldown_quality);
  ui::set_entry_action(options[2], open_pulldown_action, pulldown_dual);
  // Off passes mode 0. Without the dual option the entry is left as it was, not disabled again.
  if (config.dual_option) ui::set_entry_action(ui::pulldown_items(set, pulldown_dual)[2], dual_mode_command, 0);
}

void enable_write_menu() {
  ui::set_entry_action(ui::pulldown_items(set, pulldown_file)[1], open_pulldown_action, pulldown_write);
}

void exit_command(int) { request_exit(); }

void dual_mode_command(int mode) {
  const bool changed = model::set_dual_mode(program().spectrum, mode);
  // The spectrum area is told in either case and gets the result of set_dual_mode to decide with.
  spectrum_area().dual_mode_changed(changed);
}

void help_command(int topic) { ui::help(topic); }

}  // namespace shell
