// List boxes and drop-down fields. A list box is a read-only multi-line field
// with a scroll bar whose lines can be selected (and, in lists made for it,
// marked, as the two-list dialogs do); a drop-down field shows one entry of a
// list and opens the list below itself to choose another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/edit_field.h"
#include "ui/gsheet.h"

namespace ui {

class ListBox : public EditField {
 public:
  // Style bits.
  static constexpr int style_markable = 1;  // Space, Insert and clicks mark lines
  static constexpr int style_sorted = 2;    // lines are kept in byte order as they are added

  ListBox(Box rect, int style, int code);

  void add_line(std::string_view text);
  void remove_line(int index);
  void clear();
  int count() const { return empty_ ? 0 : line_count(); }
  void set_items(const GSheet& items);
  GSheet items() const;

  // The selected line, -1 when the list is empty. select() shows the line and
  // tells nobody; the user's moves report Notice::selection_changed.
  int selected() const { return empty_ ? -1 : line_; }
  void select(int index);
  const std::string& selected_text() const { return line(selected()); }

  bool markable() const { return (style_ & style_markable) != 0; }
  bool marked(int index) const;
  void set_mark(int index, bool on);
  std::vector<int> marked_lines() const;
  void clear_marks();

  // Enter on the list reports Notice::double_clicked instead of accepting the dialog.
  void set_enter_reports(bool on) { enter_reports_ = on; }
  bool takes_enter() const override { return enter_reports_ && !empty_; }

  bool handle_event(const UiEvent& event) override;
  void focus_changed(bool focused) override;
  bool check() override { return true; }
  void store() override {}
  void validation_failed() override {}
  int scroll_total() const override { return count(); }

 protected:
  void draw_lines(const Box& area) override;
  int paper() const override;

 private:
  // Moves the selection to `index` (clamped) and reports it when it changed.
  void move_to(int index);
  int line_at(int y) const;

  int style_;
  bool empty_ = true;
  std::vector<bool> marks_;
  bool enter_reports_ = false;
};

// Kind 9: a field showing the chosen entry of a list, with a small button that
// opens the list. Alt+Down, F4, Space or a click open it; Up and Down choose the
// previous or next entry directly. A choice reports Notice::selection_changed.
class DropDown : public EditField {
 public:
  static constexpr int button_pixels = 14;  // width of the opening button
  static constexpr int max_open_lines = 10;

  DropDown(std::string label, Box rect, int code, const GSheet& entries, int selected);

  const GSheet& entries() const { return entries_; }
  void set_entries(const GSheet& entries, int selected);
  int selected() const { return selected_; }
  // Shows entry `index` (clamped); tells nobody.
  void select(int index);

  // Opens the list under the field and lets the user choose; true when an entry was chosen.
  bool open_list();
  bool is_open() const { return open_; }
  Box button_box() const;
  // Characters the closed field shows, between its left edge and the button.
  int text_columns() const;
  // Where the open list is drawn (screen pixels).
  Box list_box() const;

  void draw() override;
  bool handle_event(const UiEvent& event) override;
  void focus_changed(bool focused) override;
  bool check() override { return true; }
  void store() override {}

 private:
  void choose(int index);
  void draw_list(int sel, int top) const;

  GSheet entries_;
  int selected_ = -1;
  bool open_ = false;
};

}  // namespace ui
