// Drawing helpers of the toolkit: rectangles in absolute screen pixels, filled
// boxes, bevels, clipped text and small symbols (check mark, radio dot, arrows).
// Every helper draws on the program's screen with the whole screen as viewport
// and leaves the drawing state as it found it.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/framebuffer.h"

namespace ui {

// A rectangle by two inclusive corners, (x1, y1) top-left.
struct Box {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  int width() const { return x2 - x1 + 1; }
  int height() const { return y2 - y1 + 1; }
  bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  bool empty() const { return x2 < x1 || y2 < y1; }
  Box moved(int dx, int dy) const { return {x1 + dx, y1 + dy, x2 + dx, y2 + dy}; }
  Box inset(int d) const { return {x1 + d, y1 + d, x2 - d, y2 - d}; }
  bool operator==(const Box&) const = default;
};

// The box with corners sorted so that the first is top-left.
inline Box sorted_box(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Character cell of the bitmap font.
constexpr int char_width = 8;   // pixels
constexpr int char_height = 8;  // pixels

// Saves the drawing state, sets the whole screen as viewport with solid lines,
// copy mode and the bitmap font, and puts the state back when it ends.
class DrawScope {
 public:
  DrawScope();
  ~DrawScope();
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

 private:
  platform::DrawingState saved_;
};

void fill_box(const Box& b, int colour);
void frame_box(const Box& b, int colour);
void hline(int x1, int x2, int y, int colour);
void vline(int x, int y1, int y2, int colour);
// A dotted outline (every second pixel), used for the focus mark of buttons.
void dotted_frame(const Box& b, int colour);
// A 3-D edge: raised has light top and left edges, sunken the reverse.
void bevel(const Box& b, bool raised);
// An etched line rectangle (dark line with a light line beside it).
void etched_frame(const Box& b);

// `text` with its top-left corner at (x, y), cut off outside `clip`.
void draw_text(int x, int y, std::string_view text, int colour, const Box& clip);
void draw_text(int x, int y, std::string_view text, int colour);
// Width in pixels of `text` in the bitmap font.
inline int text_pixels(std::string_view text) { return static_cast<int>(text.size()) * char_width; }

// Symbols: a check mark inside a box, a filled dot of radius r, a circle, a small
// filled triangle pointing up or down with its centre at (cx, cy).
void check_mark(const Box& b, int colour);
void disc(int cx, int cy, int r, int colour);
void circle(int cx, int cy, int r, int colour);
void triangle(int cx, int cy, bool up, int colour);

}  // namespace ui
