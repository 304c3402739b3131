// Drawing procedures over a Framebuffer, in the vocabulary of the classic PC
// graphics libraries: a viewport with clipping, a current colour, copy or
// exclusive-or lines in solid, dotted and dashed styles, solid and patterned bars,
// pixels, text in the 8 x 8 bitmap font or the stroked font with justification,
// and saving and restoring of screen rectangles.
//
// All coordinates given to these procedures are relative to the viewport's
// top-left corner; every primitive clips through one helper to the viewport
// (when its clip flag is set) and always to the screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/colours.h"
#include "platform/framebuffer.h"

namespace platform {

// --- viewport and state ---------------------------------------------------

// Sets the viewport (absolute, inclusive corners) and moves the current position to (0, 0).
void set_viewport(Framebuffer& fb, int left, int top, int right, int bottom, bool clip = true);
Viewport get_viewport(const Framebuffer& fb);
// Fills the viewport with colour 0 and moves the current position to (0, 0).
void clear_viewport(Framebuffer& fb);
// Whole screen to colour 0, viewport to the whole screen.
void clear_device(Framebuffer& fb);

void set_colour(Framebuffer& fb, int colour);
int get_colour(const Framebuffer& fb);
void set_write_mode(Framebuffer& fb, WriteMode mode);
// Style, 16-bit pattern (used with LineStyle::user) and thickness (1 or 3).
void set_line_style(Framebuffer& fb, LineStyle style, std::uint16_t user_pattern = 0xFFFF, int thickness = 1);
void set_fill_style(Framebuffer& fb, FillStyle style, int colour);
// A user pattern: eight rows, bit 7 is the leftmost pixel.
void set_fill_pattern(Framebuffer& fb, const std::uint8_t pattern[8], int colour);
// The 16-bit pattern of a line style and the 8 rows of a fill style.
std::uint16_t line_style_pattern(LineStyle style);
std::array<std::uint8_t, 8> fill_style_pattern(FillStyle style);

// --- pixels, lines, rectangles, bars ---------------------------------------

// One pixel in `colour` (always copied, like the classic put-pixel).
void put_pixel(Framebuffer& fb, int x, int y, int colour);
// Colour at a viewport position; 0 outside the screen.
int get_pixel(const Framebuffer& fb, int x, int y);

// A line from (x1, y1) to (x2, y2) inclusive, in the current colour, style,
// thickness and write mode.
void line(Framebuffer& fb, int x1, int y1, int x2, int y2);
void move_to(Framebuffer& fb, int x, int y);
void move_rel(Framebuffer& fb, int dx, int dy);
void line_to(Framebuffer& fb, int x, int y);   // from the current position, which moves to (x, y)
void line_rel(Framebuffer& fb, int dx, int dy);
int get_x(const Framebuffer& fb);
int get_y(const Framebuffer& fb);

// Outline of the rectangle with corners (x1, y1) and (x2, y2); each pixel is drawn
// once, so an exclusive-or rectangle drawn twice leaves the screen as it was.
void rectangle(Framebuffer& fb, int x1, int y1, int x2, int y2);
// Fills the rectangle with the fill style and colour (no outline, always copied).
void bar(Framebuffer& fb, int x1, int y1, int x2, int y2);

// --- saved rectangles -------------------------------------------------------

// A copy of a screen rectangle, kept with its absolute position.
struct SavedRect {
  int x = 0, y = 0;           // absolute top-left corner
  int width = 0, height = 0;  // 0 when nothing was saved
  std::vector<std::uint8_t> pixels;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Copies the rectangle (viewport coordinates, clipped to the screen).
SavedRect save_rect(const Framebuffer& fb, int x1, int y1, int x2, int y2);
// Puts a saved rectangle back where it came from, ignoring the viewport.
void restore_rect(Framebuffer& fb, const SavedRect& saved);
// Puts a saved rectangle at (x, y) of the viewport, copied or exclusive-ored, clipped.
void put_image(Framebuffer& fb, int x, int y, const SavedRect& image, WriteMode mode);

// --- text -------------------------------------------------------------------

// Font, direction and size (1..10; other sizes are brought into that range).
void set_text_style(Framebuffer& fb, Font font, TextDirection direction, int size);
void set_text_justify(Framebuffer& fb, HorizontalJustify horizontal, VerticalJustify vertical);
const TextSettings& get_text_settings(const Framebuffer& fb);

// Width and height in pixels of `text` with the current font and size, measured
// along and across the writing direction. The height of the stroked font is its
// capital height; descenders reach below it.
int text_width(const Framebuffer& fb, std::string_view text);
int text_height(const Framebuffer& fb, std::string_view text);

// Writes `text` (code page 437 bytes) at (x, y) in the current colour, placed by
// the justification: with bottom justification the lowest row of a bitmap-font
// cell, or the baseline of the stroked font, is at y. Only the text's own
// pixels are drawn; the background stays.
void out_text_xy(Framebuffer& fb, int x, int y, std::string_view text);
// Writes at the current position, which moves past the text when the text is
// horizontal and left-justified.
void out_text(Framebuffer& fb, std::string_view text);

}  // namespace platform
