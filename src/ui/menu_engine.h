// The menu engine: draws the current set's bar at the top of the screen (y 0..11)
// and runs the bar and its pull-downs with the keyboard and the mouse. A command
// chosen in a menu runs only after every menu has been closed and the screen
// under them restored.
#pragma once

#include "platform/events.h"
#include "ui/menu_set.h"

namespace ui {

// Draws the current set's bar and sets the x and width of its entries.
void draw_menu_bar();

// The bar interaction: `entry` -1 highlights the current entry and waits for
// input; any other entry is selected and opened at once.
void run_menu_bar(int entry);

// Runs pull-down `pulldown` of the current set at the position remembered from
// the bar entry or parent item that opened it (or given by set_pulldown_position).
void run_pulldown(int pulldown);
void set_pulldown_position(int x, int y);

// A press at (x, y): with y <= 11 on a bar entry it runs run_menu_bar with that
// entry and returns true.
bool menu_bar_click(int x, int y);

// Alt+letter, Alt+digit and F10 (scan codes of keys without a character): runs
// the bar on the enabled entry with that hot-key letter. False when not handled.
bool menu_accelerator(std::uint8_t scan);

// The letter an Alt key combination stands for: Alt+digit (scan codes 120..129)
// for "1234567890", Alt+letter by the keyboard rows. 0 for other scan codes.
char accelerator_letter(std::uint8_t scan);

// Makes `set` current, remembering the set it replaces, and draws its bar.
void install_menu_set(MenuSet& set);
// Makes the set current again that the last install_menu_set replaced, and draws it.
void restore_menu_set();
MenuSet* current_menu_set();
// Index of the bar entry that run_menu_bar(-1) starts from.
int current_bar_entry();
// Forgets every installed set (for tests and start-up); nothing is drawn.
void reset_menus(MenuSet* set);

}  // namespace ui
