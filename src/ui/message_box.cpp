/*
 * Builds a modal box from a text and a style, and turns the way it is closed into a button code.
 * The same line splitting serves both the size calculation and the constructor, so the window fits
 * the rows put in it. Keys and button presses end the dialog with a code, which message_box
 * returns after run. The report_message handler at the end goes through message_box too, so it
 * shares its console form.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <cctype>

#include <cstdio>

#include "platform/console.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/scan_codes.h"
#include "ui/builders.h"

namespace ui {

namespace scan = platform::scan;

namespace {

const char* const button_texts[7] = {"Ok", "Yes", "No", "Abort", "Retry", "Ignore", "Cancel"};

std::string title_or_default(const std::string& title) { return title.empty() ? "Error" : title; }
std::string text_or_default(const std::string& text) { return text.empty() ? "An unknown error occured." : text; }

// Characters of the longest line the widest box shows.
std::size_t line_columns() {
  // The 40 and 60 are the screen margin and text margin that message_box_rect uses, so a full line
  // still fits the widest box. With a 640-pixel screen and an 8-pixel letter this gives 540 / 8 =
  // 67. The lower limit of 1 prevents a division by zero.
  return static_cast<std::size_t>((platform::screen_width - 40 - 60) / std::max(1, text_pixels("W")));
}

// One line as lines of at most `columns` characters, broken after a "/" or at a
// blank, so that a long path is shown whole; a stretch without either is
// shortened in its middle, which keeps its end (the file name) in sight.
std::vector<std::string> wrap_line(const std::string& line, std::size_t columns) {
  std::vector<std::string> out;
  std::string rest = line;
  while (rest.size() > columns) {
    std::size_t cut = std::string::npos;
    // Searches backwards for the last break that fits, but not in the first third, which would
    // leave a very short line. With 30 columns, i runs from 30 down to 11. Reading rest[columns]
    // is valid because rest is longer than that.
    for (std::size_t i = columns; i > columns / 3; --i) {
      if (rest[i - 1] == '/' || rest[i] == ' ') {
        cut = i;
        break;
      }
    }
    if (cut == std::string::npos) {
      // Everything still left goes into this one shortened line, so later breaks in it are not
      // used.
      out.push_back(platform::shorten_middle(rest, columns));
      return out;
    }
    out.push_back(rest.substr(0, cut));
    // A blank at the break is dropped, while a slash stays at the end of the line before it. At
    // least one character goes each time, so the loop ends.
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back(rest);
  return out;
}

// The text split at line feeds, long lines wrapped; at most five lines. When
// wrapping would need more than five, each long line is shortened in its
// middle instead.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> given;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    // An empty text or a line feed at the end still gives an empty line, so the result has at
    // least one line.
    given.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const std::size_t columns = line_columns();
  std::vector<std::string> out;
  for (const std::string& l : given)
    for (std::string& piece : wrap_line(l, columns)) out.push_back(std::move(piece));
  if (out.size() > static_cast<std::size_t>(max_message_lines)) {
    out.clear();
    for (const std::string& l : given) out.push_back(platform::shorten_middle(l, columns));
  }
  // Still needed after shortening, since the text itself may have more than five lines; the later
  // ones are dropped.
  if (out.size() > static_cast<std::size_t>(max_message_lines)) out.resize(static_cast<std::size_t>(max_message_lines));
  return out;
}

}  // namespace

Box message_box_rect(const std::string& title, const std::string& text) {
  const std::vector<std::string> lines = split_lines(text_or_default(text));
  std::size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  // Three lines give 20 * 2 + 95 = 135 pixels.
  const int h = 20 * (static_cast<int>(lines.size()) - 1) + 95;
  const int w_letter = text_pixels("W");
  int w = std::max({200, text_pixels(title_or_default(title)) + 60, static_cast<int>(longest) * w_letter + 60});
  w = std::min(w, platform::screen_width - 40);
  const int x = (platform::screen_width - w) / 2, y = (platform::screen_height - h) / 2;
  // The corners are inclusive, hence the - 1.
  return {x, y, x + w - 1, y + h - 1};
}

// The base class is constructed before lines_, so the rectangle has to be worked out from the raw
// text and cannot use the stored lines.
MessageBox::MessageBox(const std::string& title, const std::string& text, int style, int help_topic)
    : Dialog(help_topic, message_box_rect(title, text).x1, message_box_rect(title, text).y1,
             message_box_rect(title, text).x2, message_box_rect(title, text).y2, title_or_default(title), 7, 0, 12),
      lines_(split_lines(text_or_default(text))) {
  const int w = width(), h = height();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int y = 35 + 20 * static_cast<int>(i);
    insert(create_button(kind_static_text, lines_[i], 30, y, w - 31, y + 14, 1000));
  }
  // Style 70 is 2 + 4 + 64, bits 1, 2 and 6, which gives codes 2, 3 and 7: Yes, No, Cancel. Higher
  // bits are ignored.
  for (int bit = 0; bit < 7; ++bit)
    if (style & (1 << bit)) buttons_.push_back(bit + 1);
  // Keeps buttons_ from being empty, which handle_key relies on when it takes the first button.
  if (buttons_.empty()) buttons_.push_back(mb_ok);
  const int n = static_cast<int>(buttons_.size());
  // Three buttons take 3 * 56 + 2 * 15 = 198 pixels, which just fits the minimum width of 200.
  const int total = n * message_button_width + (n - 1) * message_button_gap;
  int x = (w - total) / 2;
  for (int code : buttons_) {
    const int kind = code == mb_ok ? kind_ok_button : code == mb_cancel ? kind_cancel_button : kind_push_button;
    insert(create_button(kind, button_texts[code - 1], x, h - 34, x + message_button_width - 1, h - 17, code));
    x += message_button_width + message_button_gap;
  }
}

// Yes, No, Abort, Retry and Ignore all end the box as accepted, so the closing code tells them
// apart. Ok and Cancel have kinds of their own and are reported as not handled here.
bool MessageBox::command(Control& control, Notice what) {
  if (what == Notice::activated && control.kind() == kind_push_button) {
    end(dialog_accepted, control.code());
    return true;
  }
  return false;
}

bool MessageBox::handle_key(const platform::KeyEvent& k) {
  if (k.scan == scan::enter && k.character == 13) {
    if (Control* f = focused()) {
      activate(*f);
      return true;
    }
  }
  if (k.scan == scan::esc) {
    // The order decides: Abort, Retry, Ignore closes with Abort, and Yes, No with No. A box with
    // Ok but none of the first three counts as accepted.
    for (int code : {mb_cancel, mb_no, mb_abort, mb_ok}) {
      if (std::find(buttons_.begin(), buttons_.end(), code) != buttons_.end()) {
        end(code == mb_ok ? dialog_accepted : dialog_cancelled, code);
        return true;
      }
    }
    // Reached when the box has only Yes, Retry or Ignore buttons; Esc then still closes it, with
    // the leftmost code.
    end(dialog_cancelled, buttons_.front());
    return true;
  }
  return Dialog::handle_key(k);
}

bool MessageBox::handle_other_key(const platform::KeyEvent& k) {
  if (k.character == 0) return false;
  const int c = std::toupper(k.character);
  for (const auto& ctl : controls()) {
    const int kind = ctl->kind();
    // Skips the message rows, whose first letter must not act as a shortcut. The seven button
    // texts start with different letters, so a letter matches one button at most.
    if (kind != kind_ok_button && kind != kind_cancel_button && kind != kind_push_button) continue;
    if (!ctl->text().empty() && std::toupper(static_cast<unsigned char>(ctl->text()[0])) == c) {
      press_visibly(*ctl);
      return true;
    }
  }
  return false;
}

int message_box(const std::string& title, const std::string& text, int style, int help_topic) {
  // Too many open windows also lead to the console. The answer is then Ok whatever the style, so a
  // caller offering Yes and No must expect a code it did not offer.
  if (platform::attached_display() == nullptr || open_window_count() >= max_open_windows) {
    // The console form, as before graphics is up.
    std::fprintf(stderr, "\n%s: %s\nPress any key to continue...", title_or_default(title).c_str(),
                 text_or_default(text).c_str());
    std::fflush(stderr);
    platform::wait_for_console_key();
    std::fputs("\n", stderr);
    return mb_ok;
  }
  MessageBox box(title, text, style, help_topic);
  platform::beep();
  box.run();
  return box.closing_code();
}

int message_box_handler(int kind, const std::string& text, int topic) {
  const int style = kind == platform::message_retry ? mb_style_retry_cancel : mb_style_ok;
  const int code = message_box(platform::message_caption(kind), text, style, topic);
  // Only Cancel needs translating; Retry and Ok are passed on with their own codes.
  return code == mb_cancel ? platform::button_cancel : code;
}

platform::MessageHandler install_message_box_handler(platform::Display& display) {
  if (platform::attached_display() != &display) platform::attach_display(&display);
  return platform::set_message_handler(message_box_handler);
}

}  // namespace ui
