/*
 * Shows help topics in a window with scrolling, links and a way back. install_help_viewer
 * registers open_help as the viewer, so a call of help(topic) ends up there; it loads the file,
 * runs a HelpWindow on the stack and then saves the window's position. Each change of page goes
 * through show_topic, which reads the text, lays it out and passes the layout to the HelpTextArea.
 * The area calls back into the window to follow a link or show its title. One static ViewerState
 * keeps settings, file and position, and the window refers to that file, so the file has to stay
 * in place until the window is gone.
 */
#include "ui/help_viewer.h"

#include <algorithm>
#include <cstdio>

#include "platform/colours.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "platform/system_memory.h"
#include "platform/report_message.h"
#include "ui/builders.h"
#include "ui/help.h"

namespace ui {

namespace colour = platform::colour;
namespace scan = platform::scan;

namespace {

constexpr int text_colour = colour::black;
constexpr int link_colour = colour::blue;
constexpr int highlight_colour = colour::red;
constexpr int hover_fill = colour::light_cyan;
constexpr int area_fill = colour::white;
constexpr int text_margin = 4;   // pixels between the area's edge and its text
constexpr int scroll_bar_pixels = 12;

// window points to a local variable of open_help, so it is set only while that function runs the
// window.
struct ViewerState {
  HelpViewerSettings settings;
  HelpFile file;
  bool open = false;
  HelpWindow* window = nullptr;
  // Where the window opens: where the last one was closed, centred at first.
  int x = (platform::screen_width - help_window_width) / 2;
  int y = (platform::screen_height - help_window_height) / 2;
};

ViewerState& state() {
  static ViewerState s;
  return s;
}

// The one-line field at the foot of the window that shows the hint and the
// titles of the topics that links lead to.
class HintLine : public Control {
 public:
  HintLine(Box rect, int code) : Control(kind_static_text, help_hint_text, rect, code) {}
  void draw() override {
    DrawScope scope;
    const Box b = screen_rect();
    fill_box(b, area_fill);
    bevel(b, false);
    draw_text(b.x1 + 4, b.y1 + (b.height() - char_height) / 2, text_, text_colour, b.inset(2));
  }
  bool can_take_focus() const override { return false; }
};

}  // namespace

// --- text area ---

HelpTextArea::HelpTextArea(Box rect, HelpWindow& window)
    : Control(kind_edit_field, "", rect, help_code_text), window_(window) {
  flags_ = flag::read_only | flag::active | flag::wants_keys;
}

// Drawing, hit testing and the column count all start from this box, which keeps a click on the
// character that was drawn there.
Box HelpTextArea::text_box() const { return screen_rect().inset(text_margin); }

int HelpTextArea::columns() const { return std::max(1, text_box().width() / char_width); }

// A bottom row that lacks up to two pixels of the full line pitch still counts as visible.
int HelpTextArea::visible_lines() const { return std::max(1, (text_box().height() + 2) / help_line_pixels); }

void HelpTextArea::set_layout(HelpLayout layout, int top) {
  layout_ = std::move(layout);
  selected_ = -1;
  hovered_ = -1;
  pressed_ = -1;
  top_ = 0;
  scroll_to(top);
  redraw();
}

void HelpTextArea::scroll_to(int top) {
  // With a total of 50 and 20 visible lines the top is held to 0..30; a text shorter than the area
  // always stays at 0.
  const int last = std::max(0, scroll_total() - visible_lines());
  const int t = std::clamp(top, 0, last);
  if (t == top_) return;
  top_ = t;
  redraw();
}

// Gives the index of the link under a screen point, or -1. A link at column 5 with length 3 covers
// columns 5, 6 and 7.
int HelpTextArea::link_at(int x, int y) const {
  const Box t = text_box();
  if (!t.contains(x, y)) return -1;
  const int row = (y - t.y1) / help_line_pixels;
  if (row >= visible_lines()) return -1;  // the strip below the last drawn line
  const int line = top_ + row;
  const int column = (x - t.x1) / char_width;
  for (std::size_t i = 0; i < layout_.links.size(); ++i) {
    const HelpLink& l = layout_.links[i];
    if (l.line == line && column >= l.column && column < l.column + l.length) return static_cast<int>(i);
  }
  return -1;
}

// The middle of the link's text: column 4 and length 3 give (8 + 3) / 2 = 5.5 characters, and
// multiplying before halving keeps the half. The index must be valid, and for a link scrolled out
// of view the point lies outside the area.
std::pair<int, int> HelpTextArea::link_point(int index) const {
  const Box t = text_box();
  const HelpLink& l = layout_.links[static_cast<std::size_t>(index)];
  return {t.x1 + (l.column * 2 + l.length) * char_width / 2, t.y1 + (l.line - top_) * help_line_pixels + 4};
}

void HelpTextArea::set_hovered_link(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  redraw();
}

void HelpTextArea::select(int index) {
  selected_ = index;
  if (index >= 0) {
    const int line = layout_.links[static_cast<std::size_t>(index)].line;
    if (line < top_) scroll_to(line);
    if (line >= top_ + visible_lines()) scroll_to(line - visible_lines() + 1);
    window_.show_link_title(layout_.links[static_cast<std::size_t>(index)].target);
  }
  redraw();
}

// Each line is drawn whole in the text colour first; highlights and links are then drawn over it
// at their own columns.
void HelpTextArea::draw() {
  DrawScope scope;
  const Box b = screen_rect();
  fill_box(b, area_fill);
  bevel(b, false);
  const Box t = text_box();
  const int rows = visible_lines();
  for (int r = 0; r < rows; ++r) {
    const int line = top_ + r;
    if (line >= static_cast<int>(layout_.lines.size())) break;
    const int y = t.y1 + r * help_line_pixels;
    draw_text(t.x1, y, layout_.lines[static_cast<std::size_t>(line)], text_colour, t);
    for (const HelpSpan& s : layout_.highlights) {
      if (s.line != line) continue;
      const std::string& text = layout_.lines[static_cast<std::size_t>(line)];
      // substr throws when the start lies beyond the text. The layout rules that out, since it
      // appends each piece to the very line it records.
      draw_text(t.x1 + s.column * char_width, y, std::string_view(text).substr(static_cast<std::size_t>(s.column),
                                                                                 static_cast<std::size_t>(s.length)),
                highlight_colour, t);
    }
    for (std::size_t i = 0; i < layout_.links.size(); ++i) {
      const HelpLink& l = layout_.links[i];
      if (l.line != line) continue;
      const std::string& text = layout_.lines[static_cast<std::size_t>(line)];
      const std::string_view piece =
          std::string_view(text).substr(static_cast<std::size_t>(l.column), static_cast<std::size_t>(l.length));
      const int x = t.x1 + l.column * char_width;
      const Box cell{x - 1, y - 1, x + l.length * char_width, y + char_height};
      int ink = link_colour;
      // The selection shows only while the area has the focus, and it takes precedence over the
      // hover fill.
      const bool chosen = static_cast<int>(i) == selected_ && focused();
      if (chosen) {
        // The cell starts one pixel left of the text, so it is cut to the text box to keep the
        // fill off the margin.
        fill_box(Box{std::max(cell.x1, t.x1), cell.y1, std::min(cell.x2, t.x2), cell.y2}, link_colour);
        ink = colour::white;
      } else if (static_cast<int>(i) == hovered_) {
        fill_box(Box{std::max(cell.x1, t.x1), cell.y1, std::min(cell.x2, t.x2), cell.y2}, hover_fill);
      }
      draw_text(x, y, piece, ink, t);
      // The underline lies just below the characters; on the bottom row it may reach one pixel
      // past t.y2 and is left out beyond that.
      if (y + char_height < t.y2 + 2)
        hline(std::max(x, t.x1), std::min(x + l.length * char_width - 1, t.x2), y + char_height, ink);
    }
  }
}

bool HelpTextArea::handle_event(const UiEvent& e) {
  switch (e.type) {
    case UiEvent::Type::key: {
      // Paging keeps one line in common: 20 visible lines move by 19.
      const int page = std::max(1, visible_lines() - 1);
      switch (e.key.scan) {
        case scan::up: scroll_to(top_ - 1); return true;
        case scan::down: scroll_to(top_ + 1); return true;
        case scan::page_up: scroll_to(top_ - page); return true;
        case scan::page_down: scroll_to(top_ + page); return true;
        case scan::home:
        case scan::ctrl_home:
        case scan::ctrl_page_up: scroll_to(0); return true;
        case scan::end:
        case scan::ctrl_end:
        case scan::ctrl_page_down: scroll_to(scroll_total()); return true;
        // Steps to the next link and stays on the last one. Without a selection the search starts
        // at the top line; when all links lie above it, the last link is taken and select scrolls
        // back to it.
        case scan::right: {
          if (layout_.links.empty()) return true;
          int next = selected_ + 1;
          // From no selection, the first link on a visible line.
          if (selected_ < 0) {
            next = 0;
            while (next < static_cast<int>(layout_.links.size()) &&
                   layout_.links[static_cast<std::size_t>(next)].line < top_)
              ++next;
          }
          if (next >= static_cast<int>(layout_.links.size())) next = static_cast<int>(layout_.links.size()) - 1;
          select(next);
          return true;
        }
        // The mirror image of the right key: without a selection it takes the last link that is
        // not below the visible lines, and it stops at link 0.
        case scan::left: {
          if (layout_.links.empty()) return true;
          int prev = selected_ - 1;
          if (selected_ < 0) {
            prev = static_cast<int>(layout_.links.size()) - 1;
            while (prev > 0 && layout_.links[static_cast<std::size_t>(prev)].line >= top_ + visible_lines()) --prev;
          }
          select(std::max(prev, 0));
          return true;
        }
        // The target goes by value, which matters because following it replaces layout_ and the
        // link in it. Without a selection the key is reported as not handled.
        case scan::enter:
          if (selected_ >= 0) {
            window_.follow_link(layout_.links[static_cast<std::size_t>(selected_)].target);
            return true;
          }
          return false;
        default: return false;
      }
    }
    // A link is followed only when press and release hit the same one, so dragging off it before
    // letting go cancels the click.
    case UiEvent::Type::press: pressed_ = link_at(e.x, e.y); return true;
    case UiEvent::Type::drag: set_hovered_link(link_at(e.x, e.y)); return true;
    case UiEvent::Type::release: {
      const int link = link_at(e.x, e.y);
      const int pressed = pressed_;
      pressed_ = -1;
      if (link >= 0 && link == pressed) window_.follow_link(layout_.links[static_cast<std::size_t>(link)].target);
      return true;
    }
  }
  return false;
}

// --- window ---

HelpWindow::HelpWindow(HelpFile& file, int x, int y)
    : Dialog(1, x, y, x + help_window_width - 1, y + help_window_height - 1, help_window_title), file_(file) {
  const int w = help_window_width, h = help_window_height;
  // The text area first, so that it has the focus and its keys work at once.
  area_ = add(std::make_unique<HelpTextArea>(Box{5, 45, w - 6 - scroll_bar_pixels, h - 26}, *this));
  // The bar is handed area_, so the text area has to be created before it.
  insert(create_scroll_bar(w - 5 - scroll_bar_pixels, 45, w - 6, h - 26, help_code_text, area_));
  insert(create_button(kind_push_button, "Back", 10, 25, 85, 40, help_code_back));
  insert(create_button(kind_push_button, "Contents", 90, 25, 165, 40, help_code_contents));
  hint_ = add(std::make_unique<HintLine>(Box{5, h - 20, w - 6, h - 6}, help_code_hint));
  insert(create_button(kind_close_button, "", w - 19, 4, w - 6, 16, help_code_close));
}

const std::string& HelpWindow::hint() const { return hint_->text(); }

void HelpWindow::set_hint(const std::string& text) {
  if (hint_->text() == text) return;
  hint_->set_text(text);
  hint_->redraw();
}

// All page changes end here. `record` says whether the page being left goes into the history; back
// passes false, since otherwise going back would add the page just left and a second Back would
// return to it.
void HelpWindow::show_topic(int k, int first_line, bool record) {
  if (!file_.is_open()) return;
  const int n = file_.topic_count();
  if (k < 1 || k > n) {
    platform::report_message(platform::message_warning, "Help topic doesn't exist.");
    // A bad number leaves a page that is already showing untouched. Before the first page there is
    // nothing to keep, so topic 1 is shown instead; an open file has at least one topic.
    if (current_ >= 1 && current_ <= n) return;
    k = 1;
    first_line = 0;
  }
  // Must run before current_ and the layout change, as it stores the old topic with its top line.
  // At the limit the oldest entry is dropped.
  if (record && current_ >= 1) {
    history_.emplace_back(current_, area_->top());
    if (static_cast<int>(history_.size()) > help_history_limit) history_.pop_front();
  }
  std::string text;
  // A failed read still goes on with an empty text, so the page becomes current and Back works
  // from it.
  if (!file_.read_text(k, text)) {
    platform::report_message(platform::message_error, "Error loading help file!");
    text.clear();
  }
  const HelpTopicEntry& e = file_.entry(k);
  HelpLayout layout = lay_out_help_topic(text, area_->columns(), e.max_links, e.max_highlights);
  pending_warning_ = layout.warning;
  current_ = k;
  area_->set_layout(std::move(layout), first_line);
  // The hint stays until the pointer first leaves a link; a link's title does not outlive its page.
  if (hint() != help_hint_text) set_hint("");
  // The first topic is set before the window runs, so its warning waits for opened(); later ones
  // are shown at once.
  if (is_open()) show_warning();
}

void HelpWindow::show_warning() {
  if (pending_warning_.empty()) return;
  // A moved-from string has no guaranteed content, hence the explicit clear, which keeps the
  // warning from appearing twice.
  const std::string text = std::move(pending_warning_);
  pending_warning_.clear();
  platform::report_message(platform::message_warning, text);
}

void HelpWindow::back() {
  if (history_.empty()) return;
  // The binding holds a copy, so the values outlive pop_back.
  const auto [topic, line] = history_.back();
  history_.pop_back();
  show_topic(topic, line, false);
}

void HelpWindow::contents() { show_topic(1, 0, true); }

void HelpWindow::follow_link(int target) { show_topic(target, 0, true); }

bool HelpWindow::command(Control& control, Notice what) {
  if (what != Notice::activated) return Dialog::command(control, what);
  if (control.code() == help_code_back) {
    back();
    return true;
  }
  if (control.code() == help_code_contents) {
    contents();
    return true;
  }
  return Dialog::command(control, what);
}

bool HelpWindow::handle_other_key(const platform::KeyEvent& key) {
  if (key.scan == scan::backspace) {
    back();
    return true;
  }
  if (key.character == 0 && key.scan == scan::b) {  // Alt+B
    back();
    return true;
  }
  if (key.character == 0 && key.scan == scan::c) {  // Alt+C
    contents();
    return true;
  }
  return false;
}

bool HelpWindow::press_outside_controls(int x, int y) {
  if (!title_bar().contains(x, y)) return false;
  // Dragging the title bar moves the window.
  const int dx = x - rect().x1, dy = y - rect().y1;
  for (;;) {
    const platform::MouseState m = platform::mouse_state();
    if ((m.buttons & platform::mouse::left) == 0) break;
    move_to(m.x - dx, m.y - dy);
    // A key press ends the drag where the window stands, after waiting for the buttons to be let
    // go.
    if (platform::key_available()) {
      platform::wait_buttons_released();
      break;
    }
    platform::wait_for_input();
  }
  int rx = x, ry = y;
  // The button may come up away from the last polled position, so the window is moved once more to
  // the point of release.
  if (platform::take_releases(platform::mouse::left, &rx, &ry) > 0) move_to(rx - dx, ry - dy);
  return true;
}

// Acts only when the link under the pointer changes. As a new page resets the hovered link to -1,
// a link that appears under a resting pointer is picked up here too.
void HelpWindow::idle() {
  const platform::MouseState m = platform::mouse_state();
  const int link = area_->link_at(m.x, m.y);
  if (link == area_->hovered_link()) return;
  area_->set_hovered_link(link);
  if (link < 0) {
    set_hint("");
    return;
  }
  show_link_title(area_->layout().links[static_cast<std::size_t>(link)].target);
}

// Serves both pointer and keyboard selection. A target outside the file, such as the 0 of a
// cut-off link, gives an empty hint.
void HelpWindow::show_link_title(int target) {
  set_hint(target >= 1 && target <= file_.topic_count() ? file_.entry(target).title : "");
}

void HelpWindow::opened() { show_warning(); }

HelpWindow* current_help_window() { return state().window; }

// --- entry points ---

void install_help_viewer(HelpViewerSettings settings) {
  // Only stores the settings; the file is read afresh at each open_help.
  state().settings = std::move(settings);
  set_help_viewer(open_help);
}

bool help_window_is_open() { return state().open; }

// Settings and the installed viewer are kept.
void reset_help_viewer() {
  ViewerState& s = state();
  s.file.close();
  s.open = false;
  s.window = nullptr;
  s.x = (platform::screen_width - help_window_width) / 2;
  s.y = (platform::screen_height - help_window_height) / 2;
}

void open_help(int topic) {
  ViewerState& s = state();
  // One help window at a time: a request made while it is open, even for the About box, is dropped
  // here.
  if (s.open) return;
  if (topic == help_about) {
    show_about_box(s.settings.about);
    return;
  }
  if (open_window_count() >= max_open_windows) {
    platform::report_message(platform::message_error, "Error starting help system!");
    return;
  }
  // Set before the file is read, so that help asked for during the messages below cannot open a
  // second window.
  s.open = true;
  // After a failure the window still opens, but empty, because show_topic returns at once without
  // an open file.
  if (s.file.open(s.settings.file_path) != HelpFileStatus::ok)
    platform::report_message(platform::message_error, "Error loading help file!");
  {
    // The inner block destroys the window before the file it refers to is closed.
    HelpWindow window(s.file, s.x, s.y);
    s.window = &window;
    if (topic == help_contents || topic < 1 || topic > s.file.topic_count()) topic = 1;
    window.show_topic(topic, 0, false);
    window.run();
    s.x = window.rect().x1;
    s.y = window.rect().y1;
    s.window = nullptr;
  }
  s.file.close();
  s.open = false;
}

void show_about_box(const AboutText& about) {
  constexpr int w = 400, h = 200;
  const int x = (platform::screen_width - w) / 2, y = (platform::screen_height - h) / 2;
  Dialog d(about_help_topic, x, y, x + w - 1, y + h - 1, "ABOUT KORVALIN-PC");
  std::vector<std::string> lines;
  char first[160];
  std::snprintf(first, sizeof first, "%s %s (%s)", about.product.c_str(), about.version.c_str(), about.build.c_str());
  lines.emplace_back(first);
  for (const std::string& l : about.notice) lines.push_back(l);
  char memory[64];
  std::snprintf(memory, sizeof memory, "Free memory: %.2g MB",
                static_cast<double>(platform::free_memory_bytes()) / (1024.0 * 1024.0));
  int line_y = 28;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int tw = text_pixels(lines[i]);
    // Centres each line but keeps 8 pixels free on both sides: 100 pixels of text start at 150,
    // while 390 pixels start at 8 and are cut at 392.
    const int lx = std::max(8, (w - tw) / 2);
    d.insert(create_button(kind_static_text, lines[i], lx, line_y, std::min(w - 8, lx + tw), line_y + 13, 1000));
    // The product line gets a wider gap, so the lines stand at 28, 48, 64, 80 and so on.
    line_y += i == 0 ? 20 : 16;
  }
  const int tw = text_pixels(memory);
  d.insert(create_button(kind_static_text, memory, (w - tw) / 2, h - 62, (w + tw) / 2, h - 49, 1000));
  d.insert(create_button(kind_ok_button, "", w / 2 - 40, h - 35, w / 2 + 40, h - 18, 1000));
  d.run();
}

}  // namespace ui
