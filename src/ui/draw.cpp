#include "ui/draw.h"

#include "platform/graphics.h"
#include "platform/input.h"

namespace ui {

using platform::screen;

DrawScope::DrawScope() : saved_(screen().state()) {
  platform::Framebuffer& fb = screen();
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  platform::set_write_mode(fb, platform::WriteMode::copy);
  platform::set_line_style(fb, platform::LineStyle::solid);
  platform::set_text_style(fb, platform::Font::bitmap, platform::TextDirection::horizontal, 1);
  platform::set_text_justify(fb, platform::HorizontalJustify::left, platform::VerticalJustify::top);
}

DrawScope::~DrawScope() { screen().state() = saved_; }

void fill_box(const Box& b, int colour) {
  if (b.empty()) return;
  DrawScope scope;
  platform::set_fill_style(screen(), platform::FillStyle::solid, colour);
  platform::bar(screen(), b.x1, b.y1, b.x2, b.y2);
}

void frame_box(const Box& b, int colour) {
  if (b.empty()) return;
  DrawScope scope;
  platform::set_colour(screen(), colour);
  platform::rectangle(screen(), b.x1, b.y1, b.x2, b.y2);
}

void hline(int x1, int x2, int y, int colour) {
  DrawScope scope;
  platform::set_colour(screen(), colour);
  platform::line(screen(), x1, y, x2, y);
}

void vline(int x, int y1, int y2, int colour) {
  DrawScope scope;
  platform::set_colour(screen(), colour);
  platform::line(screen(), x, y1, x, y2);
}

void dotted_frame(const Box& b, int colour) {
  platform::Framebuffer& fb = screen();
  for (int x = b.x1; x <= b.x2; ++x) {
    if ((x + b.y1) % 2 == 0) fb.set(x, b.y1, static_cast<std::uint8_t>(colour));
    if ((x + b.y2) % 2 == 0) fb.set(x, b.y2, static_cast<std::uint8_t>(colour));
  }
  for (int y = b.y1 + 1; y < b.y2; ++y) {
    if ((b.x1 + y) % 2 == 0) fb.set(b.x1, y, static_cast<std::uint8_t>(colour));
    if ((b.x2 + y) % 2 == 0) fb.set(b.x2, y, static_cast<std::uint8_t>(colour));
  }
}

void bevel(const Box& b, bool raised) {
  const int light = raised ? platform::colour::white : platform::colour::dark_grey;
  const int dark = raised ? platform::colour::dark_grey : platform::colour::white;
  hline(b.x1, b.x2 - 1, b.y1, light);
  vline(b.x1, b.y1, b.y2 - 1, light);
  hline(b.x1, b.x2, b.y2, dark);
  vline(b.x2, b.y1, b.y2, dark);
}

void etched_frame(const Box& b) {
  frame_box({b.x1 + 1, b.y1 + 1, b.x2, b.y2}, platform::colour::white);
  frame_box({b.x1, b.y1, b.x2 - 1, b.y2 - 1}, platform::colour::dark_grey);
}

void draw_text(int x, int y, std::string_view text, int colour, const Box& clip) {
  if (clip.empty() || text.empty()) return;
  DrawScope scope;
  platform::Framebuffer& fb = screen();
  const Box c{std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, platform::max_x),
              std::min(clip.y2, platform::max_y)};
  if (c.empty()) return;
  platform::set_viewport(fb, c.x1, c.y1, c.x2, c.y2, true);
  platform::set_colour(fb, colour);
  platform::out_text_xy(fb, x - c.x1, y - c.y1, text);
}

void draw_text(int x, int y, std::string_view text, int colour) {
  draw_text(x, y, text, colour, Box{0, 0, platform::max_x, platform::max_y});
}

void check_mark(const Box& b, int colour) {
  // Two strokes, two pixels thick: down to the lower third, then up to the top right.
  const int w = b.width(), h = b.height();
  const int mx = b.x1 + w / 3, my = b.y2 - h / 5;
  DrawScope scope;
  platform::set_colour(screen(), colour);
  for (int t = 0; t < 2; ++t) {
    platform::line(screen(), b.x1 + w / 8, b.y1 + h / 2 + t, mx, my + t);
    platform::line(screen(), mx, my + t, b.x2 - w / 8, b.y1 + h / 6 + t);
  }
}

void disc(int cx, int cy, int r, int colour) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r + r) screen().set(cx + dx, cy + dy, static_cast<std::uint8_t>(colour));
}

void circle(int cx, int cy, int r, int colour) {
  // Midpoint circle: each octant mirrored.
  int x = r, y = 0, err = 1 - r;
  platform::Framebuffer& fb = screen();
  const auto c = static_cast<std::uint8_t>(colour);
  while (x >= y) {
    const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : pts) fb.set(cx + p[0], cy + p[1], c);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void triangle(int cx, int cy, bool up, int colour) {
  // Four rows, 1 to 7 pixels wide.
  for (int i = 0; i < 4; ++i) {
    const int y = up ? cy - 2 + i : cy + 1 - i;
    hline(cx - i, cx + i, y, colour);
  }
}

}  // namespace ui
