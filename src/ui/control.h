// Control: the base of everything a dialog holds (buttons, texts, frames, check
// boxes and radio buttons, edit fields, list boxes, drop-down fields, scroll
// bars). A control has a kind, flag bits, a rectangle relative to its dialog's
// client area, a label, a button code, a user value, a link to another control
// and three colours (normal, read-only, disabled). Its virtual operations are
// enable, disable, validate, handle an event and draw.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events.h"
#include "ui/draw.h"

namespace ui {

class Dialog;

enum ControlKind : int {
  kind_close_button = 0,   // "X": cancels the dialog
  kind_static_text = 1,    // one line of text
  kind_heading = 2,        // centred text with a line under it
  kind_group_frame = 3,    // etched rectangle with its title at the top left
  kind_push_button = 4,    // reports to the dialog's owner
  kind_ok_button = 5,      // accepts the dialog ("OK")
  kind_cancel_button = 6,  // cancels the dialog ("Cancel")
  kind_check_box = 7,      // check box or radio button
  kind_edit_field = 8,     // single- or multi-line text field; also the list box
  kind_drop_down = 9,      // a field with a small button that opens a list to choose from
  kind_scroll_bar = 10,    // vertical scroll bar of a list box or multi-line field
};

// Control flag bits.
namespace flag {
constexpr std::uint8_t read_only = 0x01;
constexpr std::uint8_t disabled = 0x02;    // greyed, skipped by Tab and by clicks
constexpr std::uint8_t pressed = 0x04;     // drawn pushed in
constexpr std::uint8_t static_item = 0x08; // static texts and frames
constexpr std::uint8_t push_type = 0x10;   // Space and clicks press it
constexpr std::uint8_t active = 0x20;      // other kinds; for edit fields: a vertical scroll bar
constexpr std::uint8_t wants_keys = 0x40;  // receives the keys the dialog does not use
}  // namespace flag

// Default colours of a control's text.
constexpr int normal_ink = 0;     // black
constexpr int read_only_ink = 1;  // blue
constexpr int disabled_ink = 8;   // dark grey

// What a control hands to its handle_event.
struct UiEvent {
  enum class Type { key, press, drag, release };
  Type type = Type::key;
  platform::KeyEvent key;   // Type::key
  int x = 0, y = 0;         // absolute screen pixels (mouse events)
  bool double_click = false;  // Type::press: the second press of a double click
};

// What a control reports to its dialog (and through it to the dialog's owner).
enum class Notice {
  activated,          // a button was pressed, a check box or radio button chosen
  selection_changed,  // the user moved the selected line of a list or drop-down
  double_clicked,     // a list line was double-clicked (or Enter pressed on it, when asked for)
  text_changed,       // the user edited the text of a field
};

class Control {
 public:
  Control(int kind, std::string text, Box rect, int code);
  virtual ~Control() = default;  // "destroy"
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // --- virtual operations ---
  virtual void enable();   // clears the disabled bit
  virtual void disable();  // sets the disabled bit
  // True when the content is acceptable and has been stored in the caller's
  // variable. The dialog checks every control before it stores any (check and
  // store below), so that a dialog that stays open changes no variable.
  virtual bool validate();
  // Handles a key or mouse event; false when the control did not use it.
  virtual bool handle_event(const UiEvent& event);
  virtual void draw();

  // The two halves of validate.
  virtual bool check() { return true; }
  virtual void store() {}
  // Called when validation failed and the dialog gives this control the focus.
  virtual void validation_failed() {}
  // Called when the control gains or loses the focus.
  virtual void focus_changed(bool /*focused*/) {}

  // Whether Tab and clicks may give it the focus (texts, frames and scroll bars never take it).
  virtual bool can_take_focus() const;
  // Whether Space and clicks press it (buttons, check boxes, radio buttons).
  virtual bool is_push_type() const;
  // Whether it receives the keys the dialog does not use itself.
  virtual bool accepts_keys() const { return (flags_ & flag::wants_keys) != 0; }
  // Whether it takes Enter instead of the dialog (a list that changes directory on Enter).
  virtual bool takes_enter() const { return false; }

  // What a scroll bar linked to this control shows and moves: lines in all,
  // lines visible, the first visible line.
  virtual int scroll_total() const { return 0; }
  virtual int scroll_page() const { return 1; }
  virtual int scroll_top() const { return 0; }
  virtual void scroll_to(int /*top*/) {}

  // --- fields ---
  int kind() const { return kind_; }
  std::uint8_t flags() const { return flags_; }
  void set_flags(std::uint8_t f) { flags_ = f; }
  bool has_flag(std::uint8_t f) const { return (flags_ & f) != 0; }
  void set_flag(std::uint8_t f, bool on) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }
  bool is_disabled() const { return has_flag(flag::disabled); }
  bool is_read_only() const { return has_flag(flag::read_only); }

  Dialog* owner() const { return owner_; }
  virtual void set_owner(Dialog* d) { owner_ = d; }
  // Rectangle relative to the owner's client area, and on the screen.
  const Box& rect() const { return rect_; }
  void set_rect(const Box& r) { rect_ = r; }
  Box screen_rect() const;
  bool contains(int x, int y) const { return screen_rect().contains(x, y); }

  const std::string& text() const { return text_; }
  virtual void set_text(std::string text) { text_ = std::move(text); }
  int code() const { return code_; }
  void set_code(int c) { code_ = c; }
  long user_value() const { return user_value_; }
  void set_user_value(long v) { user_value_ = v; }
  Control* link() const { return link_; }
  void set_link(Control* c) { link_ = c; }
  int colour(int i) const { return colours_[i]; }
  void set_colours(int normal, int read_only, int disabled);
  // Text colour for the control's state: disabled, read-only or normal.
  int ink() const;

  // Whether it is its dialog's focused control.
  bool focused() const;
  // Draws the control when its dialog is on the screen.
  void redraw();
  // Reports to the dialog.
  void notify(Notice what);
  // Keeps the control out of the Tab order (read-only information lines).
  void set_skip_focus(bool skip) { skip_focus_ = skip; }
  bool skips_focus() const { return skip_focus_; }

 protected:
  int kind_;
  std::uint8_t flags_ = 0;
  Dialog* owner_ = nullptr;
  Box rect_;
  std::string text_;
  int code_;
  long user_value_ = 0;
  Control* link_ = nullptr;
  int colours_[3] = {normal_ink, read_only_ink, disabled_ink};
  bool skip_focus_ = false;
};

}  // namespace ui
