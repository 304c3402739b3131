// The tables of a menu bar and its pull-downs. A menu set is data: a table of
// bar entries and a table of pull-down items, each naming its label, the
// position of its hot-key letter, its action with one argument and its help
// topic. Pull-down m occupies items m * slots .. m * slots + slots - 1 and ends
// at its first item without a label.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ui {

// A command of a menu entry, called with the entry's argument.
using MenuAction = void (*)(int argument);

// The two special actions: opening pull-down number `argument`, and a disabled
// entry, which only sounds the warning beep. A disabled entry is drawn in dark
// grey without its red hot-key letter.
void open_pulldown_action(int pulldown);
void disabled_action(int argument);

struct MenuBarEntry {
  int x = 0;           // left edge, set when the bar is drawn
  int width = 0;       // 8 x label length + 16, set when the bar is drawn
  int hot_key = 0;     // position of the hot-key letter in the label
  const char* label = nullptr;
  MenuAction action = disabled_action;
  int argument = 0;
  int help_topic = 0;  // 0: none
};

struct MenuItem {
  int hot_key = 0;
  const char* label = nullptr;  // null ends the pull-down
  MenuAction action = disabled_action;
  int argument = 0;
  int help_topic = 0;
};

struct MenuSet {
  MenuBarEntry* bar = nullptr;
  int bar_count = 0;
  MenuItem* pulldowns = nullptr;
  int pulldown_count = 0;
  int slots = 0;  // items per pull-down
};

bool is_disabled(MenuAction action);

// Enables or disables an entry by giving it an action (disabled_action disables).
void set_entry_action(MenuBarEntry& entry, MenuAction action, int argument = 0);
void set_entry_action(MenuItem& item, MenuAction action, int argument = 0);

// The first item of pull-down `pulldown` of `set`.
MenuItem* pulldown_items(const MenuSet& set, int pulldown);
// Number of items of a pull-down (up to its first item without a label).
int pulldown_item_count(const MenuSet& set, int pulldown);
// The bar entry or pull-down item with `label`; null when there is none.
MenuBarEntry* find_bar_entry(const MenuSet& set, std::string_view label);
MenuItem* find_item(const MenuSet& set, int pulldown, std::string_view label);

// Called only when a hot-key letter is missing from its label: not usable in a
// constant expression, so a constant menu table with such an entry does not compile.
inline int hot_key_letter_missing_from_label() { return 0; }

// Position of `letter` in `label` (the first occurrence, case as given); 0 when absent.
constexpr int hot_key_index(const char* label, char letter) {
  for (int i = 0; label && label[i]; ++i)
    if (label[i] == letter) return i;
  return hot_key_letter_missing_from_label();
}

// A bar entry or item with the hot key given as a letter of the label.
constexpr MenuBarEntry bar_entry(const char* label, char hot, MenuAction action, int argument, int help_topic) {
  return MenuBarEntry{0, 0, hot_key_index(label, hot), label, action, argument, help_topic};
}
constexpr MenuItem menu_item(const char* label, char hot, MenuAction action, int argument, int help_topic) {
  return MenuItem{hot_key_index(label, hot), label, action, argument, help_topic};
}

// The pull-down a bar entry or item opens, or -1 when its action is another one.
int opened_pulldown(const MenuBarEntry& entry);
int opened_pulldown(const MenuItem& item);

// The pull-down table of a set as one flat array: pull-down m at m * S .. m * S + S - 1.
template <std::size_t P, std::size_t S>
constexpr std::array<MenuItem, P * S> flatten_pulldowns(const std::array<std::array<MenuItem, S>, P>& pulldowns) {
  std::array<MenuItem, P * S> flat{};
  for (std::size_t m = 0; m < P; ++m)
    for (std::size_t i = 0; i < S; ++i) flat[m * S + i] = pulldowns[m][i];
  return flat;
}

}  // namespace ui
