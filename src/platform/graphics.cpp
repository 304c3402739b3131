#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// The rectangle a primitive may write to, in absolute pixels (inclusive): the
// viewport when it clips, cut to the screen.
struct ClipRect {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

ClipRect clip_rect(const Framebuffer& fb) {
  const Viewport& v = fb.state().viewport;
  ClipRect r{0, 0, max_x, max_y};
  if (v.clip) {
    r.left = std::max(r.left, v.left);
    r.top = std::max(r.top, v.top);
    r.right = std::min(r.right, v.right);
    r.bottom = std::min(r.bottom, v.bottom);
  }
  return r;
}

void plot(Framebuffer& fb, const ClipRect& clip, int ax, int ay, std::uint8_t colour, WriteMode mode) {
  if (!clip.contains(ax, ay)) return;
  if (mode == WriteMode::exclusive_or) colour = static_cast<std::uint8_t>(fb.at(ax, ay) ^ colour);
  fb.set(ax, ay, colour);
}

// Bresenham line between absolute points; pixel i is drawn when bit (15 - i mod 16)
// of the pattern is set. Thick lines add a pixel on each side across the line.
void draw_line_absolute(Framebuffer& fb, int x1, int y1, int x2, int y2) {
  const DrawingState& s = fb.state();
  const ClipRect clip = clip_rect(fb);
  const std::uint8_t c = s.colour;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool mostly_horizontal = dx >= -dy;
  int err = dx + dy;
  int x = x1, y = y1;
  for (int i = 0;; ++i) {
    if (s.line_pattern & (0x8000u >> (i & 15))) {
      if (s.thickness >= 3) {
        for (int k = -1; k <= 1; ++k) {
          if (mostly_horizontal) plot(fb, clip, x, y + k, c, s.write_mode);
          else plot(fb, clip, x + k, y, c, s.write_mode);
        }
      } else {
        plot(fb, clip, x, y, c, s.write_mode);
      }
    }
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

}  // namespace

// --- viewport and state ---------------------------------------------------

void set_viewport(Framebuffer& fb, int left, int top, int right, int bottom, bool clip) {
  Viewport& v = fb.state().viewport;
  v.left = std::clamp(std::min(left, right), 0, max_x);
  v.top = std::clamp(std::min(top, bottom), 0, max_y);
  v.right = std::clamp(std::max(left, right), 0, max_x);
  v.bottom = std::clamp(std::max(top, bottom), 0, max_y);
  v.clip = clip;
  fb.state().cp_x = fb.state().cp_y = 0;
}

Viewport get_viewport(const Framebuffer& fb) { return fb.state().viewport; }

void clear_viewport(Framebuffer& fb) {
  const Viewport& v = fb.state().viewport;
  for (int y = v.top; y <= v.bottom; ++y) std::fill(fb.row(y) + v.left, fb.row(y) + v.right + 1, 0);
  fb.state().cp_x = fb.state().cp_y = 0;
}

void clear_device(Framebuffer& fb) {
  set_viewport(fb, 0, 0, max_x, max_y, true);
  clear_viewport(fb);
}

void set_colour(Framebuffer& fb, int colour) { fb.state().colour = static_cast<std::uint8_t>(colour & 15); }
int get_colour(const Framebuffer& fb) { return fb.state().colour; }
void set_write_mode(Framebuffer& fb, WriteMode mode) { fb.state().write_mode = mode; }

std::uint16_t line_style_pattern(LineStyle style) {
  switch (style) {
    case LineStyle::solid: return 0xFFFF;
    case LineStyle::dotted: return 0xCCCC;  // two on, two off
    case LineStyle::centre: return 0xFC78;  // long dash, short dash
    case LineStyle::dashed: return 0xF0F0;  // four on, four off
    case LineStyle::user: return 0xFFFF;
  }
  return 0xFFFF;
}

void set_line_style(Framebuffer& fb, LineStyle style, std::uint16_t user_pattern, int thickness) {
  DrawingState& s = fb.state();
  s.line_style = style;
  s.line_pattern = style == LineStyle::user ? user_pattern : line_style_pattern(style);
  s.thickness = thickness >= 3 ? 3 : 1;
}

std::array<std::uint8_t, 8> fill_style_pattern(FillStyle style) {
  switch (style) {
    case FillStyle::empty: return {0, 0, 0, 0, 0, 0, 0, 0};
    case FillStyle::solid: return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    case FillStyle::line: return {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
    case FillStyle::light_slash: return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case FillStyle::slash: return {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81};
    case FillStyle::back_slash: return {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81};
    case FillStyle::light_back_slash: return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case FillStyle::hatch: return {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88};
    case FillStyle::cross_hatch: return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    case FillStyle::interleave: return {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};
    case FillStyle::wide_dot: return {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};
    case FillStyle::close_dot: return {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
    case FillStyle::user: break;
  }
  return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

void set_fill_style(Framebuffer& fb, FillStyle style, int colour) {
  DrawingState& s = fb.state();
  s.fill_colour = static_cast<std::uint8_t>(colour & 15);
  if (style == FillStyle::user) {
    s.fill_style = style;  // keeps the pattern given last to set_fill_pattern
    return;
  }
  s.fill_style = style;
  s.fill_pattern = fill_style_pattern(style);
}

void set_fill_pattern(Framebuffer& fb, const std::uint8_t pattern[8], int colour) {
  DrawingState& s = fb.state();
  s.fill_style = FillStyle::user;
  s.fill_colour = static_cast<std::uint8_t>(colour & 15);
  std::copy(pattern, pattern + 8, s.fill_pattern.begin());
}

// --- pixels, lines, rectangles, bars ---------------------------------------

void put_pixel(Framebuffer& fb, int x, int y, int colour) {
  const Viewport& v = fb.state().viewport;
  plot(fb, clip_rect(fb), v.left + x, v.top + y, static_cast<std::uint8_t>(colour & 15), WriteMode::copy);
}

int get_pixel(const Framebuffer& fb, int x, int y) {
  const Viewport& v = fb.state().viewport;
  return fb.at(v.left + x, v.top + y);
}

void line(Framebuffer& fb, int x1, int y1, int x2, int y2) {
  const Viewport& v = fb.state().viewport;
  draw_line_absolute(fb, v.left + x1, v.top + y1, v.left + x2, v.top + y2);
}

void move_to(Framebuffer& fb, int x, int y) {
  fb.state().cp_x = x;
  fb.state().cp_y = y;
}
void move_rel(Framebuffer& fb, int dx, int dy) { move_to(fb, fb.state().cp_x + dx, fb.state().cp_y + dy); }
void line_to(Framebuffer& fb, int x, int y) {
  line(fb, fb.state().cp_x, fb.state().cp_y, x, y);
  move_to(fb, x, y);
}
void line_rel(Framebuffer& fb, int dx, int dy) { line_to(fb, fb.state().cp_x + dx, fb.state().cp_y + dy); }
int get_x(const Framebuffer& fb) { return fb.state().cp_x; }
int get_y(const Framebuffer& fb) { return fb.state().cp_y; }

void rectangle(Framebuffer& fb, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  line(fb, x1, y1, x2, y1);
  if (y2 == y1) return;
  line(fb, x1, y2, x2, y2);
  if (y2 - y1 < 2) return;
  line(fb, x1, y1 + 1, x1, y2 - 1);
  if (x2 != x1) line(fb, x2, y1 + 1, x2, y2 - 1);
}

void bar(Framebuffer& fb, int x1, int y1, int x2, int y2) {
  const DrawingState& s = fb.state();
  const Viewport& v = s.viewport;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const ClipRect clip = clip_rect(fb);
  const int left = std::max(v.left + x1, clip.left), right = std::min(v.left + x2, clip.right);
  const int top = std::max(v.top + y1, clip.top), bottom = std::min(v.top + y2, clip.bottom);
  if (left > right || top > bottom) return;
  const bool solid = s.fill_pattern == fill_style_pattern(FillStyle::solid);
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* row = fb.row(y);
    if (solid) {
      std::fill(row + left, row + right + 1, s.fill_colour);
      continue;
    }
    const std::uint8_t bits = s.fill_pattern[static_cast<std::size_t>(y & 7)];
    for (int x = left; x <= right; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? s.fill_colour : 0;
  }
}

// --- saved rectangles -------------------------------------------------------

SavedRect save_rect(const Framebuffer& fb, int x1, int y1, int x2, int y2) {
  const Viewport& v = fb.state().viewport;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int left = std::max(v.left + x1, 0), right = std::min(v.left + x2, max_x);
  const int top = std::max(v.top + y1, 0), bottom = std::min(v.top + y2, max_y);
  SavedRect saved;
  if (left > right || top > bottom) return saved;
  saved.x = left;
  saved.y = top;
  saved.width = right - left + 1;
  saved.height = bottom - top + 1;
  saved.pixels.resize(static_cast<std::size_t>(saved.width) * saved.height);
  for (int y = 0; y < saved.height; ++y) {
    const std::uint8_t* src = fb.data() + static_cast<std::size_t>(top + y) * Framebuffer::width + left;
    std::copy(src, src + saved.width, saved.pixels.begin() + static_cast<std::ptrdiff_t>(y) * saved.width);
  }
  return saved;
}

void restore_rect(Framebuffer& fb, const SavedRect& saved) {
  if (saved.empty()) return;
  for (int y = 0; y < saved.height; ++y) {
    const std::uint8_t* src = saved.pixels.data() + static_cast<std::size_t>(y) * saved.width;
    std::copy(src, src + saved.width, fb.row(saved.y + y) + saved.x);
  }
}

void put_image(Framebuffer& fb, int x, int y, const SavedRect& image, WriteMode mode) {
  if (image.empty()) return;
  const Viewport& v = fb.state().viewport;
  const ClipRect clip = clip_rect(fb);
  for (int row = 0; row < image.height; ++row) {
    for (int col = 0; col < image.width; ++col) {
      const std::uint8_t c = image.pixels[static_cast<std::size_t>(row) * image.width + col];
      plot(fb, clip, v.left + x + col, v.top + y + row, c, mode);
    }
  }
}

}  // namespace platform
