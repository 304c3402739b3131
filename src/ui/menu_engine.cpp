/*
 * Runs a menu bar and its pull-downs as blocking loops that read the keyboard and mouse themselves
 * and return when the menu has closed. The bar's loop opens a pull-down, which may open others to
 * its side, and the way each one ended tells the loop below what to do next. A chosen command is
 * only noted in the shared state; it runs after the last menu has closed and screen and help
 * context are restored. The installed menu sets form a stack, and drawing the bar computes the
 * entry positions that highlighting and mouse clicks rely on.
 */
#include "ui/menu_engine.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "ui/help.h"
#include "ui/hot_keys.h"

namespace ui {

namespace {

using platform::Framebuffer;
namespace colour = platform::colour;

constexpr int bar_height = 12;  // the bar covers y 0..11
constexpr int item_height = 12;

// A menu set that another one has replaced, with the bar entry that was last selected in it.
struct SavedSet {
  MenuSet* set;
  int entry;
};

// One state shared by all functions here. depth counts the bar and each open pull-down, and
// pending waits until it is back at 0.
struct MenuState {
  MenuSet* current = nullptr;
  int current_entry = 0;
  std::vector<SavedSet> saved;
  int next_x = 0, next_y = bar_height;  // where the next pull-down opens
  int depth = 0;                        // menus open now (bar and pull-downs)
  MenuAction pending = nullptr;         // command chosen, run when all menus are closed
  int pending_argument = 0;
};

MenuState& g() {
  static MenuState state;
  return state;
}

// Keeps the caller's drawing settings: the menus draw with their own.
class DrawingScope {
 public:
  // The state is copied before anything is changed, and the viewport is opened to the whole
  // screen, so that menu coordinates are screen pixels whatever the caller had set.
  DrawingScope() : saved_(platform::screen().state()) {
    Framebuffer& fb = platform::screen();
    platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
    platform::set_write_mode(fb, platform::WriteMode::copy);
    platform::set_line_style(fb, platform::LineStyle::solid);
    platform::set_text_style(fb, platform::Font::bitmap, platform::TextDirection::horizontal, 1);
    platform::set_text_justify(fb, platform::HorizontalJustify::left, platform::VerticalJustify::top);
  }
  // Runs on every way out of the enclosing block, so drawing code may return early.
  ~DrawingScope() { platform::screen().state() = saved_; }

 private:
  platform::DrawingState saved_;
};

void fill(int x1, int y1, int x2, int y2, int c) {
  Framebuffer& fb = platform::screen();
  platform::set_fill_style(fb, platform::FillStyle::solid, c);
  platform::bar(fb, x1, y1, x2, y2);
}

// A label with its hot-key letter in red (enabled) or all in dark grey (disabled).
void draw_label(int x, int y, const char* label, int hot_key, bool disabled) {
  Framebuffer& fb = platform::screen();
  platform::set_colour(fb, disabled ? colour::dark_grey : colour::black);
  platform::out_text_xy(fb, x, y, label);
  // The whole label is already drawn in black; its letter is drawn over it in red. Characters are
  // 8 pixels wide, so hot_key 2 lands at x + 16. An index outside the label, such as -1, means no
  // letter.
  if (!disabled && hot_key >= 0 && hot_key < static_cast<int>(std::strlen(label))) {
    platform::set_colour(fb, colour::red);
    platform::out_text_xy(fb, x + 8 * hot_key, y, std::string_view(label + hot_key, 1));
  }
}

// Ignores case. A missing label or an index outside it matches nothing.
bool letter_matches(const char* label, int hot_key, unsigned char c) {
  if (!label || hot_key < 0 || hot_key >= static_cast<int>(std::strlen(label))) return false;
  return std::tolower(static_cast<unsigned char>(label[hot_key])) == std::tolower(c);
}

// --- the bar ----------------------------------------------------------------

void highlight_bar_entry(const MenuBarEntry& e, bool on) {
  DrawingScope scope;
  fill(e.x, 0, e.x + e.width - 1, bar_height - 1, on ? colour::light_green : colour::light_grey);
  draw_label(e.x + 8, 2, e.label, e.hot_key, is_disabled(e.action));
}

// Uses the x and width that draw_menu_bar stored, so the bar must have been drawn before. The
// right edge is exclusive, which gives each pixel to one entry at most.
int bar_entry_at(const MenuSet& set, int x) {
  for (int i = 0; i < set.bar_count; ++i)
    if (x >= set.bar[i].x && x < set.bar[i].x + set.bar[i].width) return i;
  return -1;
}

// --- input while a menu is open -----------------------------------------------

struct MenuInput {
  bool press = false;
  platform::KeyEvent key;
  int x = 0, y = 0;
};

// The next key or mouse press. F1 and Alt+P are handled here without closing
// the menu; a press is reported once its button has been released.
MenuInput read_menu_input() {
  for (;;) {
    if (platform::key_available()) {
      const platform::KeyEvent k = platform::read_key();
      // A hot key is used up here and the wait goes on, so the menu loops never see it.
      if (handle_hot_key(k)) continue;
      MenuInput in;
      in.key = k;
      return in;
    }
    const platform::MouseState m = platform::mouse_state();
    // The position was read before the wait, so a press counts where the button went down, even if
    // the pointer moves before it is released.
    if (m.buttons && platform::mouse_button_count() > 0) {
      platform::wait_buttons_released();
      MenuInput in;
      in.press = true;
      in.x = m.x;
      in.y = m.y;
      return in;
    }
    platform::wait_for_input();
  }
}

// --- pull-downs ---------------------------------------------------------------

enum class PulldownExit {
  escape,      // closed by Esc
  command,     // an item was chosen; its command is pending
  move_left,   // Left or Right in a pull-down opened from the bar
  move_right,
  press,       // a press outside it closed it; the press goes to the menu below
};

struct Pulldown {
  MenuItem* items;
  int count, longest;
  int x, y, width, height;  // the box spans x .. x + width, y .. y + height

  // The lower bound is exclusive, which keeps item_at within 0 .. count - 1. With y 12 and 3 items
  // the rows cover 20..55, and 55 gives (55 - 12 - 8) / 12 = 2. item_at is valid only for points
  // that pass this test.
  bool in_item_area(int px, int py) const {
    return px >= x + 8 && px <= x + 8 * longest + 24 && py >= y + 8 && py < y + 8 + item_height * count;
  }
  int item_at(int py) const { return (py - y - 8) / item_height; }
};

// An item without a topic of its own uses the first item's topic.
int item_help_topic(const Pulldown& p, int i) {
  return p.items[i].help_topic > 0 ? p.items[i].help_topic : p.items[0].help_topic;
}

void draw_item(const Pulldown& p, int i, bool highlighted) {
  DrawingScope scope;
  const bool disabled = is_disabled(p.items[i].action);
  int background = colour::light_grey;
  // A disabled item can be highlighted too, but on black instead of green.
  if (highlighted) background = disabled ? colour::black : colour::light_green;
  fill(p.x + 8, p.y + item_height * i + 8, p.x + 8 * p.longest + 24, p.y + item_height * i + 19, background);
  draw_label(p.x + 16, p.y + item_height * i + 10, p.items[i].label, p.items[i].hot_key, disabled);
}

void select_item(const Pulldown& p, int& selected, int i) {
  // Without this the item would be redrawn twice for nothing when it is pressed or typed while
  // already selected.
  if (i == selected) return;
  draw_item(p, selected, false);
  selected = i;
  draw_item(p, selected, true);
  if (item_help_topic(p, selected) > 0) set_help_context(item_help_topic(p, selected));
}

// Declared ahead because activate_item and pulldown_loop call each other, one level deeper for
// each nested pull-down.
PulldownExit pulldown_loop(int number, int x, int y, int level, MenuInput& handed);

// Activates item `i`: opens its pull-down, or makes its action the pending command.
// Returns true when this pull-down must close with `exit`.
bool activate_item(const Pulldown& p, int i, int level, MenuInput& pending_press, bool& have_press,
                   PulldownExit& exit) {
  const MenuItem& item = p.items[i];
  const int child = opened_pulldown(item);
  if (child >= 0) {
    MenuInput handed;
    // The inner box starts at this one's right edge, 10 pixels below the top of the item's row,
    // unless the screen edge pushes it back.
    const PulldownExit e = pulldown_loop(child, p.x + p.width, p.y + item_height * i + 18, level + 1, handed);
    if (e == PulldownExit::command) {
      exit = e;
      return true;
    }
    // A press outside the inner pull-down may have hit an item of this one, so it is given to this
    // loop as its next input.
    if (e == PulldownExit::press) {
      pending_press = handed;
      have_press = true;
    }
    return false;  // Esc closed the inner one; this one goes on
  }
  // Only noted here: returning true closes this pull-down, and the command exit then closes those
  // below it in turn.
  g().pending = item.action;
  g().pending_argument = item.argument;
  exit = PulldownExit::command;
  return true;
}

// Opens one pull-down and returns how it was closed; handed is filled in only for a press. A
// number without items, or no installed set, returns as if Esc had been pressed, before anything
// is drawn or counted.
PulldownExit pulldown_loop(int number, int x, int y, int level, MenuInput& handed) {
  MenuState& s = g();
  Pulldown p{};
  p.items = s.current ? pulldown_items(*s.current, number) : nullptr;
  p.count = s.current ? pulldown_item_count(*s.current, number) : 0;
  if (!p.items || p.count == 0) return PulldownExit::escape;
  p.longest = 0;
  for (int i = 0; i < p.count; ++i) p.longest = std::max(p.longest, static_cast<int>(std::strlen(p.items[i].label)));
  p.width = 8 * p.longest + 32;
  p.height = item_height * p.count + 16;
  // Kept on the screen: moved left or up to end one pixel before the edge.
  p.x = x + p.width > platform::max_x ? platform::max_x - p.width - 1 : x;
  p.y = y + p.height > platform::max_y ? platform::max_y - p.height - 1 : y;
  // Applied last, so a box larger than the screen keeps its top-left corner visible and runs off
  // the far side.
  p.x = std::max(p.x, 0);
  p.y = std::max(p.y, 0);

  Framebuffer& fb = platform::screen();
  const int saved_context = help_context();
  // Taken before the box is drawn, with the same inclusive corners, so the restore at the end
  // covers every pixel of it.
  const platform::SavedRect under = platform::save_rect(fb, p.x, p.y, p.x + p.width, p.y + p.height);
  {
    DrawingScope scope;
    fill(p.x, p.y, p.x + p.width, p.y + p.height, colour::light_grey);
    platform::set_colour(fb, colour::black);
    platform::rectangle(fb, p.x + 4, p.y + 4, p.x + p.width - 4, p.y + p.height - 4);
  }
  for (int i = 0; i < p.count; ++i) draw_item(p, i, i == 0);
  int selected = 0;
  if (item_help_topic(p, 0) > 0) set_help_context(item_help_topic(p, 0));
  ++s.depth;

  PulldownExit exit = PulldownExit::escape;
  MenuInput press;
  bool have_press = false;
  for (bool done = false; !done;) {
    MenuInput in;
    // A press left over from an inner pull-down is handled before new input is read.
    if (have_press) {
      in = press;
      have_press = false;
    } else {
      in = read_menu_input();
    }
    if (in.press) {
      // The press is not lost: the caller tests it against its own items or the bar.
      if (!p.in_item_area(in.x, in.y)) {
        handed = in;
        exit = PulldownExit::press;
        break;
      }
      const int i = p.item_at(in.y);
      select_item(p, selected, i);
      done = activate_item(p, i, level, press, have_press, exit);
      continue;
    }
    const platform::KeyEvent k = in.key;
    if (k.character == 0) {
      switch (k.scan) {
        // Adding count - 1 instead of subtracting 1 keeps the operand of % from going negative.
        // With 4 items, Up on item 0 gives 3 % 4 = 3, the last one.
        case platform::scan::up: select_item(p, selected, (selected + p.count - 1) % p.count); break;
        case platform::scan::down: select_item(p, selected, (selected + 1) % p.count); break;
        case platform::scan::left:
        case platform::scan::right:
          // Deeper levels ignore Left and Right. A pull-down started by run_pulldown is at level 1
          // too, but has no neighbours, so there these keys just close it.
          if (level == 1) {
            exit = k.scan == platform::scan::left ? PulldownExit::move_left : PulldownExit::move_right;
            done = true;
          }
          break;
        default: break;
      }
      continue;
    }
    if (k.character == 27) {
      exit = PulldownExit::escape;
      break;
    }
    if (k.character == 13) {
      done = activate_item(p, selected, level, press, have_press, exit);
      continue;
    }
    // The first item with the letter wins. The break leaves only this search; done decides whether
    // the pull-down closes.
    for (int i = 0; i < p.count; ++i) {
      if (letter_matches(p.items[i].label, p.items[i].hot_key, k.character)) {
        select_item(p, selected, i);
        done = activate_item(p, i, level, press, have_press, exit);
        break;
      }
    }
  }
  // Every way out after ++s.depth has to come through here, or the count stays too high and
  // run_pending_command never runs anything.
  --s.depth;
  platform::restore_rect(fb, under);
  set_help_context(saved_context);
  return exit;
}

// Runs the command chosen in the menus, once the outermost menu has closed.
void run_pending_command() {
  MenuState& s = g();
  // While an outer menu is still open the command stays noted for that menu's own call.
  if (s.depth > 0 || !s.pending) return;
  const MenuAction action = s.pending;
  const int argument = s.pending_argument;
  // Cleared before the call, because the command may itself run a menu that stores a new pending
  // command.
  s.pending = nullptr;
  action(argument);
}

}  // namespace

// Also stores each entry's x and width. A label of 4 letters makes its entry 48 pixels wide, so
// the first covers 0..47 and the second label starts at 56. Without a set only the empty bar is
// drawn.
void draw_menu_bar() {
  MenuState& s = g();
  DrawingScope scope;
  fill(0, 0, platform::max_x, bar_height - 1, colour::light_grey);
  if (!s.current) return;
  int x = 8;
  for (int i = 0; i < s.current->bar_count; ++i) {
    MenuBarEntry& e = s.current->bar[i];
    e.x = x - 8;
    e.width = 8 * static_cast<int>(std::strlen(e.label)) + 16;
    draw_label(x, 2, e.label, e.hot_key, is_disabled(e.action));
    x += e.width;
  }
}

// A valid entry is opened at once. Any other number, such as the -1 that F10 passes, only
// highlights the entry used last and waits for input. Returns after the chosen command has run.
void run_menu_bar(int entry) {
  MenuState& s = g();
  if (!s.current || s.current->bar_count == 0) return;
  MenuSet& set = *s.current;
  const int saved_context = help_context();
  int selected = entry >= 0 && entry < set.bar_count ? entry : std::min(s.current_entry, set.bar_count - 1);
  auto highlight = [&](int i) {
    highlight_bar_entry(set.bar[i], true);
    if (set.bar[i].help_topic > 0) set_help_context(set.bar[i].help_topic);
  };
  auto move_to = [&](int i) {
    highlight_bar_entry(set.bar[selected], false);
    // Back to the caller's context first, so an entry without a topic does not keep its
    // neighbour's.
    set_help_context(saved_context);
    // Wraps at both ends: with 5 entries, moving left from 0 gives (-1 + 5) % 5 = 4.
    selected = (i + set.bar_count) % set.bar_count;
    highlight(selected);
  };
  highlight(selected);
  ++s.depth;

  bool open_now = entry >= 0 && entry < set.bar_count;  // as if Enter had been pressed
  MenuInput press;
  bool have_press = false;
  for (bool done = false; !done;) {
    if (open_now) {
      open_now = false;
      const MenuBarEntry& e = set.bar[selected];
      const int pulldown = opened_pulldown(e);
      if (pulldown < 0) {
        // An entry without a pull-down is a command itself and ends the bar's loop at once.
        s.pending = e.action;
        s.pending_argument = e.argument;
        break;
      }
      MenuInput handed;
      const PulldownExit exit = pulldown_loop(pulldown, e.x, bar_height, 1, handed);
      switch (exit) {
        case PulldownExit::command:
        // Esc in a pull-down closes the bar as well, not just the pull-down.
        case PulldownExit::escape: done = true; break;
        case PulldownExit::move_left:
        case PulldownExit::move_right:
          // The neighbour's pull-down opens in turn; an entry without one is only highlighted.
          move_to(selected + (exit == PulldownExit::move_left ? -1 : 1));
          open_now = opened_pulldown(set.bar[selected]) >= 0;
          break;
        case PulldownExit::press:
          // Looked at again as a press on the bar: on an entry it opens that one, anywhere else it
          // ends the menu.
          press = handed;
          have_press = true;
          break;
      }
      continue;
    }
    MenuInput in;
    if (have_press) {
      in = press;
      have_press = false;
    } else {
      in = read_menu_input();
    }
    if (in.press) {
      const int i = in.y < bar_height ? bar_entry_at(set, in.x) : -1;
      if (i < 0) break;  // a press anywhere else counts as Esc
      move_to(i);
      open_now = true;
      continue;
    }
    const platform::KeyEvent k = in.key;
    if (k.character == 0) {
      if (k.scan == platform::scan::left) move_to(selected - 1);
      if (k.scan == platform::scan::right) move_to(selected + 1);
      continue;
    }
    if (k.character == 27) break;
    if (k.character == 13) {
      open_now = true;
      continue;
    }
    for (int i = 0; i < set.bar_count; ++i) {
      if (letter_matches(set.bar[i].label, set.bar[i].hot_key, k.character)) {
        move_to(i);
        open_now = true;
        break;
      }
    }
  }
  // The order matters: depth must drop before run_pending_command, which otherwise does nothing,
  // and the bar and help context are put back first because the command may install another set.
  --s.depth;
  highlight_bar_entry(set.bar[selected], false);
  s.current_entry = selected;
  set_help_context(saved_context);
  run_pending_command();
}

void set_pulldown_position(int x, int y) {
  g().next_x = x;
  g().next_y = y;
}

// Opens a pull-down without the bar, at the place last given to set_pulldown_position or just
// below the bar at the left edge. A press outside closes it and is dropped.
void run_pulldown(int pulldown) {
  MenuState& s = g();
  MenuInput handed;
  pulldown_loop(pulldown, s.next_x, s.next_y, 1, handed);
  run_pending_command();
}

// False means the click hit no entry and is still the caller's to handle; true comes only after
// the whole menu session has ended.
bool menu_bar_click(int x, int y) {
  MenuState& s = g();
  if (!s.current || y > bar_height - 1 || y < 0) return false;
  const int i = bar_entry_at(*s.current, x);
  if (i < 0) return false;
  run_menu_bar(i);
  return true;
}

// Scan codes number the keys along each keyboard row, so the distance from the row's first key
// indexes a string of its letters: 33 - 30 = 3 gives 'f'. Other codes give 0.
char accelerator_letter(std::uint8_t scan) {
  if (scan >= platform::scan::alt_1 && scan <= platform::scan::alt_0) return "1234567890"[scan - platform::scan::alt_1];
  if (scan >= 16 && scan <= 25) return "qwertyuiop"[scan - 16];
  if (scan >= 30 && scan <= 38) return "asdfghjkl"[scan - 30];
  if (scan >= 44 && scan <= 50) return "zxcvbnm"[scan - 44];
  return 0;
}

bool menu_accelerator(std::uint8_t scan) {
  MenuState& s = g();
  if (!s.current) return false;
  if (scan == platform::scan::f10) {
    run_menu_bar(-1);
    return true;
  }
  const char c = accelerator_letter(scan);
  if (!c) return false;
  for (int i = 0; i < s.current->bar_count; ++i) {
    const MenuBarEntry& e = s.current->bar[i];
    // Disabled entries are passed over, so a later enabled entry with the same letter can still be
    // found.
    if (!is_disabled(e.action) && letter_matches(e.label, e.hot_key, static_cast<unsigned char>(c))) {
      run_menu_bar(i);
      return true;
    }
  }
  return false;
}

// Keeps only a pointer, and draw_menu_bar writes positions into the set, so the set must stay
// alive until it is replaced or restored. The first call stacks a null set, and restoring that
// leaves an empty bar.
void install_menu_set(MenuSet& set) {
  MenuState& s = g();
  s.saved.push_back({s.current, s.current_entry});
  s.current = &set;
  s.current_entry = 0;
  draw_menu_bar();
}

// Undoes the latest install_menu_set, including the entry selected at that time; calls beyond the
// installed sets do nothing.
void restore_menu_set() {
  MenuState& s = g();
  if (s.saved.empty()) return;
  s.current = s.saved.back().set;
  s.current_entry = s.saved.back().entry;
  s.saved.pop_back();
  draw_menu_bar();
}

MenuSet* current_menu_set() { return g().current; }
int current_bar_entry() { return g().current_entry; }

// Also drops the stacked sets, the pending command and the pull-down position. Nothing is drawn,
// so the new set has no entry positions until draw_menu_bar is called.
void reset_menus(MenuSet* set) {
  MenuState& s = g();
  s = MenuState{};
  s.current = set;
}

}  // namespace ui
