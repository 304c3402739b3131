/*
 * Makes controls and dialogs on the heap and hands each back as a unique_ptr, so the caller owns a
 * control until insert_control moves it into a dialog. Control corners go through sorted_box
 * first, except for a check box, which works out its own size. The private helper then applies
 * what the constructors do not take: the disabled bit, the user value and the link. The usual
 * order is to create the dialog, create and insert its controls, join radio buttons, then run.
 */
#include "ui/builders.h"

namespace ui {

namespace {

template <class T>
std::unique_ptr<T> finish(std::unique_ptr<T> c, int disabled, long user_value, Control* link) {
  // Adds one bit and leaves the others alone, so flags set by the constructor, such as push_type,
  // survive.
  if (disabled != 0) c->set_flag(flag::disabled, true);
  c->set_user_value(user_value);
  if (link != nullptr) c->set_link(link);
  return c;
}

}  // namespace

std::unique_ptr<Dialog> create_dialog(int help_topic, int x1, int y1, int x2, int y2, const std::string& title,
                                      int fill, int ink, int title_colours) {
  return std::make_unique<Dialog>(help_topic, x1, y1, x2, y2, title, fill, ink, title_colours);
}

std::unique_ptr<Control> create_button(int kind, const std::string& text, int x, int y, int right, int bottom,
                                       int code, int disabled, long user_value, Control* link) {
  const Box r = sorted_box(x, y, right, bottom);
  std::unique_ptr<Control> c;
  switch (kind) {
    case kind_close_button:
    case kind_push_button:
    case kind_ok_button:
    case kind_cancel_button: c = std::make_unique<Button>(kind, text, r, code); break;
    case kind_static_text:
    case kind_heading: c = std::make_unique<StaticText>(kind, text, r, code); break;
    case kind_group_frame: c = std::make_unique<GroupFrame>(text, r, code); break;
    // Returns here because finish would call through the still empty pointer.
    default: return nullptr;
  }
  return finish(std::move(c), disabled, user_value, link);
}

std::unique_ptr<EditField> create_edit_field(const std::string& label, int x, int y, int right, int bottom, int code,
                                             const FieldData* data, int disabled, long user_value, Control* link) {
  auto f = std::make_unique<EditField>(label, sorted_box(x, y, right, bottom), code, data);
  return finish(std::move(f), disabled, user_value, link);
}

std::unique_ptr<CheckBox> create_check_box(int x, int y, const std::string& text, int style, int* selection,
                                           int initial, int members, int code, int disabled) {
  // The address in `selection` is kept and written when the dialog is accepted, so the variable
  // must still exist then.
  auto c = std::make_unique<CheckBox>(x, y, text, style, selection, initial, members, code);
  return finish(std::move(c), disabled, 0, nullptr);
}

// Only `first` needs the null test, since join is called through it; join itself refuses a null
// `next`.
bool link_radio_buttons(CheckBox* first, CheckBox* next) { return first != nullptr && first->join(next); }

std::unique_ptr<ListBox> create_list_box(int x, int y, int right, int bottom, int style, int code, int disabled,
                                         Control* link) {
  auto l = std::make_unique<ListBox>(sorted_box(x, y, right, bottom), style, code);
  return finish(std::move(l), disabled, 0, link);
}

void add_line(ListBox& list, std::string_view text) { list.add_line(text); }

std::unique_ptr<DropDown> create_drop_down(const std::string& label, int x, int y, int right, int bottom, int code,
                                           const GSheet& entries, int selected, int disabled) {
  auto d = std::make_unique<DropDown>(label, sorted_box(x, y, right, bottom), code, entries, selected);
  return finish(std::move(d), disabled, 0, nullptr);
}

// The bar keeps `target` as a plain pointer and asks it for line counts at each drawing, so the
// target must live as long as the bar is used.
std::unique_ptr<ScrollBar> create_scroll_bar(int x, int y, int right, int bottom, int code, Control* target) {
  return std::make_unique<ScrollBar>(sorted_box(x, y, right, bottom), code, target);
}

Control* insert_control(Dialog& dialog, std::unique_ptr<Control> control) { return dialog.insert(std::move(control)); }

int run_dialog(Dialog& dialog) { return dialog.run(); }

}  // namespace ui
