// A text video mode drawn on the graphics screen: a grid of character cells,
// each with a code page 437 character and a foreground and background colour,
// drawn with the 8 x 8 bitmap font. The 43/50-line mode is 80 x 60 cells of
// 8 x 8 pixels; the 80 x 25 mode is 80 x 30 cells of 8 x 16 (each font row doubled).
#pragma once

#include <string_view>

#include "ui/draw.h"

namespace ui {

class TextScreen {
 public:
  static constexpr int columns = 80;

  // cell_height 8 (60 rows) or 16 (30 rows).
  explicit TextScreen(int cell_height);

  int rows() const { return rows_; }
  int cell_height() const { return cell_height_; }

  // One cell; outside the grid nothing happens.
  void put(int column, int row, unsigned char c, int fg, int bg);
  // Text from a cell to the right, cut at the end of the row.
  void write(int column, int row, std::string_view text, int fg, int bg);
  // A whole row of blanks in these colours.
  void fill_row(int row, int fg, int bg);
  // The whole screen in these colours.
  void clear(int fg, int bg);

  // The screen pixels of a cell, and the cell under a screen point (false outside the grid).
  Box cell_box(int column, int row) const;
  bool cell_at(int x, int y, int& column, int& row) const;

 private:
  int cell_height_;
  int rows_;
};

}  // namespace ui
