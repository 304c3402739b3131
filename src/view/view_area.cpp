/*
 * Connects the shell's main loop to the view: each override hands the call to a function of
 * namespace view or works on the shared state(). At start-up the channel count is set before the
 * spectrum is attached, and the state is reset before the first drawing. Commits and redraws take
 * two steps: a handler leaves a flag in the state, and the loop asks for the flag before it calls
 * the matching action.
 */
#include "view/view_area.h"

#include "shell/main_menus.h"
#include "shell/program_state.h"
#include "ui/menu_set.h"
#include "view/spectrum_view.h"
#include "view/view_commands.h"
#include "view/view_input.h"

namespace view {

void ViewArea::start(model::Spectrum& spectrum, const config::Configuration& config) {
  spectrum.channels = config.dual_option ? model::default_dual_channels : model::default_channels;
  spectrum.dual = config.dual_option;
  attach_spectrum(spectrum, shell::program().fit.energy);
  reset_view(config);
  wire_view_menus();
  // Run by after_dual_mode_change: entry 2 ("Off") gets the command with argument 0 while the
  // option is on and is disabled otherwise.
  state().dual_option_changed = [](bool on) {
    ui::MenuItem& off = ui::pulldown_items(shell::main_menu_set(), shell::pulldown_dual)[2];
    ui::set_entry_action(off, on ? shell::dual_mode_command : ui::disabled_action, 0);
  };
  draw_empty_screen();
  recompute_scale(true);
}

// The view:: prefix is needed here and in commit_roi_marking: without it the name would find the
// member itself and recurse without end.
bool ViewArea::handle_spectrum_click(int x, int y) { return view::handle_spectrum_click(x, y); }
bool ViewArea::handle_status_click(int x, int y) { return view::handle_status_click(x, y); }
int ViewArea::handle_character_key(unsigned char c) { return view::handle_character_key(c); }
bool ViewArea::handle_extended_key(std::uint8_t scan) { return view::handle_extended_key(scan); }

bool ViewArea::marking_to_commit() { return state().commit_marking; }
bool ViewArea::marking_in_progress() { return state().marking.active; }
void ViewArea::commit_roi_marking() { view::commit_roi_marking(); }

bool ViewArea::redraw_pending() { return state().redraw_pending; }
void ViewArea::redraw() { do_pending_redraw(); }

void ViewArea::switch_expanded_on() { switch_expanded_view_on(); }

void ViewArea::start_screen_cleared() {
  ViewState& g = state();
  // These marks are drawn by exclusive-or. Once the screen is cleared they are gone, and a flag
  // left set would make the next removal draw a mark instead.
  g.full_tick.shown = g.expanded_tick.shown = g.box_mark.shown = false;
}

void ViewArea::spectrum_read() { show_read_spectrum(); }

void ViewArea::dual_mode_changed(bool channels_changed) { after_dual_mode_change(channels_changed); }

void ViewArea::release_pages() { free_info_pages(); }

void install_view() {
  static ViewArea area;
  shell::set_spectrum_area(&area);
}

void wire_view_menus() {
  ui::MenuSet& set = shell::main_menu_set();
  ui::MenuItem* display = ui::pulldown_items(set, shell::pulldown_display);
  ui::set_entry_action(display[0], display_option_command, 0);  // Line/Dots
  ui::set_entry_action(display[1], display_option_command, 1);  // Lin/Log
  // The option number is not the position in the pull-down: entry 3 carries option 2.
  ui::set_entry_action(display[3], display_option_command, 2);  // Expand Off/On
  ui::MenuItem* groups = ui::pulldown_items(set, shell::pulldown_display_group);
  for (int g = 0; g < display_group_count; ++g) ui::set_entry_action(groups[g], display_group_command, g);
  ui::set_entry_action(ui::pulldown_items(set, shell::pulldown_roi)[2], roi_clear_command, 0);  // Clear
}

}  // namespace view
