/*
 * Loads a whole file into memory as tab-expanded lines and lets the user move over them with keys
 * and mouse. The position is split in two: top_ and left_ say which line and column stand in the
 * first text cell, row_ and column_ where the cursor is on the screen, and their sums give the
 * place in the file. Input changes these four numbers, clamp_cursor brings them back into range,
 * and the loop in run redraws everything from them. view_text_file wraps this in saving and
 * restoring the screen, and runs the loop only after a successful load.
 */
#include "ui/text_viewer.h"

#include <algorithm>
#include <cstdio>

#include "platform/colours.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "platform/text_lines.h"

namespace ui {

namespace col = platform::colour;
namespace scan = platform::scan;

namespace {

// Colours of the viewer's lines.
constexpr int title_fg = col::yellow, title_bg = col::blue;
constexpr int bar_fg = col::light_cyan, bar_bg = col::blue;
constexpr int button_fg = col::black, button_bg = col::light_grey;
constexpr int pressed_bg = col::light_cyan;
constexpr int text_fg = col::light_grey, text_bg = col::black;
constexpr int cursor_fg = col::black, cursor_bg = col::light_grey;
constexpr int hint_fg = col::black, hint_bg = col::cyan;

constexpr int button_column = 1;  // first button's column; the second follows 2 columns later

// Tabs expanded to the next multiple of 8 columns.
std::string expand_tabs(const std::string& s) {
  if (s.find('\t') == std::string::npos) return s;
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      // At least one space is written even when the length is already a multiple of 8: after "ab"
      // the next character lands in column 8, and a tab at column 8 moves on to 16.
      do out += ' ';
      while (out.size() % 8 != 0);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

TextViewer::TextViewer(int mode, std::string title, std::string first_button, std::string second_button,
                       std::string hint)
    : grid_(mode == text_mode_80x50 ? 8 : 16),
      framed_(mode == text_mode_80x50 || mode == text_mode_80x25),
      title_(std::move(title)),
      first_(std::move(first_button)),
      second_(std::move(second_button)),
      hint_(std::move(hint)) {
  // Title, button and hint lines take three rows, so 60 rows leave 57 for text and 30 leave 27;
  // unframed, the text starts at row 0 and has them all.
  first_row_ = framed_ ? 2 : 0;
  text_rows_ = framed_ ? grid_.rows() - 3 : grid_.rows();
}

void TextViewer::draw_progress(double fraction) {
  const int r = grid_.rows() / 2;
  grid_.clear(text_fg, text_bg);
  grid_.write(20, r - 2, "File scanning...", text_fg, text_bg);
  std::string bar = platform::TextProgressBar::bar_line(fraction);
  // A carriage return at the end would be drawn as a character, since the grid gives control codes
  // no special meaning.
  if (!bar.empty() && bar.back() == '\r') bar.pop_back();
  grid_.write(20, r, bar, col::white, text_bg);
  platform::present();
}

int TextViewer::load(const std::string& file) {
  lines_.clear();
  if (file.empty()) return view_no_file_name;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return view_cannot_open;
  // Stays 0 when the seek fails, which switches the progress bar off but still lets the file load.
  long size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::rewind(f);
  std::string line;
  int shown_step = -1;
  constexpr int steps = 50;  // the bar is redrawn 50 times at most
  while (platform::read_text_line(f, viewer_line_limit, line)) {
    lines_.push_back(expand_tabs(line));
    // Looking at the file position only every 256 lines keeps the cost low; a file with fewer
    // lines never shows the bar.
    if (size > 0 && (lines_.size() % 256) == 0) {
      const double done = static_cast<double>(std::ftell(f)) / static_cast<double>(size);
      const int step = static_cast<int>(done * steps);
      // Redraws only when the bar has moved a step: 0.43 of the file gives step 21, and 0.435 is
      // still 21.
      if (step != shown_step) {
        shown_step = step;
        draw_progress(done);
      }
    }
  }
  // The error flag has to be read before fclose ends the stream's life. After a failed read the
  // lines gathered so far are dropped, so a partial file is not kept.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    lines_.clear();
    return view_cannot_index;
  }
  // The last check may have come up to 255 lines before the end, so a bar that was shown is
  // completed here.
  if (shown_step >= 0) draw_progress(1.0);
  return view_done;
}

// Walks all the lines on each call, and clamp_cursor calls it for each key it follows, so the cost
// grows with the file.
int TextViewer::widest() const {
  std::size_t w = 0;
  for (const std::string& s : lines_) w = std::max(w, s.size());
  return static_cast<int>(w);
}

Box TextViewer::button_cells(int which) const {
  const std::string& t = which == 1 ? first_ : second_;
  if (!framed_ || t.empty()) return {};
  int c = button_column;
  // Two columns stay free between the buttons: an 8-character first button covers columns 1 to 8
  // and the second starts at 11.
  if (which == 2) c += static_cast<int>(first_.size()) + 2;
  return {c, 1, c + static_cast<int>(t.size()) - 1, 1};
}

void TextViewer::clamp_cursor() {
  const int n = static_cast<int>(lines_.size());
  // top_ is settled first because the limit of row_ depends on it. With 100 lines and 57 text rows
  // top_ ends at 43 at most; with 3 lines top_ is 0 and row_ at most 2. The inner max keeps each
  // upper limit from falling below 0 for an empty file.
  top_ = std::clamp(top_, 0, std::max(0, n - text_rows_));
  row_ = std::clamp(row_, 0, std::max(0, std::min(text_rows_, n - top_) - 1));
  column_ = std::clamp(column_, 0, TextScreen::columns - 1);
  left_ = std::clamp(left_, 0, std::max(0, widest() - TextScreen::columns));
}

void TextViewer::draw() {
  if (framed_) {
    grid_.fill_row(0, title_fg, title_bg);
    grid_.write(0, 0, title_, title_fg, title_bg);
    grid_.fill_row(1, bar_fg, bar_bg);
    for (int b = 1; b <= 2; ++b) {
      const Box cells = button_cells(b);
      if (!cells.empty()) grid_.write(cells.x1, 1, b == 1 ? first_ : second_, button_fg, button_bg);
    }
    char where[48];
    std::snprintf(where, sizeof where, "Line %d of %zu  Col %d", top_ + row_ + 1, lines_.size(),
                  left_ + column_ + 1);
    // Right-aligned with the last column left blank: a 20-character text runs from column 59 to
    // 78.
    const int w = static_cast<int>(std::string_view(where).size());
    grid_.write(TextScreen::columns - w - 1, 1, where, bar_fg, bar_bg);
    grid_.fill_row(grid_.rows() - 1, hint_fg, hint_bg);
    grid_.write(0, grid_.rows() - 1, hint_, hint_fg, hint_bg);
  }
  for (int r = 0; r < text_rows_; ++r) {
    const int li = top_ + r;
    const int row = first_row_ + r;
    // Blanked first, so a short line leaves nothing of a longer one drawn there before.
    grid_.fill_row(row, text_fg, text_bg);
    if (li < static_cast<int>(lines_.size())) {
      const std::string& s = lines_[static_cast<std::size_t>(li)];
      // Lines that end left of the view are skipped; substr throws when its start lies past the
      // end of the string.
      if (left_ < static_cast<int>(s.size()))
        grid_.write(0, row, std::string_view(s).substr(static_cast<std::size_t>(left_), TextScreen::columns), text_fg,
                    text_bg);
    }
  }
  // The cursor: its cell in reversed colours.
  const int li = top_ + row_;
  // Stays a blank when the cursor stands beyond the end of its line or the file is empty, so the
  // cursor is visible there too.
  unsigned char under = ' ';
  if (li < static_cast<int>(lines_.size())) {
    const std::string& s = lines_[static_cast<std::size_t>(li)];
    const int ci = left_ + column_;
    if (ci < static_cast<int>(s.size())) under = static_cast<unsigned char>(s[static_cast<std::size_t>(ci)]);
  }
  grid_.put(column_, first_row_ + row_, under, cursor_fg, cursor_bg);
}

bool TextViewer::key(std::uint8_t sc, std::uint8_t character) {
  const int n = static_cast<int>(lines_.size());
  const int last_row = std::max(0, std::min(text_rows_, n - top_) - 1);
  if (sc == scan::esc) return false;
  // Keys that carry a character do nothing but keep the viewer open. Esc is tested before this, so
  // it leaves whatever character comes with it.
  if (character != 0) return true;
  switch (sc) {
    case scan::up:
      if (row_ > 0) {
        --row_;
      } else if (top_ > 0) {
        --top_;
      }
      break;
    case scan::down:
      if (row_ < last_row) {
        ++row_;
      } else if (top_ + text_rows_ < n) {
        ++top_;
      }
      break;
    // May go below 0 here; clamp_cursor below brings it back. The cursor keeps its screen row
    // while the page moves under it.
    case scan::page_up: top_ -= text_rows_; break;
    case scan::page_down: top_ = std::min(top_ + text_rows_, std::max(0, n - text_rows_)); break;
    case scan::left:
      if (column_ > 0) {
        --column_;
      } else if (left_ > 0) {
        --left_;
      }
      break;
    case scan::right:
      if (column_ < TextScreen::columns - 1) {
        ++column_;
      } else if (left_ + TextScreen::columns < widest()) {
        ++left_;
      }
      break;
    case scan::home: column_ = 0; break;
    case scan::end: column_ = TextScreen::columns - 1; break;
    case scan::ctrl_page_up:
      top_ = 0;
      row_ = 0;
      break;
    case scan::ctrl_page_down:
      top_ = std::max(0, n - text_rows_);
      // With 100 lines and 57 text rows top_ is 43 and row_ becomes 56, the last line; an empty
      // file gives 0 for both.
      row_ = std::max(0, n - 1 - top_);
      break;
    default: break;
  }
  clamp_cursor();
  return true;
}

ViewerExit TextViewer::run() {
  using platform::mouse::left;
  clamp_cursor();
  for (;;) {
    draw();
    int x = 0, y = 0;
    if (platform::take_presses(left, &x, &y) > 0) {
      int c = 0, r = 0;
      if (!grid_.cell_at(x, y, c, r)) {
        platform::wait_buttons_released();
        // Takes the release that belongs to this press, so that it is not counted for a later
        // press on a button.
        platform::take_releases(left);
        continue;
      }
      for (int b = 1; b <= 2; ++b) {
        const Box cells = button_cells(b);
        if (cells.empty() || !cells.contains(c, r)) continue;
        // The button shows pressed until the release; released over it, it closes the viewer.
        grid_.write(cells.x1, 1, b == 1 ? first_ : second_, button_fg, pressed_bg);
        platform::wait_buttons_released();
        int rx = 0, ry = 0, rc = 0, rr = 0;
        // The place of the release decides: moving off the button before letting go cancels the
        // press.
        const bool released = platform::take_releases(left, &rx, &ry) > 0;
        if (released && grid_.cell_at(rx, ry, rc, rr) && cells.contains(rc, rr))
          return b == 1 ? ViewerExit::first_button : ViewerExit::second_button;
        // No row matches -1, so a cancelled button press neither hits the second button nor places
        // the cursor below.
        r = -1;
      }
      if (r >= first_row_ && r < first_row_ + text_rows_) {
        row_ = r - first_row_;
        column_ = c;
        clamp_cursor();
      }
      platform::wait_buttons_released();
      platform::take_releases(left);
      continue;
    }
    if (platform::key_available()) {
      const platform::KeyEvent k = platform::read_key();
      if (!key(k.scan, k.character)) return ViewerExit::escape;
      continue;
    }
    platform::take_releases(left);
    platform::wait_for_input();
  }
}

int view_text_file(int mode, const std::string& file, const std::string& title, const std::string& first_button,
                   const std::string& second_button, const std::string& hint, ViewerExit* exit) {
  // Set before anything can fail, so the caller's variable has a value on each early or
  // unsuccessful return.
  if (exit != nullptr) *exit = ViewerExit::escape;
  if (file.empty()) return view_no_file_name;
  platform::Framebuffer& fb = platform::screen();
  // Saved before load, because the progress bar already draws over the screen. The screen and the
  // viewport are put back below whether or not the load succeeded.
  const platform::SavedRect under = platform::save_rect(fb, 0, 0, platform::max_x, platform::max_y);
  const platform::Viewport viewport = fb.state().viewport;
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  TextViewer viewer(mode, title, first_button, second_button, hint);
  const int status = viewer.load(file);
  if (status == view_done) {
    const ViewerExit how = viewer.run();
    if (exit != nullptr) *exit = how;
  }
  platform::restore_rect(fb, under);
  fb.state().viewport = viewport;
  return status;
}

}  // namespace ui
