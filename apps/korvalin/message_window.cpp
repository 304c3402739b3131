/*
 * Draws a modal message box straight onto the screen framebuffer and runs its own input loop until
 * a button has been chosen. The box is sized from the text, and the pixels beneath it, the drawing
 * state and the help context are saved first and put back last, so the caller's screen continues
 * as if nothing had been drawn. Keyboard and mouse both end the loop by setting the same answer,
 * the identifier of a button.
 */
#include "message_window.h"

#include <algorithm>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "shell/report_message.h"
#include "ui/help.h"
#include "ui/hot_keys.h"

namespace korvalin {

namespace {
namespace colour = platform::colour;

// Starts with one empty line, so an empty text still gives one line and a closing newline adds an
// empty one: "a\nb" gives two lines, "a\n" gives "a" and "".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

struct Button {
  const char* label;
  int id;
  int x1, y1, x2, y2;
};
}  // namespace

int show_message_window(int kind, const std::string& text, int topic) {
  platform::Framebuffer& fb = platform::screen();
  const platform::DrawingState saved_state = fb.state();
  const int saved_context = ui::help_context();
  ui::set_help_context(topic);

  const std::vector<std::string> lines = split_lines(text);
  std::size_t longest = std::string(shell::message_caption(kind)).size();
  for (const auto& l : lines) longest = std::max(longest, l.size());
  // Eight pixels a character plus a margin of 16 on both sides, so 40 characters give 352. The
  // caption counts as a line here, which keeps a long caption over a short text inside the box.
  const int width = std::clamp(static_cast<int>(longest) * 8 + 32, 200, 620);
  // Two lines give 84: the text starts at 22 and takes 20, and the buttons start at 58.
  const int height = static_cast<int>(lines.size()) * 10 + 64;
  const int x = (platform::max_x - width) / 2, y = (platform::max_y - height) / 2;
  // Must be taken before the first bar is drawn, or the box itself would be saved as the
  // background.
  const platform::SavedRect under = platform::save_rect(fb, x, y, x + width, y + height);

  // The caller may have left any viewport, font or write mode, so each setting the box relies on
  // is set here.
  platform::set_viewport(fb, 0, 0, platform::max_x, platform::max_y, true);
  platform::set_text_style(fb, platform::Font::bitmap, platform::TextDirection::horizontal, 1);
  platform::set_text_justify(fb, platform::HorizontalJustify::left, platform::VerticalJustify::top);
  platform::set_write_mode(fb, platform::WriteMode::copy);
  platform::set_line_style(fb, platform::LineStyle::solid);
  platform::set_fill_style(fb, platform::FillStyle::solid, colour::light_grey);
  platform::bar(fb, x, y, x + width, y + height);
  platform::set_fill_style(fb, platform::FillStyle::solid, kind == shell::message_information ? colour::blue : colour::red);
  platform::bar(fb, x, y, x + width, y + 12);
  platform::set_colour(fb, colour::black);
  platform::rectangle(fb, x, y, x + width, y + height);
  platform::set_colour(fb, colour::white);
  platform::set_text_justify(fb, platform::HorizontalJustify::centre, platform::VerticalJustify::top);
  platform::out_text_xy(fb, x + width / 2, y + 3, shell::message_caption(kind));
  platform::set_text_justify(fb, platform::HorizontalJustify::left, platform::VerticalJustify::top);
  platform::set_colour(fb, colour::black);
  for (std::size_t i = 0; i < lines.size(); ++i)
    platform::out_text_xy(fb, x + 16, y + 22 + 10 * static_cast<int>(i), lines[i]);

  std::vector<Button> buttons;
  if (kind == shell::message_retry) {
    buttons = {{"Retry", shell::button_retry, 0, 0, 0, 0}, {"Cancel", shell::button_cancel, 0, 0, 0, 0}};
  } else {
    buttons = {{"Ok", shell::button_ok, 0, 0, 0, 0}};
  }
  const int bw = 72, gap = 16;
  // Centres the row of buttons: in a box 200 wide one button starts 64 from the left edge, two
  // start 20 from it.
  int bx = x + (width - static_cast<int>(buttons.size()) * bw - (static_cast<int>(buttons.size()) - 1) * gap) / 2;
  for (Button& b : buttons) {
    b.x1 = bx;
    b.y1 = y + height - 26;
    b.x2 = bx + bw;
    b.y2 = y + height - 10;
    bx += bw + gap;
  }
  std::size_t focus = 0;
  auto draw_buttons = [&] {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const Button& b = buttons[i];
      platform::set_fill_style(fb, platform::FillStyle::solid, i == focus ? colour::light_green : colour::white);
      platform::bar(fb, b.x1, b.y1, b.x2, b.y2);
      platform::set_colour(fb, colour::black);
      platform::rectangle(fb, b.x1, b.y1, b.x2, b.y2);
      platform::set_text_justify(fb, platform::HorizontalJustify::centre, platform::VerticalJustify::top);
      platform::out_text_xy(fb, (b.x1 + b.x2) / 2, b.y1 + 5, b.label);
      platform::set_text_justify(fb, platform::HorizontalJustify::left, platform::VerticalJustify::top);
    }
  };
  draw_buttons();
  platform::beep();

  int answer = 0;
  // Zero means undecided, so a button identifier must not be zero or its button could not close
  // the window.
  while (answer == 0) {
    if (platform::key_available()) {
      const platform::KeyEvent k = platform::read_key();
      if (ui::handle_hot_key(k)) continue;
      if (k.character == 13 || k.character == ' ') answer = buttons[focus].id;
      else if (k.character == 27) answer = kind == shell::message_retry ? shell::button_cancel : shell::button_ok;
      else if (k.scan == platform::scan::tab || k.scan == platform::scan::right || k.scan == platform::scan::left) {
        // Left steps forward just as Right does; with at most two buttons the result is the same,
        // and a single button keeps the focus.
        focus = (focus + 1) % buttons.size();
        draw_buttons();
      }
      continue;
    }
    const platform::MouseState m = platform::mouse_state();
    if (m.buttons) {
      // The position was read before this wait, so the place of the press decides, not the place
      // of the release. A press outside the buttons leaves the answer at zero and the loop goes
      // on.
      platform::wait_buttons_released();
      for (const Button& b : buttons)
        if (m.x >= b.x1 && m.x <= b.x2 && m.y >= b.y1 && m.y <= b.y2) answer = b.id;
      continue;
    }
    // Reached only when neither a key nor a mouse button is pending; without it the loop would
    // spin.
    platform::wait_for_input();
  }
  platform::restore_rect(fb, under);
  fb.state() = saved_state;
  ui::set_help_context(saved_context);
  return answer;
}

}  // namespace korvalin
