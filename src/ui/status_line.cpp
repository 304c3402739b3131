/*
 * Keeps one shared record of the shown text and the strip painted for it, so that the next call
 * can erase that strip before drawing.
 */
#include "ui/status_line.h"

#include <algorithm>

#include "platform/colours.h"

namespace ui {

namespace {

struct StatusState {
  std::string text;
  Box drawn;  // the red strip of the shown text; empty when none
};

StatusState& g() {
  static StatusState state;
  return state;
}

}  // namespace

void show_status(std::string_view text) {
  StatusState& s = g();
  // Must come before drawn is reset, as the old strip's extent is known only from it.
  if (!s.drawn.empty()) fill_box(s.drawn, platform::colour::light_grey);
  s.drawn = Box{};
  s.text.clear();
  if (text.empty()) return;
  std::string t(text.substr(0, status_max_chars));
  if (t.front() != ' ') t.insert(t.begin(), ' ');
  // An 80-character text without a leading blank has grown to 81, so its last character is
  // dropped.
  if (static_cast<int>(t.size()) > status_max_chars) t.resize(status_max_chars);
  const int w = std::min(text_pixels(t) + char_width / 2, status_area.width());
  s.drawn = Box{status_area.x1, status_area.y1 + 1, status_area.x1 + w - 1, status_area.y2};
  fill_box(s.drawn, platform::colour::red);
  draw_text(status_area.x1, status_area.y1 + 3, t, platform::colour::white, s.drawn);
  s.text = std::move(t);
}

void clear_status() { show_status(""); }

const std::string& status_text() { return g().text; }

void reset_status_line() { g() = StatusState{}; }

}  // namespace ui
