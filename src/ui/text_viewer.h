// The text viewer: shows a text file full-screen in a text mode drawn on the
// graphics screen. Line 1 holds the title, line 2 the two buttons, the last
// line the hint, and the file's lines fill the rows between. Keys: Esc leaves;
// Up and Down move the cursor and scroll a line at the edges; PgUp and PgDn
// scroll a page; Left and Right move the cursor and scroll sideways at the
// edges; Home and End go to the first and last visible column; Ctrl+PgUp and
// Ctrl+PgDn go to the start and the end of the file. The mouse presses the
// buttons and places the cursor. The screen under the viewer is put back when
// it closes.
#pragma once

#include <string>
#include <vector>

#include "ui/text_screen.h"

namespace ui {

// Text modes the callers ask for.
constexpr int text_mode_80x25 = 80;    // 30 rows of 8 x 16 cells
constexpr int text_mode_80x50 = 4350;  // 60 rows of 8 x 8 cells (the 43/50-line mode)

// Result codes of view_text_file.
enum TextViewResult : int {
  view_done = 0,           // shown and closed by the user
  view_cannot_open = 2,    // the file cannot be opened
  view_no_memory = 8,      // no room for the line buffers
  view_cannot_index = 11,  // reading the file failed while its lines were indexed
  view_no_file_name = 19,  // no file name given
};

// How the user left the viewer.
enum class ViewerExit {
  escape,         // Esc (or the input ended)
  first_button,   // the first button (" Return ")
  second_button,  // the second button (" Report ", " Full report "): the caller acts on it
};

constexpr int viewer_line_limit = 255;  // characters of a file line; longer lines continue on the next

class TextViewer {
 public:
  // `mode` 80 or 4350; any other mode shows the text on 30 rows without the
  // title, button and hint lines.
  TextViewer(int mode, std::string title, std::string first_button, std::string second_button, std::string hint);

  // Reads and indexes the file's lines, showing a progress bar; a TextViewResult.
  int load(const std::string& file);
  // Shows the lines and runs the keys and mouse until the user leaves.
  ViewerExit run();

  // Lines of the file (tabs expanded), what is on the screen, and the cursor.
  const std::vector<std::string>& lines() const { return lines_; }
  int top_line() const { return top_; }
  int left_column() const { return left_; }
  int cursor_row() const { return row_; }        // 0 = first text row
  int cursor_column() const { return column_; }  // 0 = first screen column
  int text_rows() const { return text_rows_; }
  int first_text_row() const { return first_row_; }
  const TextScreen& text_screen() const { return grid_; }
  // Screen cells of the two buttons (empty when the button has no text).
  Box button_cells(int which) const;

  // One key as the viewer handles it; false when the key leaves the viewer.
  bool key(std::uint8_t scan, std::uint8_t character);
  void draw();

 private:
  void draw_progress(double fraction);
  int widest() const;
  void clamp_cursor();

  TextScreen grid_;
  bool framed_;
  std::string title_, first_, second_, hint_;
  std::vector<std::string> lines_;
  int first_row_ = 2;
  int text_rows_ = 0;
  int top_ = 0, left_ = 0, row_ = 0, column_ = 0;
};

// Shows `file` in the text viewer; a TextViewResult. `exit`, when given, tells how the user left.
int view_text_file(int mode, const std::string& file, const std::string& title, const std::string& first_button,
                   const std::string& second_button, const std::string& hint, ViewerExit* exit = nullptr);

}  // namespace ui
