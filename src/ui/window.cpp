/*
 * Keeps open windows on a shared stack, each holding the pixels it covers and the help topic it
 * replaced. open saves before it draws, and close puts pixels and topic back, so overlapping
 * windows have to be closed topmost first for the screen to come out right. Stack entries are
 * plain pointers and do not own the windows.
 */
#include "ui/window.h"

#include <algorithm>
#include <vector>

#include "platform/input.h"
#include "ui/help.h"

namespace ui {

namespace {

std::vector<Window*>& stack() {
  static std::vector<Window*> windows;
  return windows;
}

// One direction of the size rule: a span wider than the screen, or narrower
// than 30 pixels, becomes the middle half of the screen.
void fit_span(int& lo, int& hi, int screen_span) {
  const int span = hi - lo + 1;
  // On a 640-pixel span, a window 800 wide becomes 160 to 479.
  if (span > screen_span || span < 30) {
    lo = screen_span / 4;
    hi = lo + screen_span / 2 - 1;
  }
}

}  // namespace

Window::Window(int help_topic, int x1, int y1, int x2, int y2, std::string title, int fill, int ink,
               int title_colours)
    : rect_(sorted_box(x1, y1, x2, y2)),
      title_(std::move(title)),
      fill_(fill & 15),
      ink_(ink & 15),
      title_colours_(title_colours),
      help_topic_(help_topic) {
  fit_span(rect_.x1, rect_.x2, platform::screen_width);
  fit_span(rect_.y1, rect_.y2, platform::screen_height);
}

// Closing here also takes the pointer off the stack, which would otherwise outlive the window.
Window::~Window() { close(); }

bool Window::open() {
  if (open_ || open_window_count() >= max_open_windows) return false;
  saved_ = platform::save_rect(platform::screen(), rect_.x1, rect_.y1, rect_.x2, rect_.y2);
  stack().push_back(this);
  open_ = true;
  previous_help_topic_ = help_context();
  set_help_context(help_topic_);
  draw();
  return true;
}

void Window::close() {
  if (!open_) return;
  platform::restore_rect(platform::screen(), saved_);
  saved_ = {};
  auto& s = stack();
  // Searches the stack instead of popping its end, so a window that is not topmost also removes
  // itself and not another.
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  open_ = false;
  set_help_context(previous_help_topic_);
}

void Window::move_to(int x, int y) {
  // The inner max keeps the upper limit at 0 or more, since std::clamp needs its limits in order.
  x = std::clamp(x, 0, std::max(0, platform::screen_width - width()));
  y = std::clamp(y, 0, std::max(0, platform::screen_height - height()));
  if (x == rect_.x1 && y == rect_.y1) return;
  // The old place is restored before the new one is saved; where the two overlap, the window's own
  // picture would otherwise be saved as background.
  if (open_) platform::restore_rect(platform::screen(), saved_);
  rect_ = rect_.moved(x - rect_.x1, y - rect_.y1);
  if (open_) {
    saved_ = platform::save_rect(platform::screen(), rect_.x1, rect_.y1, rect_.x2, rect_.y2);
    draw();
  }
}

Box Window::title_bar() const { return {rect_.x1 + 2, rect_.y1 + 2, rect_.x2 - 2, rect_.y1 + 1 + title_bar_height}; }

void Window::draw() {
  // Outer edge in the ink colour, a raised bevel inside it, the fill, and the
  // title bar across the top.
  fill_box(rect_, fill_);
  frame_box(rect_, ink_);
  bevel(rect_.inset(1), true);
  int bar = title_colours_ & 15, text = platform::colour::white;
  // 31 splits into bar colour 1 and title colour 15, while 12 is a plain bar colour with a white
  // title.
  if (title_colours_ > 15) {
    bar = (title_colours_ >> 4) & 15;
    text = title_colours_ & 15;
  }
  const Box title_bar = this->title_bar();
  fill_box(title_bar, bar);
  if (!title_.empty()) {
    const int w = text_pixels(title_);
    // A title too long to centre starts 4 pixels inside the bar instead of left of it.
    const int x = std::max(title_bar.x1 + 4, title_bar.x1 + (title_bar.width() - w) / 2);
    draw_text(x, title_bar.y1 + (title_bar.height() - char_height) / 2, title_, text, title_bar);
  }
}

int open_window_count() { return static_cast<int>(stack().size()); }

Window* top_window() { return stack().empty() ? nullptr : stack().back(); }

}  // namespace ui
