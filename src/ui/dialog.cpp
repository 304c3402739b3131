/*
 * Runs a modal dialog: it owns the controls, moves the focus among them, turns keys and mouse
 * presses into control events, and decides when the dialog may close. Input enters in run, goes to
 * handle_key or handle_press, and from there to a control or to activate. Closing goes through
 * end, which only marks the dialog as closing; the loop in run then takes it off the screen and
 * returns the result. On acceptance every control is checked before any is stored.
 */
#include "ui/dialog.h"

#include <cstdlib>

#include "platform/input.h"
#include "platform/scan_codes.h"
#include "platform/report_message.h"
#include "ui/controls.h"
#include "ui/hot_keys.h"
#include "ui/ui_state.h"

namespace ui {

namespace scan = platform::scan;
using platform::mouse::left;

Dialog::Dialog(int help_topic, int x1, int y1, int x2, int y2, std::string title, int fill, int ink,
               int title_colours)
    : Window(help_topic, x1, y1, x2, y2, std::move(title), fill, ink, title_colours) {}

Dialog::~Dialog() {
  // Close first, so that the controls are still there while the screen is put back.
  close();
}

Control* Dialog::insert(std::unique_ptr<Control> control) {
  if (!control) return nullptr;
  // The owner must be set before drawing, since the control takes its screen position from it.
  control->set_owner(this);
  controls_.push_back(std::move(control));
  Control* c = controls_.back().get();
  if (is_open()) c->draw();
  return c;
}

// Codes need not be unique; the control inserted first wins.
Control* Dialog::find(int code) const {
  for (const auto& c : controls_)
    if (c->code() == code) return c.get();
  return nullptr;
}

Control* Dialog::focused() const {
  return focus_ >= 0 && focus_ < static_cast<int>(controls_.size()) ? controls_[static_cast<std::size_t>(focus_)].get()
                                                                      : nullptr;
}

int Dialog::focus_index_of(const Control* c) const {
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].get() == c) return static_cast<int>(i);
  return -1;
}

void Dialog::set_focus(Control* control) {
  const int i = focus_index_of(control);
  // A null or foreign control has index -1, and that test comes first so that `control` is not
  // followed when null.
  if (i < 0 || !control->can_take_focus() || control->is_disabled() || i == focus_) return;
  Control* before = focused();
  // Changed before the callbacks and redraws, because controls ask focused() while drawing: the
  // old one must already see that it lost the focus.
  focus_ = i;
  if (before != nullptr) before->focus_changed(false);
  control->focus_changed(true);
  if (before != nullptr) before->redraw();
  control->redraw();
}

void Dialog::focus_next(int direction) {
  const int n = static_cast<int>(controls_.size());
  if (n == 0) return;
  // With no focus yet, going forward starts at -1 so that the first step reaches 0, and going
  // backward starts at 0 so that it reaches the last control.
  int i = focus_ < 0 ? (direction > 0 ? -1 : 0) : focus_;
  for (int step = 0; step < n; ++step) {
    // The second modulo handles negative values: from 0 backwards with 4 controls, -1 % 4 is -1,
    // and (-1 + 4) % 4 is 3.
    i = ((i + direction) % n + n) % n;
    Control* c = controls_[static_cast<std::size_t>(i)].get();
    if (c->can_take_focus() && !c->is_disabled()) {
      set_focus(c);
      return;
    }
  }
}

void Dialog::draw() {
  Window::draw();
  for (const auto& c : controls_) c->draw();
}

void Dialog::notify(Control& control, Notice what) { command(control, what); }

bool Dialog::command(Control& control, Notice what) {
  // The owner's handler goes first and can suppress the default by returning true; otherwise an
  // activated push button accepts the dialog with its own code.
  if (on_command_ && on_command_(*this, control, what)) return true;
  if (what == Notice::activated && control.kind() == kind_push_button) {
    end(dialog_accepted, control.code());
    return true;
  }
  return false;
}

bool Dialog::close_query(int result) { return !on_close_query_ || on_close_query_(*this, result); }

// Esc has no button of its own, so it borrows the code of the Cancel button, else that of the
// close button, else 0.
int Dialog::cancel_code() const {
  for (const auto& c : controls_)
    if (c->kind() == kind_cancel_button) return c->code();
  for (const auto& c : controls_)
    if (c->kind() == kind_close_button) return c->code();
  return 0;
}

int Dialog::accept_code() const {
  for (const auto& c : controls_)
    if (c->kind() == kind_ok_button) return c->code();
  return 0;
}

bool Dialog::end(int result, int code) {
  if (result == dialog_accepted) {
    for (const auto& c : controls_) {
      if (!c->check()) {
        Control* failed = c.get();
        Control* before = focused();
        if (before != failed) {
          // Cleared first, so that set_focus finds no earlier control and does not report the loss
          // of focus a second time. If the failed control cannot take the focus, none has it
          // afterwards.
          focus_ = -1;
          if (before != nullptr) {
            before->focus_changed(false);
            before->redraw();
          }
          set_focus(failed);
        }
        failed->validation_failed();
        platform::beep();
        return false;
      }
    }
  }
  // Asked after the checks and before storing, so a handler that refuses sees acceptable contents
  // and leaves the callers' variables unchanged.
  if (!close_query(result)) return false;
  if (result == dialog_accepted)
    for (const auto& c : controls_) c->store();
  result_ = result;
  closing_code_ = code;
  // Only a mark: the controls stay in place while the handlers that led here return.
  closing_ = true;
  return true;
}

void Dialog::activate(Control& control) {
  if (control.is_disabled()) return;
  switch (control.kind()) {
    case kind_close_button:
    case kind_cancel_button:
      end(dialog_cancelled, control.code());
      break;
    case kind_ok_button:
      end(dialog_accepted, control.code());
      break;
    case kind_check_box:
      // Changed before the report, so the handler already sees the new choice.
      static_cast<CheckBox&>(control).press();
      notify(control, Notice::activated);
      break;
    default:
      notify(control, Notice::activated);
      break;
  }
}

void Dialog::press_visibly(Control& control) {
  control.set_flag(flag::pressed, true);
  control.redraw();
  // A key press has no release to wait for, so the pushed look is held for a fixed time to be
  // seen.
  delay_ms(press_show_ms);
  control.set_flag(flag::pressed, false);
  control.redraw();
  activate(control);
}

Control* Dialog::control_at(int x, int y) const {
  // Later controls lie on top of earlier ones (radio buttons inside a frame).
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* c = it->get();
    // Disabled controls are passed over rather than ending the search, so a press can reach an
    // enabled control beneath.
    if (!c->contains(x, y) || c->is_disabled()) continue;
    const int k = c->kind();
    if (k == kind_static_text || k == kind_heading || k == kind_group_frame) continue;
    return c;
  }
  return nullptr;
}

// The order sets the priority: Esc, Enter, Tab and the hot keys are taken before the focused
// control sees anything, and only a control whose takes_enter() is true gets Enter.
bool Dialog::handle_key(const platform::KeyEvent& k) {
  Control* f = focused();
  if (k.scan == scan::esc) {
    end(dialog_cancelled, cancel_code());
    return true;
  }
  if (k.scan == scan::enter && k.character == 13) {
    if (f != nullptr && f->takes_enter()) {
      f->handle_event(UiEvent{UiEvent::Type::key, k});
      return true;
    }
    end(dialog_accepted, accept_code());
    return true;
  }
  if (k.scan == scan::tab && (k.character == 9 || k.character == 0)) {
    // Character 9 is plain Tab and goes forward; character 0 goes back.
    focus_next(k.character == 9 ? 1 : -1);
    return true;
  }
  // F1 shows the help of the dialog's topic (current while it is open); Alt+P saves the screen.
  if (handle_hot_key(k)) return true;
  if (k.character == ' ' && f != nullptr && f->is_push_type()) {
    // Space on a disabled button is still used up, so it does not reach the handlers below.
    if (!f->is_disabled()) press_visibly(*f);
    return true;
  }
  if (f != nullptr && !f->is_disabled() && f->accepts_keys() && f->handle_event(UiEvent{UiEvent::Type::key, k}))
    return true;
  return handle_other_key(k);
}

void Dialog::handle_press(int x, int y) {
  Control* c = control_at(x, y);
  const std::uint32_t now = platform::ticks_ms();
  // The unsigned difference stays right when the millisecond counter wraps: now = 5 and last =
  // 0xFFFFFFFB give 10.
  const bool dbl = last_press_valid_ && c != nullptr && c == last_press_control_ &&
                   now - last_press_ms_ <= static_cast<std::uint32_t>(double_click_ms) &&
                   std::abs(x - last_press_x_) <= 4 && std::abs(y - last_press_y_) <= 4;
  // A double click ends the pair: a third press starts a new one.
  last_press_valid_ = !dbl;
  last_press_control_ = c;
  last_press_ms_ = now;
  last_press_x_ = x;
  last_press_y_ = y;
  if (c == nullptr) {
    if (press_outside_controls(x, y)) return;
    // Waits for the button and discards its release, so that it is not taken for the end of a
    // later press.
    platform::wait_buttons_released();
    platform::take_releases(left);
    return;
  }

  if (c->is_push_type()) {
    // Pushed in while the pointer is over it; activated when released over it.
    set_focus(c);
    bool inside = true;
    c->set_flag(flag::pressed, true);
    c->redraw();
    for (;;) {
      const platform::MouseState m = platform::mouse_state();
      if ((m.buttons & left) == 0) break;
      const bool now_inside = c->contains(m.x, m.y);
      // Redraws only when the pointer crosses the edge, not at every movement.
      if (now_inside != inside) {
        inside = now_inside;
        c->set_flag(flag::pressed, inside);
        c->redraw();
      }
      if (platform::key_available()) {
        // A key came while the button is held: wait for the release without it.
        platform::wait_buttons_released();
        break;
      }
      platform::wait_for_input();
    }
    int rx = 0, ry = 0;
    const bool released = platform::take_releases(left, &rx, &ry) > 0;
    c->set_flag(flag::pressed, false);
    c->redraw();
    // The place of the release decides, not the last position seen, so sliding off the button
    // before letting go cancels the press.
    if (released && c->contains(rx, ry)) activate(*c);
    return;
  }

  // A scroll bar refuses the focus but still gets the events below, so the list keeps the focus
  // while it is scrolled.
  if (c->can_take_focus()) set_focus(c);
  c->handle_event(UiEvent{UiEvent::Type::press, {}, x, y, dbl});
  int lx = x, ly = y;
  for (;;) {
    const platform::MouseState m = platform::mouse_state();
    if ((m.buttons & left) == 0) break;
    if (m.x != lx || m.y != ly) {
      lx = m.x;
      ly = m.y;
      c->handle_event(UiEvent{UiEvent::Type::drag, {}, m.x, m.y});
    }
    // The control's handler may have ended the dialog, for instance on a double click; no further
    // drags are followed then.
    if (closing_ || platform::key_available()) {
      platform::wait_buttons_released();
      break;
    }
    platform::wait_for_input();
  }
  int rx = lx, ry = ly;
  platform::take_releases(left, &rx, &ry);
  // The pointer may have moved between the last look and the release.
  if (rx != lx || ry != ly) c->handle_event(UiEvent{UiEvent::Type::drag, {}, rx, ry});
  // Sent however the loop ended, because a scroll bar leaves its dragging state only on a release.
  c->handle_event(UiEvent{UiEvent::Type::release, {}, rx, ry});
}

int Dialog::run() {
  if (controls_.empty()) return dialog_empty;
  if (!open()) {
    platform::report_message(platform::message_error, "Internal error 'uiwinstk'");
    return dialog_cancelled;
  }
  // Cleared at each start, so a dialog that was closed can be run again. The result starts as
  // cancelled.
  closing_ = false;
  result_ = dialog_cancelled;
  closing_code_ = 0;
  last_press_valid_ = false;
  // Focus the first control that may take it.
  Control* before = focused();
  // Drops any focus set earlier, so the search begins at the first control and that one is told it
  // gained the focus.
  focus_ = -1;
  if (before != nullptr) before->focus_changed(false);
  focus_next(1);
  draw();
  opened();

  // Stand-alone scroll bars follow the lines of the control they move.
  auto follow = [this] {
    // Redrawn after every event, because a list can move its lines by keys without telling the
    // bar.
    for (const auto& c : controls_)
      if (c->kind() == kind_scroll_bar && !closing_) c->redraw();
  };
  // Presses are looked at before keys: the input layer hands over one event at
  // a time, so this keeps their order, and a press that came before the end of
  // scripted input is not lost to the Esc that the end reads as.
  while (!closing_) {
    int x = 0, y = 0;
    if (platform::take_presses(left, &x, &y) > 0) {
      handle_press(x, y);
      follow();
      continue;
    }
    if (platform::key_available()) {
      handle_key(platform::read_key());
      follow();
      continue;
    }
    // Releases without a press of ours and other buttons are not used.
    platform::take_releases(left);
    platform::take_presses(platform::mouse::right);
    platform::take_releases(platform::mouse::right);
    idle();
    // idle() may have ended the dialog; without this test the loop would first wait for another
    // input.
    if (closing_) break;
    platform::wait_for_input();
  }
  close();
  return result_;
}

}  // namespace ui
