// The simple controls: buttons (close, push, OK, Cancel), static text lines,
// headings, group frames, check boxes and radio buttons, and the scroll bar.
#pragma once

#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

// Kinds 0 (close "X"), 4 (push), 5 (OK) and 6 (Cancel). A missing text takes
// the kind's default ("X", "OK", "Cancel").
class Button : public Control {
 public:
  Button(int kind, std::string text, Box rect, int code);
  void draw() override;
};

// Kinds 1 (a line of text, drawn from the rectangle's left, centred in its
// height) and 2 (centred text with a line under it).
class StaticText : public Control {
 public:
  StaticText(int kind, std::string text, Box rect, int code);
  void draw() override;
};

// Kind 3: an etched rectangle with its title at the top left.
class GroupFrame : public Control {
 public:
  GroupFrame(std::string title, Box rect, int code);
  void draw() override;
};

// Kind 7, a check box (style 1) or a radio button (style 2).
//
// A check box shows and stores 0 or 1. Radio buttons form a group that shares
// one selection variable holding the 1-based number of the chosen member: the
// first member is made with the member count (2 or more; a negative count
// numbers the members backwards, the first one being number |count|), and the
// others are joined to it with join(). A radio button made with a count below
// 2 stands alone and behaves like a round check box. The variable is written
// only when the dialog is accepted.
class CheckBox : public Control {
 public:
  static constexpr int style_check = 1;
  static constexpr int style_radio = 2;
  static constexpr int box_pixels = 11;     // side of the box or diameter of the circle
  static constexpr int text_offset = 18;    // pixels from the left edge to the text
  static constexpr int height_pixels = 14;  // height of the control

  CheckBox(int x, int y, std::string text, int style, int* selection, int initial, int members, int code);

  bool is_radio() const { return style_ == style_radio; }
  bool in_group() const { return head_ != nullptr; }
  // Joins `next` to this member's group as its next member; false when the
  // group is full, `next` is not a lone radio button or this one is not in a group.
  bool join(CheckBox* next);
  // Check box: 1 when checked. Radio button: 1 when it is the group's choice.
  bool checked() const;
  // The group's current choice (1-based member number; a check box gives 0 or 1).
  int selection() const;
  void set_selection(int value);
  int member_number() const { return number_; }
  const std::vector<CheckBox*>& members() const;

  // Toggles the check box, or makes this radio button the group's choice.
  void press();

  void store() override;
  void draw() override;

 private:
  void redraw_group();

  int style_;
  int* selection_;
  int value_ = 0;  // check box: 0/1; head of a group: the chosen member number
  int count_ = 0;  // members the group may hold (head only)
  int step_ = 1;   // +1 or -1 between member numbers (head only)
  int number_ = 1;
  CheckBox* head_ = nullptr;
  std::vector<CheckBox*> group_;  // head only: every member, the head first
};

// Kind 10: a vertical scroll bar that shows and moves the lines of the control
// it is linked to (a list box or a multi-line field).
class ScrollBar : public Control {
 public:
  ScrollBar(Box rect, int code, Control* target);
  void draw() override;
  bool handle_event(const UiEvent& event) override;

  // Screen geometry: the arrow boxes, the track between them and the thumb.
  Box up_arrow() const;
  Box down_arrow() const;
  Box track() const;
  Box thumb() const;

 private:
  bool dragging_ = false;
  int grab_offset_ = 0;  // pixels from the thumb's top to the pointer when the drag began
};

}  // namespace ui
