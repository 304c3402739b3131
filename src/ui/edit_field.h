// Edit fields (kind 8): a label and a text area with one line, or several lines
// with an optional vertical scroll bar. A data descriptor ties the field to the
// caller's variable: text ("s"), 64-bit real ("d"), 16-bit ("i") or 32-bit ("l")
// integer, or a string list for a multi-line field. The field shows the initial
// value when it is made and writes the variable only when its dialog is accepted
// and every field's text is acceptable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ui/control.h"
#include "ui/controls.h"
#include "ui/gsheet.h"

namespace ui {

// Option bits of a data descriptor.
namespace field_option {
constexpr unsigned read_only = 0x01;
constexpr unsigned static_bit = 0x02;  // becomes control flag 0x08
constexpr unsigned push_bit = 0x04;    // becomes control flag 0x10
constexpr unsigned disabled = 0x08;
constexpr unsigned scroll_bar = 0x10;  // a vertical scroll bar (multi-line fields)
constexpr unsigned keys_bit = 0x20;    // becomes control flag 0x40
constexpr unsigned usual = static_bit | push_bit;  // what callers pass (6)
}  // namespace field_option

using FieldTarget = std::variant<std::monostate, std::string*, double*, std::int16_t*, std::int32_t*, GSheet*>;

// The data descriptor of an edit field.
struct FieldData {
  unsigned options = field_option::usual;
  int max_length = 45;   // characters a line may hold
  FieldTarget target;    // the variable that receives the value
  FieldTarget initial;   // the variable that gives the initial value; empty: the target
  std::string format = "%lg";  // printf format of the initial value of a real

  // Type character: 's' text (and string lists), 'd' real, 'i' 16-bit, 'l' 32-bit integer.
  char type() const;

  static FieldData text(std::string& v, int max_length = 45, unsigned options = field_option::usual);
  static FieldData real(double& v, const char* format = "%lg", int max_length = 24,
                        unsigned options = field_option::usual);
  static FieldData int16(std::int16_t& v, int max_length = 6, unsigned options = field_option::usual);
  static FieldData int32(std::int32_t& v, int max_length = 11, unsigned options = field_option::usual);
  // A multi-line field over a string list, with a scroll bar.
  static FieldData lines(GSheet& v, int max_length = 80,
                         unsigned options = field_option::usual | field_option::scroll_bar);
};

// Reading numbers the way a field validates them: blanks around the number are
// allowed, anything else after it is not; a real must use at least one digit and
// must not overflow; an integer must fit its 16 or 32 bits. False when the text
// is not acceptable.
bool parse_field_real(const std::string& text, double& out);
bool parse_field_integer(const std::string& text, int bits, std::int32_t& out);

// A field holds several lines when its descriptor gives a string list or asks
// for a scroll bar; otherwise it holds one line, drawn centred in its height.
class EditField : public Control {
 public:
  static constexpr int line_pixels = 10;        // height of a line of text
  static constexpr int scroll_bar_pixels = 12;  // width of the scroll bar
  static constexpr int default_max_length = 45;

  // `data` null: a text field of at most 45 characters without a variable.
  EditField(std::string label, Box rect, int code, const FieldData* data);
  ~EditField() override;

  // --- content ---
  // The text of a single-line field, or the lines of a multi-line field joined by "\n".
  std::string content() const;
  // Replaces the content (a multi-line field splits it at "\n"); lines are cut to the maximum length.
  // The view starts afresh: the cursor goes to the end (to the start in a read-only field) and
  // the text scrolls only as far as that needs.
  void set_content(const std::string& text);
  int line_count() const { return static_cast<int>(lines_.size()); }
  const std::string& line(int i) const;
  GSheet lines() const;
  void set_lines(const GSheet& lines);
  bool is_multi_line() const { return multi_line_; }
  int max_length() const { return max_length_; }
  const std::string& label() const { return text_; }

  // Cursor (line and column) and selection (columns of the current line, [from, to)).
  int cursor_line() const { return line_; }
  int cursor_column() const { return col_; }
  void set_cursor(int line, int column);
  bool has_selection() const { return anchor_ >= 0 && anchor_ != col_; }
  void selection(int& from, int& to) const;
  void select_all();

  // The part of the rectangle that shows the text (screen pixels), without the label and the scroll bar.
  Box text_area() const;
  ScrollBar* scroll_bar() const { return bar_.get(); }
  int first_visible_line() const { return top_; }
  int first_visible_column() const { return scroll_x_; }
  int visible_lines() const;
  int visible_columns() const;

  // --- Control ---
  void set_owner(Dialog* d) override;
  void draw() override;
  bool handle_event(const UiEvent& event) override;
  bool check() override;
  void store() override;
  void validation_failed() override;
  void focus_changed(bool focused) override;
  bool accepts_keys() const override { return true; }
  int scroll_total() const override { return line_count(); }
  int scroll_page() const override { return visible_lines(); }
  int scroll_top() const override { return top_; }
  void scroll_to(int top) override;

 protected:
  // Draws the visible lines inside `area` (the text area's inside).
  virtual void draw_lines(const Box& area);
  // Background of the text area.
  virtual int paper() const;
  // Keeps the cursor inside the visible part, scrolling as needed.
  void ensure_visible();
  // Line and column under a screen point (clamped to the content).
  void point_to_cursor(int x, int y, int& line, int& column) const;
  // Gives mouse events inside the scroll bar to it; true when it took the event.
  bool route_to_scroll_bar(const UiEvent& event);
  // Draws the text area and the scroll bar after a change.
  void refresh();

  std::vector<std::string> lines_{std::string()};
  int line_ = 0, col_ = 0;  // cursor
  int anchor_ = -1;         // selection anchor column on the cursor line; -1: none
  int top_ = 0;             // first visible line
  int scroll_x_ = 0;        // first visible column
  int max_length_ = default_max_length;
  bool multi_line_ = false;
  FieldData data_;
  bool has_data_ = false;
  std::unique_ptr<ScrollBar> bar_;
  bool bar_grabbed_ = false;  // the last press went to the scroll bar

 private:
  bool edit_key(const platform::KeyEvent& key);
  bool move_key(const platform::KeyEvent& key);
  void delete_selection();
  void load_initial();

  // Values parsed by check(), written by store().
  double parsed_real_ = 0;
  std::int32_t parsed_integer_ = 0;
};

}  // namespace ui
