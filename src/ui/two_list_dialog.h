// The two-list dialog: two lists side by side whose entries are marked and
// moved between them with "->" and "<-" (for example the nuclides to analyse
// and to skip). OK hands both lists back; Cancel changes nothing.
#pragma once

#include <string>

#include "ui/gsheet.h"

namespace ui {

constexpr int move_right_code = 300;  // "->": the left list's marked entries to the end of the right list
constexpr int move_left_code = 301;   // "<-": the reverse

struct TwoListLayout {
  std::string title;
  int help_topic = 1;
  int x = 30, y = 30;            // top-left corner on the screen
  int width = 345, height = 210; // pixels
  std::string left_caption;      // "To analyze:"
  std::string right_caption;     // "To skip:"
};

// Moves the marked entries of `from` (given by their indices, ascending) to the
// end of `to`, in their order. No mark moves nothing.
void move_entries(GSheet& from, GSheet& to, const std::vector<int>& marked);

// Runs the dialog; 0 accepted (the lists hold what the user left in them), 1 cancelled.
// With nothing marked, "->" and "<-" move the selected entry.
int two_list_dialog(const TwoListLayout& layout, GSheet& left, GSheet& right);

}  // namespace ui
