// Message boxes: a small centred window with up to five lines of text and a
// row of buttons chosen by style bits, which sounds the speaker (1600 Hz,
// 100 ms) when it opens and returns the code of the button that closed it.
// The shell's report_message shows its messages in them once graphics is up.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/report_message.h"
#include "ui/dialog.h"

namespace ui {

// Button codes; style bit n gives the button with code n + 1.
enum MessageButton : int {
  mb_ok = 1,      // accepting kind
  mb_yes = 2,
  mb_no = 3,
  mb_abort = 4,
  mb_retry = 5,
  mb_ignore = 6,
  mb_cancel = 7,  // cancelling kind
};

// Styles.
constexpr int mb_style_ok = 1;
constexpr int mb_style_yes_no = 6;
constexpr int mb_style_abort_retry_ignore = 56;
constexpr int mb_style_ok_cancel = 65;
constexpr int mb_style_yes_no_cancel = 70;
constexpr int mb_style_retry_cancel = 80;

constexpr int max_message_lines = 5;
constexpr int message_button_width = 56;  // pixels
constexpr int message_button_gap = 15;    // pixels between buttons

class MessageBox : public Dialog {
 public:
  // No title gives "Error"; no text "An unknown error occured.".
  MessageBox(const std::string& title, const std::string& text, int style, int help_topic);

  // The lines shown (at most five) and the button codes, left to right.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<int>& buttons() const { return buttons_; }

 protected:
  // Enter presses the focused button; Esc gives Cancel, else No, else Abort, else Ok.
  bool handle_key(const platform::KeyEvent& key) override;
  // The first letter of a button's text presses it.
  bool handle_other_key(const platform::KeyEvent& key) override;
  bool command(Control& control, Notice what) override;

 private:
  std::vector<std::string> lines_;
  std::vector<int> buttons_;
};

// The size a message box takes for `title` and `text`: height 20 x (shown lines - 1)
// + 95; width the largest of 200, the title width + 60 and the longest line's
// width + 60, at most the screen width - 40.
Box message_box_rect(const std::string& title, const std::string& text);

// Shows a message box and returns the code of the button that closed it.
// Without a display (graphics not up) the message is written on the console
// instead ("\n%s: %s\nPress any key to continue...") and the result is 1.
int message_box(const std::string& title, const std::string& text, int style,
                int help_topic = platform::message_help_topic);

// The handler of report_message that shows each message in a message box:
// kind -2 "Error" with Retry and Cancel, -1 "Information", 0 "WARNING", any
// other "ERROR", each with Ok. Returns the shell's button identifiers (Retry 5,
// Cancel platform::button_cancel, Ok 1).
int message_box_handler(int kind, const std::string& text, int topic);

// Makes report_message show its messages in message boxes on `display`
// (attaching it as the program's display when it is not). Returns the handler it replaced.
platform::MessageHandler install_message_box_handler(platform::Display& display);

}  // namespace ui
