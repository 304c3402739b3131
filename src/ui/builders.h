// The builder operations by which modules make their dialogs: a dialog from
// its rectangle, title, help topic and colours; buttons, texts and frames;
// edit fields with their data descriptor; check boxes and radio buttons; list
// boxes and their lines; drop-down fields and scroll bars. Coordinates are
// pixels; a control's top-left corner, right and bottom are relative to its
// dialog's client area (the dialog's own top-left corner).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/edit_field.h"
#include "ui/list_box.h"

namespace ui {

// Colours: ordinary dialogs pass 7, 0, 31; message boxes 7, 0, 12.
std::unique_ptr<Dialog> create_dialog(int help_topic, int x1, int y1, int x2, int y2, const std::string& title,
                                      int fill = 7, int ink = 0, int title_colours = 31);

// Kinds 0..6 (close, static text, heading, frame, push, OK, Cancel); null for
// any other kind. Modules pass code 1000 for ordinary buttons and texts.
std::unique_ptr<Control> create_button(int kind, const std::string& text, int x, int y, int right, int bottom,
                                       int code, int disabled = 0, long user_value = 0, Control* link = nullptr);

// An edit field; the label is drawn left of the text area, which fills the rest
// of the rectangle. `data` null: a text field of at most 45 characters.
std::unique_ptr<EditField> create_edit_field(const std::string& label, int x, int y, int right, int bottom, int code,
                                             const FieldData* data, int disabled = 0, long user_value = 0,
                                             Control* link = nullptr);

// A check box (style 1) or radio button (style 2) at (x, y), as wide as its
// text plus 18 pixels. `members` 2 or more (or -2 or less) starts a radio group
// whose selection variable is `selection`; `initial` is the choice shown first.
std::unique_ptr<CheckBox> create_check_box(int x, int y, const std::string& text, int style, int* selection,
                                           int initial, int members, int code, int disabled = 0);

// Joins `next` to the group of `first`; false when the group is full.
bool link_radio_buttons(CheckBox* first, CheckBox* next);

// A read-only multi-line list with a scroll bar; style bits ListBox::style_markable, style_sorted.
std::unique_ptr<ListBox> create_list_box(int x, int y, int right, int bottom, int style, int code, int disabled = 0,
                                         Control* link = nullptr);
void add_line(ListBox& list, std::string_view text);

// A drop-down field over `entries`, showing entry `selected`.
std::unique_ptr<DropDown> create_drop_down(const std::string& label, int x, int y, int right, int bottom, int code,
                                           const GSheet& entries, int selected, int disabled = 0);

// A stand-alone scroll bar moving the lines of `target`.
std::unique_ptr<ScrollBar> create_scroll_bar(int x, int y, int right, int bottom, int code, Control* target);

// Appends the control to the dialog's tab order; returns it.
Control* insert_control(Dialog& dialog, std::unique_ptr<Control> control);

// 0 accepted, 1 cancelled, -1 when the dialog has no control.
int run_dialog(Dialog& dialog);

}  // namespace ui
