/*
 * Looks up and edits menu tables in place: the finders return pointers into the set's own arrays,
 * so a change made through them shows in the set itself. Special entries are recognised by
 * comparing their action pointer with the two functions defined here, and item lookups go through
 * pulldown_items, which rejects a bad pull-down number.
 */
#include "ui/menu_set.h"

#include <cstring>

#include "platform/input.h"
#include "ui/menu_engine.h"

namespace ui {

void open_pulldown_action(int pulldown) { run_pulldown(pulldown); }

void disabled_action(int) { platform::beep(); }

bool is_disabled(MenuAction action) { return action == nullptr || action == &disabled_action; }

void set_entry_action(MenuBarEntry& entry, MenuAction action, int argument) {
  entry.action = action;
  entry.argument = argument;
}

void set_entry_action(MenuItem& item, MenuAction action, int argument) {
  item.action = action;
  item.argument = argument;
}

MenuItem* pulldown_items(const MenuSet& set, int pulldown) {
  if (pulldown < 0 || pulldown >= set.pulldown_count || !set.pulldowns) return nullptr;
  // With 10 slots, pull-down 2 starts at item 20.
  return set.pulldowns + static_cast<std::ptrdiff_t>(pulldown) * set.slots;
}

int pulldown_item_count(const MenuSet& set, int pulldown) {
  const MenuItem* items = pulldown_items(set, pulldown);
  if (!items) return 0;
  // The slot limit matters for a full pull-down, which has no item without a label to stop at.
  int n = 0;
  while (n < set.slots && items[n].label) ++n;
  return n;
}

MenuBarEntry* find_bar_entry(const MenuSet& set, std::string_view label) {
  for (int i = 0; i < set.bar_count; ++i)
    if (set.bar[i].label && label == set.bar[i].label) return &set.bar[i];
  return nullptr;
}

MenuItem* find_item(const MenuSet& set, int pulldown, std::string_view label) {
  MenuItem* items = pulldown_items(set, pulldown);
  const int n = pulldown_item_count(set, pulldown);
  for (int i = 0; i < n; ++i)
    if (label == items[i].label) return &items[i];
  return nullptr;
}

// The argument is a pull-down number only under this action.
int opened_pulldown(const MenuBarEntry& entry) {
  return entry.action == &open_pulldown_action ? entry.argument : -1;
}
int opened_pulldown(const MenuItem& item) { return item.action == &open_pulldown_action ? item.argument : -1; }

}  // namespace ui
