/*
 * Paints characters straight into the framebuffer's colour bytes, one grid cell at a time. Text,
 * blank rows and whole-screen clears all end in put, which drops cells outside the grid, so the
 * callers above it need no bounds checks. The cell height fixes the row count at construction, and
 * what was drawn is not remembered.
 */
#include "ui/text_screen.h"

#include "platform/bitmap_font.h"
#include "platform/input.h"

namespace ui {

TextScreen::TextScreen(int cell_height)
    : cell_height_(cell_height == 16 ? 16 : 8), rows_(platform::screen_height / cell_height_) {}

Box TextScreen::cell_box(int column, int row) const {
  return {column * char_width, row * cell_height_, column * char_width + char_width - 1,
          row * cell_height_ + cell_height_ - 1};
}

bool TextScreen::cell_at(int x, int y, int& column, int& row) const {
  // Checked before dividing: integer division rounds towards zero, so a slightly negative x would
  // otherwise count as column 0.
  if (x < 0 || y < 0 || x >= columns * char_width || y >= rows_ * cell_height_) return false;
  column = x / char_width;
  row = y / cell_height_;
  return true;
}

void TextScreen::put(int column, int row, unsigned char c, int fg, int bg) {
  if (column < 0 || column >= columns || row < 0 || row >= rows_) return;
  platform::Framebuffer& fb = platform::screen();
  const platform::BitmapGlyph& glyph = platform::bitmap_glyph(c);
  const int x0 = column * char_width, y0 = row * cell_height_;
  const int scale = cell_height_ / 8;
  for (int gy = 0; gy < 8; ++gy) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(gy)];
    for (int s = 0; s < scale; ++s) {
      std::uint8_t* line = fb.row(y0 + gy * scale + s) + x0;
      for (int gx = 0; gx < 8; ++gx)
        line[gx] = static_cast<std::uint8_t>(((bits >> (7 - gx)) & 1) ? (fg & 15) : (bg & 15));
    }
  }
}

void TextScreen::write(int column, int row, std::string_view text, int fg, int bg) {
  for (std::size_t i = 0; i < text.size(); ++i)
    put(column + static_cast<int>(i), row, static_cast<unsigned char>(text[i]), fg, bg);
}

void TextScreen::fill_row(int row, int fg, int bg) {
  for (int c = 0; c < columns; ++c) put(c, row, ' ', fg, bg);
}

void TextScreen::clear(int fg, int bg) {
  for (int r = 0; r < rows_; ++r) fill_row(r, fg, bg);
}

}  // namespace ui
