// The program's screen: 640 x 480 pixels, each a colour number 0..15, with the
// drawing state that the drawing procedures of graphics.h use (viewport, colour,
// write mode, line and fill style, text settings, current position).
// Coordinates are pixels, x to the right and y downwards from the top-left corner.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

constexpr int screen_width = 640;   // pixels
constexpr int screen_height = 480;  // pixels
constexpr int max_x = screen_width - 1;
constexpr int max_y = screen_height - 1;

enum class WriteMode { copy, exclusive_or };

// Line styles; the pattern is 16 pixels, bit 15 first, restarted at each line.
enum class LineStyle { solid, dotted, centre, dashed, user };

// Fill styles of bars: solid and the 8 x 8 patterns (a set bit is the fill
// colour, a clear bit colour 0), aligned to the screen.
enum class FillStyle {
  empty,        // colour 0
  solid,        // fill colour
  line,         // horizontal lines
  light_slash,  // thin lines rising to the right
  slash,        // thick lines rising to the right
  back_slash,   // thick lines falling to the right
  light_back_slash,
  hatch,        // horizontal and vertical lines
  cross_hatch,  // diagonal cross
  interleave,
  wide_dot,
  close_dot,
  user,         // the pattern given to set_fill_pattern
};

enum class Font { bitmap, stroked };  // 8 x 8 code page 437, or the scalable stroked font
enum class TextDirection { horizontal, vertical };  // vertical reads from bottom to top
enum class HorizontalJustify { left, centre, right };
enum class VerticalJustify { bottom, centre, top };

struct Viewport {
  int left = 0, top = 0, right = max_x, bottom = max_y;  // absolute screen pixels, inclusive
  bool clip = true;  // drawing outside the viewport is cut off
  bool operator==(const Viewport&) const = default;
};

struct TextSettings {
  Font font = Font::bitmap;
  TextDirection direction = TextDirection::horizontal;
  int size = 1;  // 1..10: the bitmap font is scaled by size, the stroked font by size/2 units
  HorizontalJustify horizontal = HorizontalJustify::left;
  VerticalJustify vertical = VerticalJustify::top;
};

// Everything the drawing procedures read besides the pixels.
struct DrawingState {
  Viewport viewport;
  std::uint8_t colour = 15;  // drawing colour of lines, rectangles and text
  WriteMode write_mode = WriteMode::copy;  // used by lines and rectangles
  LineStyle line_style = LineStyle::solid;
  std::uint16_t line_pattern = 0xFFFF;  // pattern of the current line style
  int thickness = 1;  // 1 or 3 pixels
  FillStyle fill_style = FillStyle::solid;
  std::uint8_t fill_colour = 15;
  std::array<std::uint8_t, 8> fill_pattern{};  // rows of the current fill pattern
  TextSettings text;
  int cp_x = 0, cp_y = 0;  // current position, relative to the viewport
};

class Framebuffer {
 public:
  static constexpr int width = screen_width;
  static constexpr int height = screen_height;

  Framebuffer();

  // Colour number at an absolute position; 0 outside the screen.
  std::uint8_t at(int x, int y) const {
    return (x >= 0 && y >= 0 && x < width && y < height) ? pixels_[static_cast<std::size_t>(y) * width + x] : 0;
  }
  // Sets an absolute pixel, ignoring viewport and write mode; outside the screen nothing happens.
  void set(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) {
      pixels_[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(c & 15);
      ++generation_;
    }
  }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* row(int y) { ++generation_; return pixels_.data() + static_cast<std::size_t>(y) * width; }

  // Grows whenever a pixel may have changed; a display presents a frame only when it moved.
  std::uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

  DrawingState& state() { return state_; }
  const DrawingState& state() const { return state_; }

  // All pixels to colour 0 and the drawing state to its defaults.
  void reset();

 private:
  std::vector<std::uint8_t> pixels_;
  std::uint64_t generation_ = 0;
  DrawingState state_;
};

}  // namespace platform
