// Text output of graphics.h: the bitmap and stroked fonts, justification and
// direction.
#include <algorithm>
#include <cmath>

#include "platform/bitmap_font.h"
#include "platform/graphics.h"
#include "platform/stroke_font.h"

namespace platform {

namespace {

// Stroked text: `size` / 2 pixels per grid unit, so capitals are 8 x size pixels tall.
float stroke_scale(int size) { return static_cast<float>(size) / 2.0f; }
int stroke_thickness(int size) { return std::max(1, size / 2); }  // pixels: 1 up to size 3, then half the size

// Sums the advances in grid units and rounds once, so rounding errors do not add up over the
// characters. "HI" at size 1 is 14 + 5 = 19 units, or 9.5 pixels, and gives 10.
int stroked_width(std::string_view text, int size) {
  float units = 0;
  for (unsigned char c : text) units += stroke_glyph(c).advance;
  return static_cast<int>(std::lround(units * stroke_scale(size)));
}

// The extra 1 counts both the top row of the capitals and the baseline row: 9 rows at size 1.
// Descenders reach below this height.
int stroked_height(int size) { return static_cast<int>(std::lround(stroke_cap_height * stroke_scale(size))) + 1; }

// Maps a point given along and across the writing direction (from the top-left
// corner of the text box) to absolute screen coordinates.
struct TextFrame {
  int origin_x, origin_y;  // absolute position of the justification point
  int along0, across0;     // offset of the box's top-left corner from it
  bool vertical;
  // Vertical text runs up the screen and its lines stack to the right. With origin (100, 200) and
  // no offsets, along 10 and across 3 give (110, 203) horizontally and (103, 190) vertically.
  void map(int along, int across, int& x, int& y) const {
    const int a = along0 + along, c = across0 + across;
    if (vertical) {
      x = origin_x + c;
      y = origin_y - a;
    } else {
      x = origin_x + a;
      y = origin_y + c;
    }
  }
};

// Takes x and y relative to the viewport and makes them absolute. `width` is measured along the
// writing direction and `height` across it, whichever way the text runs.
TextFrame make_frame(const Framebuffer& fb, int x, int y, int width, int height) {
  const DrawingState& s = fb.state();
  TextFrame f{};
  f.origin_x = s.viewport.left + x;
  f.origin_y = s.viewport.top + y;
  f.vertical = s.text.direction == TextDirection::vertical;
  switch (s.text.horizontal) {
    case HorizontalJustify::left: f.along0 = 0; break;
    case HorizontalJustify::centre: f.along0 = -width / 2; break;
    case HorizontalJustify::right: f.along0 = -width; break;
  }
  switch (s.text.vertical) {
    case VerticalJustify::top: f.across0 = 0; break;
    case VerticalJustify::centre: f.across0 = -height / 2; break;
    // The + 1 puts the last row of the box on the point itself: a height of 8 covers offsets -7 to
    // 0. Right justification has no such term, so its box ends one pixel before the point.
    case VerticalJustify::bottom: f.across0 = -height + 1; break;
  }
  return f;
}

// Absolute screen coordinates, all four edges inclusive.
struct TextClip {
  int left, top, right, bottom;
};

TextClip text_clip(const Framebuffer& fb) {
  const Viewport& v = fb.state().viewport;
  // Without viewport clipping the text is still held to the screen.
  if (!v.clip) return {0, 0, max_x, max_y};
  return {std::max(0, v.left), std::max(0, v.top), std::min(max_x, v.right), std::min(max_y, v.bottom)};
}

void plot_clipped(Framebuffer& fb, const TextClip& clip, int x, int y, std::uint8_t colour) {
  if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom) fb.set(x, y, colour);
}

// Paints only the set bits, each as a block of size x size pixels, so the background shows between
// them. The blocks are laid out in frame coordinates, which lets map() turn them for vertical
// text.
void draw_bitmap_text(Framebuffer& fb, const TextFrame& f, std::string_view text, int size) {
  const TextClip clip = text_clip(fb);
  const std::uint8_t colour = fb.state().colour;
  int along = 0;
  for (unsigned char c : text) {
    const BitmapGlyph& g = bitmap_glyph(c);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // The highest bit of a row is its leftmost pixel.
        if (!(g[static_cast<std::size_t>(row)] & (0x80 >> col))) continue;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) {
            int x, y;
            f.map(along + col * size + dx, row * size + dy, x, y);
            plot_clipped(fb, clip, x, y, colour);
          }
      }
    }
    along += 8 * size;
  }
}

// A solid line between two points of the text frame, drawn with a square brush
// of `thickness` pixels.
void brush_line(Framebuffer& fb, const TextClip& clip, int x1, int y1, int x2, int y2, int thickness, std::uint8_t colour) {
  // Bresenham's line in integers, with dy kept negative so that one error term serves all
  // directions. From (0, 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  // The division truncates towards zero, so the brush is exactly `thickness` wide for even sizes
  // too: 2 gives 0 to 1, 3 gives -1 to 1, 4 gives -1 to 2.
  const int lo = -(thickness - 1) / 2, hi = thickness / 2;
  for (;;) {
    for (int by = lo; by <= hi; ++by)
      for (int bx = lo; bx <= hi; ++bx) plot_clipped(fb, clip, x1 + bx, y1 + by, colour);
    // Tested after painting, so a line whose ends coincide still leaves one brush mark.
    if (x1 == x2 && y1 == y2) break;
    // Kept from before either step, so that both tests see the same error and a diagonal move is
    // possible.
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

void draw_stroked_text(Framebuffer& fb, const TextFrame& f, std::string_view text, int size) {
  const TextClip clip = text_clip(fb);
  const std::uint8_t colour = fb.state().colour;
  const float scale = stroke_scale(size);
  const int thickness = stroke_thickness(size);
  const int baseline = stroked_height(size) - 1;  // across offset of the baseline in the box
  // Stays in grid units and is scaled together with each point, so rounding does not accumulate
  // along the text.
  float along = 0;
  for (unsigned char c : text) {
    const StrokeGlyph& g = stroke_glyph(c);
    for (const auto& stroke : g.strokes) {
      int px = 0, py = 0;
      for (std::size_t i = 0; i < stroke.size(); ++i) {
        const int a = static_cast<int>(std::lround((along + stroke[i].x) * scale));
        // Grid y points up while the across offset grows downwards. At size 2 the baseline is at
        // 16, so y = 16 lands on 0 and y = -5 on 21, below the box.
        const int b = baseline - static_cast<int>(std::lround(stroke[i].y * scale));
        int x, y;
        f.map(a, b, x, y);
        if (i == 0) {
          // The first point is drawn as a dot, so even a stroke of a single point would show.
          brush_line(fb, clip, x, y, x, y, thickness, colour);
        } else {
          brush_line(fb, clip, px, py, x, y, thickness, colour);
        }
        px = x;
        py = y;
      }
    }
    along += g.advance;
  }
}

}  // namespace

void set_text_style(Framebuffer& fb, Font font, TextDirection direction, int size) {
  TextSettings& t = fb.state().text;
  t.font = font;
  t.direction = direction;
  // Keeps later scale factors and brush sizes at 1 or more.
  t.size = std::clamp(size, 1, 10);
}

void set_text_justify(Framebuffer& fb, HorizontalJustify horizontal, VerticalJustify vertical) {
  fb.state().text.horizontal = horizontal;
  fb.state().text.vertical = vertical;
}

const TextSettings& get_text_settings(const Framebuffer& fb) { return fb.state().text; }

int text_width(const Framebuffer& fb, std::string_view text) {
  const TextSettings& t = fb.state().text;
  if (t.font == Font::stroked) return stroked_width(text, t.size);
  return static_cast<int>(text.size()) * 8 * t.size;
}

int text_height(const Framebuffer& fb, std::string_view) {
  const TextSettings& t = fb.state().text;
  if (t.font == Font::stroked) return stroked_height(t.size);
  return 8 * t.size;
}

void out_text_xy(Framebuffer& fb, int x, int y, std::string_view text) {
  const TextSettings& t = fb.state().text;
  // Measured with the same settings that draw the text, so justification matches what appears.
  const TextFrame f = make_frame(fb, x, y, text_width(fb, text), text_height(fb, text));
  if (t.font == Font::stroked) draw_stroked_text(fb, f, text, t.size);
  else draw_bitmap_text(fb, f, text, t.size);
}

void out_text(Framebuffer& fb, std::string_view text) {
  DrawingState& s = fb.state();
  out_text_xy(fb, s.cp_x, s.cp_y, text);
  // The current position moves on only for horizontal, left-justified text, where the next call
  // can continue at the end of this one.
  if (s.text.direction == TextDirection::horizontal && s.text.horizontal == HorizontalJustify::left)
    s.cp_x += text_width(fb, text);
}

}  // namespace platform
