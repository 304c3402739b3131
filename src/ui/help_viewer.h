// The help viewer: a window of 410 x 310 pixels titled "Korvalin-PC Help" that
// shows one topic of the help file at a time, with the buttons "Back" and
// "Contents", the text area with its links and highlighted words, a scroll bar
// and the hint line that names the topic a link leads to; and the About box.
//
// Keys in the text area: Up and Down scroll a line, PgUp and PgDn a page, Home
// and End (also with Ctrl) go to the first and last line; Right and Left select
// the next and previous link (the hint line names its topic) and Enter follows
// it; Backspace goes back. Alt+B and Alt+C press "Back" and "Contents". Esc (or
// the close button) closes the window and the screen under it comes back. The
// mouse follows a link by a click; moving over a link names its topic in the
// hint line; dragging the title bar moves the window, and the next help window
// opens where the last one was closed.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialog.h"
#include "ui/help_file.h"

namespace ui {

constexpr int help_window_width = 410;
constexpr int help_window_height = 310;
constexpr int help_code_text = 32001;
constexpr int help_code_back = 32002;
constexpr int help_code_close = 32003;
constexpr int help_code_contents = 32004;
constexpr int help_code_hint = 32005;
constexpr int help_history_limit = 25;
constexpr int about_help_topic = 213;
constexpr int help_line_pixels = 10;  // height of one line of the text area
constexpr const char* help_window_title = "Korvalin-PC Help";
constexpr const char* help_hint_text = "Hint: To follow links, click on highlighted words";
constexpr const char* help_file_name = "velmdos.hhf";

// The lines of the About box.
struct AboutText {
  std::string product;  // "Korvalin-PC"
  std::string version;  // "Version 1.0"
  std::string build;    // build code
  std::vector<std::string> notice;  // owner and years, address, telephone and fax, e-mail, web
};

struct HelpViewerSettings {
  std::string file_path;  // the help file
  AboutText about;
};

// Makes ui::help() open this viewer with these settings.
void install_help_viewer(HelpViewerSettings settings);
// Opens help on `topic`: 0 the About box, -1 the contents (topic 1), a number
// outside the file's topics topic 1. Nothing happens while a help window is open.
void open_help(int topic);
bool help_window_is_open();
// Forgets the window's position and closes the file (for tests).
void reset_help_viewer();
void show_about_box(const AboutText& about);

class HelpWindow;

// The text area: the laid-out lines of the current topic, drawn from `top`.
class HelpTextArea : public Control {
 public:
  HelpTextArea(Box rect, HelpWindow& window);

  void set_layout(HelpLayout layout, int top);
  const HelpLayout& layout() const { return layout_; }
  int top() const { return top_; }
  // Characters per line and lines the area shows.
  int columns() const;
  int visible_lines() const;
  // The link under a screen point (index into the layout's links), or -1.
  int link_at(int x, int y) const;
  // Screen point in the middle of link `index` (for tests and the keyboard).
  std::pair<int, int> link_point(int index) const;
  int selected_link() const { return selected_; }
  void set_hovered_link(int index);
  int hovered_link() const { return hovered_; }

  void draw() override;
  bool handle_event(const UiEvent& event) override;
  bool can_take_focus() const override { return true; }
  bool accepts_keys() const override { return true; }
  bool takes_enter() const override { return selected_ >= 0; }
  int scroll_total() const override { return static_cast<int>(layout_.lines.size()); }
  int scroll_page() const override { return visible_lines(); }
  int scroll_top() const override { return top_; }
  void scroll_to(int top) override;

 private:
  Box text_box() const;
  void select(int index);

  HelpWindow& window_;
  HelpLayout layout_;
  int top_ = 0;
  int selected_ = -1;  // link chosen by the keys
  int hovered_ = -1;   // link under the pointer
  int pressed_ = -1;   // link the last press went to
};

class HelpWindow : public Dialog {
 public:
  // The window with its top-left corner at (x, y), showing topics of `file`
  // (which may hold none when it could not be loaded).
  HelpWindow(HelpFile& file, int x, int y);

  // Shows topic k with line `first_line` at the top; with `record` the topic
  // shown so far goes onto the history. A number outside 1..N gives "Help topic
  // doesn't exist." and keeps the current topic (or shows topic 1 when there is
  // none). Warnings of the layout are shown once the window is on the screen.
  void show_topic(int k, int first_line, bool record);
  void back();
  void contents();
  void follow_link(int target);

  int current_topic() const { return current_; }
  int history_size() const { return static_cast<int>(history_.size()); }
  HelpTextArea& text_area() { return *area_; }
  const std::string& hint() const;
  void set_hint(const std::string& text);
  // Names the topic a link leads to in the hint line.
  void show_link_title(int target);

 protected:
  bool command(Control& control, Notice what) override;
  bool handle_other_key(const platform::KeyEvent& key) override;
  bool press_outside_controls(int x, int y) override;
  void idle() override;
  void opened() override;

 private:
  void show_warning();

  HelpFile& file_;
  HelpTextArea* area_ = nullptr;
  Control* hint_ = nullptr;
  int current_ = 0;  // 0: no topic shown yet
  std::deque<std::pair<int, int>> history_;  // (topic, first visible line), newest last
  std::string pending_warning_;
};

// The help window that is open (null when none), for tests.
HelpWindow* current_help_window();

}  // namespace ui
