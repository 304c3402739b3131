// The Load, On and Off entries of a correction pull-down of the evaluation
// ("Nonlin corr.", "Eff. corr."): Load is always offered, On only while a loaded
// curve is off, Off only while it is on.
#pragma once

#include "ui/menu_set.h"

namespace qa {

struct CorrectionEntries {
  ui::MenuItem* load = nullptr;
  ui::MenuItem* on = nullptr;
  ui::MenuItem* off = nullptr;

  // Sets the three entries' actions for a curve that is `loaded` and `is_on`.
  void update(bool loaded, bool is_on, ui::MenuAction load_command, ui::MenuAction on_command,
              ui::MenuAction off_command) const {
    if (load) ui::set_entry_action(*load, load_command);
    if (on) ui::set_entry_action(*on, loaded && !is_on ? on_command : ui::disabled_action);
    if (off) ui::set_entry_action(*off, is_on ? off_command : ui::disabled_action);
  }
};

}  // namespace qa
