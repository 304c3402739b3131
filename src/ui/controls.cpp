/*
 * Draws the simple controls and keeps the state of check boxes, radio groups and scroll bars.
 * Drawing starts from screen_rect and works inwards, with later strokes covering earlier ones, so
 * the order of the calls matters. A radio group keeps its choice in its head, the first member,
 * and the others reach it through a plain pointer, so the members must live equally long. A scroll
 * bar holds no position of its own: it reads the linked control's line numbers each time and sends
 * changes back through scroll_to.
 */
#include "ui/controls.h"

#include <algorithm>

#include "platform/colours.h"
#include "platform/input.h"
#include "ui/dialog.h"

namespace ui {

namespace col = platform::colour;

namespace {

std::string default_text(int kind, std::string text) {
  if (!text.empty()) return text;
  switch (kind) {
    case kind_close_button: return "X";
    case kind_ok_button: return "OK";
    case kind_cancel_button: return "Cancel";
    default: return text;
  }
}

// Left edge of `text` centred in `b`, never left of the box.
int centred_x(const Box& b, const std::string& text) {
  // Text wider than the box would give a negative offset; the max pins it to the left edge, so its
  // beginning stays visible.
  return b.x1 + std::max(0, (b.width() - text_pixels(text)) / 2);
}

// The + 1 rounds an odd remainder downwards on the screen: 5 spare rows put the text 3 rows below
// the top.
int centred_y(const Box& b) { return b.y1 + (b.height() - char_height + 1) / 2; }

}  // namespace

// --- Button -----------------------------------------------------------------

Button::Button(int kind, std::string text, Box rect, int code)
    : Control(kind, default_text(kind, std::move(text)), rect, code) {
  flags_ |= flag::push_type;
}

void Button::draw() {
  const Box b = screen_rect();
  const bool down = has_flag(flag::pressed);
  fill_box(b, col::light_grey);
  frame_box(b, focused() ? col::black : col::dark_grey);
  if (focused()) frame_box(b.inset(1), col::black);
  // The focused button has a second black frame, so its face starts one pixel further in.
  const Box face = focused() ? b.inset(2) : b.inset(1);
  bevel(face, !down);
  const int shift = down ? 1 : 0;
  const Box inner = face.inset(1);
  const int x = centred_x(inner, text_) + shift, y = centred_y(inner) + shift;
  // The white copy goes one pixel right and down and is drawn first; the grey text then covers
  // most of it and looks engraved.
  if (is_disabled()) draw_text(x + 1, y + 1, text_, col::white, inner);
  draw_text(x, y, text_, ink(), inner);
  if (focused() && !is_disabled()) dotted_frame(inner.inset(1), col::black);
}

// --- StaticText, GroupFrame ---------------------------------------------------

StaticText::StaticText(int kind, std::string text, Box rect, int code) : Control(kind, std::move(text), rect, code) {}

void StaticText::draw() {
  const Box b = screen_rect();
  const int fill = owner_ != nullptr ? owner_->fill_colour() : col::light_grey;
  fill_box(b, fill);
  if (kind_ == kind_heading) {
    // Three rows are set aside for the gap and the line under the text, so text and line are
    // centred together.
    const int y = b.y1 + std::max(0, (b.height() - char_height - 3) / 2);
    draw_text(centred_x(b, text_), y, text_, ink(), b);
    hline(b.x1, b.x2, std::min(b.y2, y + char_height + 2), ink());
  } else {
    draw_text(b.x1, centred_y(b), text_, ink(), b);
  }
}

GroupFrame::GroupFrame(std::string title, Box rect, int code)
    : Control(kind_group_frame, std::move(title), rect, code) {}

void GroupFrame::draw() {
  // The frame line runs through the middle of the title's height.
  const Box b = screen_rect();
  const Box line{b.x1, b.y1 + char_height / 2, b.x2, b.y2};
  etched_frame(line);
  if (!text_.empty()) {
    const int fill = owner_ != nullptr ? owner_->fill_colour() : col::light_grey;
    // This box is filled after the frame is drawn, to break the frame line behind the title.
    const Box label{b.x1 + 6, b.y1, b.x1 + 9 + text_pixels(text_), b.y1 + char_height};
    fill_box(label, fill);
    draw_text(label.x1 + 2, b.y1, text_, ink(), label);
  }
}

// --- CheckBox ---------------------------------------------------------------

CheckBox::CheckBox(int x, int y, std::string text, int style, int* selection, int initial, int members, int code)
    : Control(kind_check_box, std::move(text), Box{}, code), style_(style == style_radio ? style_radio : style_check),
      selection_(selection) {
  flags_ |= flag::push_type;
  // Measured from text_ because the parameter has already been moved from. Corners are inclusive,
  // hence the - 1: a 40-pixel text at x = 10 ends at 10 + 40 + 18 - 1 = 67, which is 58 pixels
  // wide.
  rect_ = Box{x, y, x + text_pixels(text_) + text_offset - 1, y + height_pixels - 1};
  // With members = -3 the head gets number 3 and step -1, so the buttons joined next become 2 and
  // 1. With 3 they run 1, 2, 3.
  if (style_ == style_radio && (members >= 2 || members <= -2)) {
    head_ = this;
    count_ = members < 0 ? -members : members;
    step_ = members < 0 ? -1 : 1;
    number_ = members < 0 ? count_ : 1;
    group_.push_back(this);
    // Taken as it is: a number that matches no member shows the group with nothing chosen.
    value_ = initial;
  } else {
    value_ = initial != 0 ? 1 : 0;
  }
}

bool CheckBox::join(CheckBox* next) {
  // A button already in a group, including the head of another one, is refused, so no button can
  // belong to two groups.
  if (head_ == nullptr || next == nullptr || next == this || !next->is_radio() || next->head_ != nullptr) return false;
  CheckBox* head = head_;
  if (static_cast<int>(head->group_.size()) >= head->count_) return false;
  // Counts on from the last member rather than from this one, so join may be called on any member
  // of the group and still numbers in order.
  next->number_ = head->group_.back()->number_ + head->step_;
  next->head_ = head;
  head->group_.push_back(next);
  next->redraw();
  return true;
}

bool CheckBox::checked() const {
  if (head_ != nullptr) return head_->value_ == number_;
  return value_ != 0;
}

int CheckBox::selection() const { return head_ != nullptr ? head_->value_ : value_; }

void CheckBox::set_selection(int value) {
  if (head_ != nullptr) {
    head_->value_ = value;
    redraw_group();
  } else {
    value_ = value != 0 ? 1 : 0;
    redraw();
  }
}

const std::vector<CheckBox*>& CheckBox::members() const {
  // The function returns a reference, so a lone button needs an empty vector that outlives the
  // call.
  static const std::vector<CheckBox*> none;
  return head_ != nullptr ? head_->group_ : none;
}

void CheckBox::press() {
  if (head_ != nullptr) {
    // Only the head's value changes; the old choice loses its mark because checked() compares
    // every member's number with it.
    head_->value_ = number_;
    redraw_group();
  } else {
    value_ = value_ != 0 ? 0 : 1;
    redraw();
  }
}

void CheckBox::redraw_group() {
  for (CheckBox* m : members()) m->redraw();
}

// The dialog calls this for every member, but only a lone button or the head writes, so a group's
// variable is written once.
void CheckBox::store() {
  if (selection_ == nullptr) return;
  if (head_ == nullptr) {
    *selection_ = value_;
  } else if (head_ == this) {
    *selection_ = value_;
  }
}

void CheckBox::draw() {
  const Box b = screen_rect();
  const int fill = owner_ != nullptr ? owner_->fill_colour() : col::light_grey;
  fill_box(b, fill);
  const int cy = b.y1 + b.height() / 2;
  // Exactly 11 pixels each way: with cy = 20 the rows run from 15 to 25.
  const Box mark{b.x1 + 1, cy - box_pixels / 2, b.x1 + box_pixels, cy - box_pixels / 2 + box_pixels - 1};
  const bool down = has_flag(flag::pressed);
  const int inside = is_disabled() ? col::light_grey : (down ? col::light_grey : col::white);
  if (is_radio()) {
    const int r = box_pixels / 2, cx = mark.x1 + r;
    disc(cx, cy, r, inside);
    circle(cx, cy, r, col::dark_grey);
    if (checked()) disc(cx, cy, 2, ink());
  } else {
    fill_box(mark, inside);
    bevel(mark, false);
    if (checked()) check_mark(mark.inset(2), ink());
  }
  const int tx = b.x1 + text_offset, ty = b.y1 + (b.height() - char_height + 1) / 2;
  if (is_disabled()) draw_text(tx + 1, ty + 1, text_, col::white, b);
  draw_text(tx, ty, text_, ink(), b);
  if (focused()) dotted_frame({tx - 2, ty - 2, std::min(b.x2, tx + text_pixels(text_) + 1), ty + char_height + 1}, col::black);
}

// --- ScrollBar --------------------------------------------------------------

ScrollBar::ScrollBar(Box rect, int code, Control* target) : Control(kind_scroll_bar, "", rect, code) {
  link_ = target;
}

Box ScrollBar::up_arrow() const {
  const Box b = screen_rect();
  // The arrow box is a square as wide as the bar, cut short when the bar is lower than that.
  return {b.x1, b.y1, b.x2, std::min(b.y2, b.y1 + b.width() - 1)};
}

Box ScrollBar::down_arrow() const {
  const Box b = screen_rect();
  return {b.x1, std::max(b.y1, b.y2 - b.width() + 1), b.x2, b.y2};
}

Box ScrollBar::track() const {
  const Box b = screen_rect();
  return {b.x1, up_arrow().y2 + 1, b.x2, down_arrow().y1 - 1};
}

Box ScrollBar::thumb() const {
  const Box t = track();
  const int total = link_ != nullptr ? link_->scroll_total() : 0;
  const int page = link_ != nullptr ? std::max(1, link_->scroll_page()) : 1;
  // When all lines fit, the thumb fills the track. This also keeps total - page, the divisor
  // below, above zero.
  if (total <= page || t.height() < 4) return t;
  const int len = std::clamp(t.height() * page / total, 8, t.height());
  const int top = std::clamp(link_->scroll_top(), 0, total - page);
  const int y = t.y1 + (t.height() - len) * top / (total - page);
  return {t.x1, y, t.x2, y + len - 1};
}

void ScrollBar::draw() {
  const Box b = screen_rect();
  const Box t = track();
  fill_box(t, col::dark_grey);
  // A light dot pattern on the track, as on the classic screens.
  for (int y = t.y1; y <= t.y2; ++y)
    for (int x = t.x1; x <= t.x2; ++x)
      if ((x + y) % 2 == 0) platform::screen().set(x, y, col::light_grey);
  const bool usable = !is_disabled() && link_ != nullptr && link_->scroll_total() > link_->scroll_page();
  for (const Box& a : {up_arrow(), down_arrow()}) {
    fill_box(a, col::light_grey);
    bevel(a, true);
    triangle(a.x1 + a.width() / 2, a.y1 + a.height() / 2, a == up_arrow(), usable ? col::black : col::dark_grey);
  }
  if (usable) {
    const Box th = thumb();
    fill_box(th, col::light_grey);
    bevel(th, true);
  }
  frame_box(b, col::dark_grey);
}

bool ScrollBar::handle_event(const UiEvent& e) {
  if (link_ == nullptr || e.type == UiEvent::Type::key) return false;
  const int top = link_->scroll_top(), page = std::max(1, link_->scroll_page());
  if (e.type == UiEvent::Type::release) {
    dragging_ = false;
    return true;
  }
  if (e.type == UiEvent::Type::drag) {
    // The press landed on an arrow or beside the thumb, so the movement is used up without
    // scrolling.
    if (!dragging_) return true;
    const Box t = track(), th = thumb();
    const int total = link_->scroll_total();
    const int room = t.height() - th.height();
    if (room > 0 && total > page) {
      // Subtracting the grab offset keeps the same point of the thumb under the pointer; without
      // it the thumb would jump at the first movement.
      const int y = std::clamp(e.y - grab_offset_ - t.y1, 0, room);
      // The inverse of the position in thumb(), rounded to the nearest line by room / 2: y = 81,
      // room 160 and 80 possible steps give (6480 + 80) / 160 = 41.
      link_->scroll_to((y * (total - page) + room / 2) / room);
    }
    redraw();
    return true;
  }
  // A press.
  if (up_arrow().contains(e.x, e.y)) {
    link_->scroll_to(top - 1);
  } else if (down_arrow().contains(e.x, e.y)) {
    link_->scroll_to(top + 1);
  } else {
    const Box th = thumb();
    if (e.y < th.y1) {
      link_->scroll_to(top - page);
    } else if (e.y > th.y2) {
      link_->scroll_to(top + page);
    } else {
      dragging_ = true;
      grab_offset_ = e.y - th.y1;
    }
  }
  redraw();
  return true;
}

}  // namespace ui
