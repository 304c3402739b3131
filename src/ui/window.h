// Window: the base of dialogs and message boxes. A window has a rectangle on
// the screen, a title, three colour numbers and a help topic. Opening it saves
// the screen under it, makes its help topic current and draws it; closing puts
// both back. Open windows form a stack of at most 50.
#pragma once

#include <string>

#include "platform/graphics.h"
#include "ui/draw.h"

namespace ui {

constexpr int max_open_windows = 50;
constexpr int title_bar_height = 16;  // pixels, below the 2-pixel outer edge

class Window {
 public:
  // Colours: `fill` is the window's own colour (callers pass 7, light grey);
  // `ink` the colour of the frame and the text; `title_colours` the title bar,
  // either a colour number 0..15 (bar in that colour, title in white) or a text
  // attribute 16..255 (bar colour in the high four bits, title colour in the low).
  // Ordinary dialogs pass 7, 0, 31 (white on blue), message boxes 7, 0, 12.
  //
  // The corners are sorted. A width or height larger than the screen's, or
  // below 30 pixels, is replaced by the middle half of the screen in that direction.
  Window(int help_topic, int x1, int y1, int x2, int y2, std::string title, int fill = 7, int ink = 0,
         int title_colours = 31);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Saves the screen under the window, puts it on the window stack, makes its
  // help topic current and draws it. False (and nothing done) when the stack
  // already holds 50 windows or the window is open.
  bool open();
  // Puts back the screen under the window and the help topic that was current
  // before it opened, and takes it off the stack. Nothing happens when it is not open.
  void close();
  bool is_open() const { return open_; }

  // Draws the frame, the fill and the title bar.
  virtual void draw();

  // Moves the window's top-left corner to (x, y), kept on the screen. An open
  // window puts back the screen under its old place and saves and draws at the
  // new one (it should be the topmost window).
  void move_to(int x, int y);
  // The title bar across the top, in screen pixels.
  Box title_bar() const;

  const Box& rect() const { return rect_; }
  int width() const { return rect_.width(); }
  int height() const { return rect_.height(); }
  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }
  int help_topic() const { return help_topic_; }
  int previous_help_topic() const { return previous_help_topic_; }
  int fill_colour() const { return fill_; }
  int ink_colour() const { return ink_; }
  int title_colours() const { return title_colours_; }

  // Top-left corner of the client area, to which the rectangles of the
  // window's controls are relative (the window's own top-left corner: the
  // title bar lies inside the client area's first 19 rows).
  int origin_x() const { return rect_.x1; }
  int origin_y() const { return rect_.y1; }

 private:
  Box rect_;
  std::string title_;
  int fill_, ink_, title_colours_;
  int help_topic_;
  int previous_help_topic_ = 0;
  bool open_ = false;
  platform::SavedRect saved_;
};

// Number of open windows and the topmost one (null when none is open).
int open_window_count();
Window* top_window();

}  // namespace ui
