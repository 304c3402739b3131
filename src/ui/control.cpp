/*
 * Holds the state and default behaviour that every dialog control shares. A control stores its
 * rectangle relative to its owner and asks the owner for the screen origin, the focus and whether
 * it may draw, so most of these calls also work, with less effect, before it is inserted. State
 * changes go through redraw, and user actions go back to the dialog through notify.
 */
#include "ui/control.h"

#include "ui/dialog.h"

namespace ui {

Control::Control(int kind, std::string text, Box rect, int code)
    : kind_(kind), rect_(rect), text_(std::move(text)), code_(code) {
  // Texts and frames start with static_item alone and all other kinds with active; derived
  // constructors add their bits afterwards.
  const bool is_static = kind == kind_static_text || kind == kind_heading || kind == kind_group_frame;
  flags_ = is_static ? flag::static_item : flag::active;
}

void Control::enable() {
  flags_ &= static_cast<std::uint8_t>(~flag::disabled);
  redraw();
}

void Control::disable() {
  flags_ |= flag::disabled;
  redraw();
}

bool Control::validate() {
  // A failed check leaves the caller's variable as it was.
  if (!check()) return false;
  store();
  return true;
}

bool Control::handle_event(const UiEvent&) { return false; }

void Control::draw() {}

bool Control::can_take_focus() const {
  if (skip_focus_) return false;
  return kind_ != kind_static_text && kind_ != kind_heading && kind_ != kind_group_frame &&
         kind_ != kind_scroll_bar;
}

bool Control::is_push_type() const {
  const bool button_like = kind_ == kind_close_button || kind_ == kind_push_button || kind_ == kind_ok_button ||
                           kind_ == kind_cancel_button || kind_ == kind_check_box;
  return button_like && has_flag(flag::push_type);
}

Box Control::screen_rect() const {
  if (owner_ == nullptr) return rect_;
  return rect_.moved(owner_->origin_x(), owner_->origin_y());
}

void Control::set_colours(int normal, int read_only, int disabled) {
  // The mask keeps each colour in 0..15, so 31 is stored as 15.
  colours_[0] = normal & 15;
  colours_[1] = read_only & 15;
  colours_[2] = disabled & 15;
}

int Control::ink() const {
  // Disabled is tested first, so it wins when both bits are set.
  if (is_disabled()) return colours_[2];
  if (is_read_only()) return colours_[1];
  return colours_[0];
}

bool Control::focused() const { return owner_ != nullptr && owner_->focused() == this; }

void Control::redraw() {
  if (owner_ != nullptr && owner_->is_open()) draw();
}

void Control::notify(Notice what) {
  if (owner_ != nullptr) owner_->notify(*this, what);
}

}  // namespace ui
