/*
 * Implements two fields built on EditField: a scrolling list that keeps its items in the field's
 * own lines, and a one-line field that opens a list over the screen. In the list, keys and mouse
 * presses end in move_to, which changes the selection, scrolls, redraws and then notifies; calls
 * from the program go through select, which stays silent. The drop-down splits the same way into
 * choose and select. Its open list is a blocking loop that reads the keyboard and mouse itself and
 * puts the covered pixels back before it returns.
 */
#include "ui/list_box.h"

#include <algorithm>
#include <cctype>

#include "platform/colours.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "ui/dialog.h"

namespace ui {

namespace col = platform::colour;
namespace scan = platform::scan;

namespace {

FieldData list_data() {
  FieldData d;
  d.options = field_option::read_only | field_option::scroll_bar | field_option::usual;
  d.max_length = 255;
  return d;
}

}  // namespace

// --- ListBox ----------------------------------------------------------------

ListBox::ListBox(Box rect, int style, int code)
    : EditField("", rect, code, nullptr), style_(style) {
  const FieldData d = list_data();
  max_length_ = d.max_length;
  flags_ = flag::read_only | flag::active | flag::wants_keys;
  multi_line_ = true;
  // The box is inclusive at both ends, so the bar takes exactly the last scroll_bar_pixels columns
  // of the field.
  bar_ = std::make_unique<ScrollBar>(Box{rect.x2 - scroll_bar_pixels + 1, rect.y1, rect.x2, rect.y2}, code, this);
}

// Text beyond max_length_ characters is cut off. An unsorted list appends; a sorted one inserts
// after any equal lines, which keeps equal lines in the order they were added.
void ListBox::add_line(std::string_view text) {
  std::string s(text.substr(0, static_cast<std::size_t>(max_length_)));
  int at = count();
  if (style_ & style_sorted) {
    at = static_cast<int>(std::upper_bound(lines_.begin(), lines_.begin() + count(), s) - lines_.begin());
  }
  // An empty list still holds one blank placeholder line. The first item replaces it rather than
  // being inserted beside it, otherwise the blank would show up as an item.
  if (empty_) {
    lines_[0] = std::move(s);
    marks_.assign(1, false);
    empty_ = false;
    line_ = 0;
  } else {
    lines_.insert(lines_.begin() + at, std::move(s));
    marks_.insert(marks_.begin() + at, false);
    // Keeps the selection on the same text when a line goes in at or above it. With "a", "c", "d"
    // and "c" selected (line_ 1), adding "b" gives at 1, so line_ becomes 2, which is "c" again.
    if (at <= line_ && count() > 1) ++line_;
  }
  redraw();
}

// An index outside the list is ignored. The last remaining line goes through clear(), so that
// lines_ keeps its placeholder and empty_ is set.
void ListBox::remove_line(int index) {
  if (index < 0 || index >= count()) return;
  if (count() == 1) {
    clear();
    return;
  }
  lines_.erase(lines_.begin() + index);
  marks_.erase(marks_.begin() + index);
  if (line_ > index || line_ >= count()) line_ = std::max(0, line_ - 1);
  top_ = std::clamp(top_, 0, std::max(0, count() - visible_lines()));
  redraw();
}

// lines_ keeps one blank string while marks_ becomes empty; empty_ is what makes count() return 0.
// Because marks_ has no entries, set_mark and marked reject every index in this state.
void ListBox::clear() {
  lines_.assign(1, std::string());
  marks_.clear();
  empty_ = true;
  line_ = col_ = top_ = scroll_x_ = 0;
  redraw();
}

void ListBox::set_items(const GSheet& items) {
  const bool shown = owner_ != nullptr && owner_->is_open();
  Dialog* keep = owner_;
  owner_ = nullptr;  // one drawing at the end, not one per line
  clear();
  for (const std::string& s : items.items()) add_line(s);
  owner_ = keep;
  // Sorted insertion may have pushed the selection down while the lines were added, so it is put
  // back on the first line.
  line_ = 0;
  top_ = 0;
  if (shown) redraw();
}

// Copies the texts in their present order; marks and selection are not part of the result.
GSheet ListBox::items() const {
  GSheet g;
  for (int i = 0; i < count(); ++i) g.append(line(i));
  return g;
}

// The index is clamped, so a number past the end selects the last line. An empty list is left
// alone, as clamping to 0..-1 would be undefined.
void ListBox::select(int index) {
  if (empty_) return;
  line_ = std::clamp(index, 0, count() - 1);
  ensure_visible();
  redraw();
}

// False for an index outside marks_, so callers need not test the range first.
bool ListBox::marked(int index) const {
  return index >= 0 && index < static_cast<int>(marks_.size()) && marks_[static_cast<std::size_t>(index)];
}

void ListBox::set_mark(int index, bool on) {
  if (index < 0 || index >= static_cast<int>(marks_.size())) return;
  marks_[static_cast<std::size_t>(index)] = on;
  redraw();
}

std::vector<int> ListBox::marked_lines() const {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(marks_.size()); ++i)
    if (marks_[static_cast<std::size_t>(i)]) out.push_back(i);
  return out;
}

void ListBox::clear_marks() {
  std::fill(marks_.begin(), marks_.end(), false);
  redraw();
}

int ListBox::paper() const { return is_disabled() ? col::light_grey : col::white; }

// Draws the rows from top_ down and stops after the last item; an empty list has count() 0 and
// draws nothing, not even its placeholder.
void ListBox::draw_lines(const Box& in) {
  const int rows = visible_lines();
  const bool focus = focused();
  for (int r = 0; r < rows; ++r) {
    const int li = top_ + r;
    if (li >= count()) break;
    const int y = in.y1 + r * line_pixels;
    const Box row{in.x1, y, in.x2, y + line_pixels - 1};
    int ink_colour = ink() == colours_[1] ? col::black : ink();
    if (marked(li)) {
      fill_box(row, col::yellow);
    }
    if (li == line_) {
      fill_box(row, focus ? col::blue : col::dark_grey);
      // The selection bar has just covered the yellow background of a marked line, so yellow text
      // shows that the line is marked as well.
      ink_colour = marked(li) ? col::yellow : col::white;
    }
    const std::string& s = line(li);
    // Text scrolled completely out on the left becomes an empty string; substr with a start beyond
    // the end would throw.
    const std::string visible = scroll_x_ < static_cast<int>(s.size()) ? s.substr(static_cast<std::size_t>(scroll_x_)) : std::string();
    draw_text(in.x1 + 2, y + 1, visible, ink_colour, row);
  }
}

// The result may lie outside the list, so callers must check or clamp it.
int ListBox::line_at(int y) const {
  const Box in = text_area().inset(2);
  // Division rounds towards zero, so one pixel above the area would otherwise give top_ + 0.
  // Returning top_ - 1 lets a drag above the area scroll the list up by a line.
  if (y < in.y1) return top_ - 1;
  return top_ + (y - in.y1) / line_pixels;
}

void ListBox::move_to(int index) {
  if (empty_) return;
  const int before = line_;
  line_ = std::clamp(index, 0, count() - 1);
  ensure_visible();
  redraw();
  // The notice comes last, when selection, scroll position and drawing already agree. A move that
  // clamping turns into no move, such as Up on the first line, is not reported.
  if (line_ != before) notify(Notice::selection_changed);
}

bool ListBox::handle_event(const UiEvent& e) {
  if (is_disabled()) return false;
  // The scroll bar is asked first; without this a press on it would be taken for a press on a
  // line.
  if (route_to_scroll_bar(e)) return true;
  switch (e.type) {
    case UiEvent::Type::key: {
      const platform::KeyEvent& k = e.key;
      const int page = visible_lines();
      if (k.character == 0) {
        switch (k.scan) {
          case scan::up: move_to(line_ - 1); return true;
          case scan::down: move_to(line_ + 1); return true;
          case scan::page_up: move_to(line_ - page); return true;
          case scan::page_down: move_to(line_ + page); return true;
          case scan::home:
          case scan::ctrl_page_up:
          case scan::ctrl_home: move_to(0); return true;
          case scan::end:
          case scan::ctrl_page_down:
          case scan::ctrl_end: move_to(count() - 1); return true;
          case scan::insert:
            if (!markable() || empty_) return false;
            set_mark(line_, !marked(line_));
            // Stepping down after each mark lets repeated Insert mark a run of lines.
            move_to(line_ + 1);
            return true;
          default: return false;
        }
      }
      // When takes_enter() is false, Enter drops through to the final return false and is left to
      // the caller.
      if (k.scan == scan::enter && takes_enter()) {
        notify(Notice::double_clicked);
        return true;
      }
      if (k.character == ' ' && markable()) {
        if (!empty_) set_mark(line_, !marked(line_));
        return true;
      }
      if (k.character > ' ' && k.character != 127 && !empty_) {
        // A character jumps to the next line whose first non-blank character it is.
        const int want = std::tolower(k.character);
        for (int step = 1; step <= count(); ++step) {
          const int i = (line_ + step) % count();
          const std::string& s = line(i);
          const std::size_t p = s.find_first_not_of(' ');
          if (p != std::string::npos && std::tolower(static_cast<unsigned char>(s[p])) == want) {
            move_to(i);
            return true;
          }
        }
        return true;
      }
      return false;
    }
    case UiEvent::Type::press: {
      const int i = line_at(e.y);
      // A press beside the items is consumed without changing anything.
      if (empty_ || i < 0 || i >= count()) return true;
      // A double click leaves the marks alone; only single presses toggle them.
      if (e.double_click) {
        move_to(i);
        notify(Notice::double_clicked);
        return true;
      }
      if (markable()) set_mark(i, !marked(i));
      // A click chooses the line even when it was selected already.
      const int before = line_;
      move_to(i);
      // move_to stays silent when the line did not change, so that case is reported here.
      if (line_ == before) notify(Notice::selection_changed);
      return true;
    }
    case UiEvent::Type::drag: {
      const int i = line_at(e.y);
      if (!empty_) move_to(std::clamp(i, 0, count() - 1));
      return true;
    }
    case UiEvent::Type::release:
      return true;
  }
  return false;
}

void ListBox::focus_changed(bool) { redraw(); }

// --- DropDown ---------------------------------------------------------------

DropDown::DropDown(std::string label, Box rect, int code, const GSheet& entries, int selected)
    : EditField(std::move(label), rect, code, nullptr) {
  kind_ = kind_drop_down;
  flags_ = flag::read_only | flag::active | flag::wants_keys;
  // The text cannot be typed over, but it is the user's choice: drawn like an editable field.
  set_colours(normal_ink, normal_ink, disabled_ink);
  max_length_ = 255;
  set_entries(entries, selected);
}

// Forgets the old choice before select clamps the new one to the new entries; no notice is sent.
void DropDown::set_entries(const GSheet& entries, int selected) {
  entries_ = entries;
  selected_ = -1;
  select(selected);
}

// selected_ is -1 only while there are no entries. With entries, select(-1) clamps to 0 and shows
// the first one.
void DropDown::select(int index) {
  if (entries_.empty()) {
    selected_ = -1;
    set_content("");
    return;
  }
  selected_ = std::clamp(index, 0, entries_.count() - 1);
  set_content(entries_.get(selected_));
  scroll_x_ = 0;
  redraw();
}

Box DropDown::button_box() const {
  const Box b = screen_rect();
  return {b.x2 - button_pixels + 1, b.y1, b.x2, b.y2};
}

// Never less than 1, even when the field is hardly wider than its button.
int DropDown::text_columns() const { return std::max(1, (button_box().x1 - text_area().x1 - 6) / char_width); }

Box DropDown::list_box() const {
  Box a = text_area();
  a.x2 = button_box().x2;
  const int lines = std::clamp(entries_.count(), 1, max_open_lines);
  // The 4 extra pixels are the 2-pixel margin above and below the rows, which draw_list and
  // open_list take off again with inset(2). With 25 entries the list is 10 rows and 4 pixels high.
  const int h = lines * line_pixels + 4;
  Box l{a.x1, a.y2 + 1, a.x2, a.y2 + h};
  // A list that would pass the bottom of the screen opens above the field instead, with the same
  // height.
  if (l.y2 > platform::max_y) l = {a.x1, a.y1 - h, a.x2, a.y1 - 1};
  return l;
}

void DropDown::draw() {
  // The text area ends where the button begins.
  const Box b = button_box();
  Box keep = rect_;
  // EditField::draw works from rect_, so it is narrowed for this one call and put back straight
  // after; the button box was taken beforehand from the full width.
  rect_.x2 -= button_pixels;
  EditField::draw();
  rect_ = keep;
  fill_box(b, col::light_grey);
  frame_box(b, col::dark_grey);
  bevel(b.inset(1), !open_);
  triangle(b.x1 + b.width() / 2, b.y1 + b.height() / 2, false, is_disabled() ? col::dark_grey : col::black);
}

void DropDown::focus_changed(bool) { redraw(); }

void DropDown::choose(int index) {
  // The comparison is made after clamping, so Up on the first entry sends no notice.
  const int before = selected_;
  select(index);
  if (selected_ != before) notify(Notice::selection_changed);
}

void DropDown::draw_list(int sel, int top) const {
  const Box l = list_box();
  fill_box(l, col::white);
  frame_box(l, col::black);
  const Box in = l.inset(2);
  for (int r = 0; r < max_open_lines; ++r) {
    const int i = top + r;
    if (i >= entries_.count()) break;
    const int y = in.y1 + r * line_pixels;
    const Box row{in.x1, y, in.x2, y + line_pixels - 1};
    int ink_colour = col::black;
    if (i == sel) {
      fill_box(row, col::blue);
      ink_colour = col::white;
    }
    draw_text(in.x1 + 2, y + 1, entries_.get(i), ink_colour, row);
  }
}

// Returns only when the list has closed. The pixels under it are saved before the first drawing
// and restored once the loop ends, so every way out has to pass through the code after the loop.
bool DropDown::open_list() {
  if (entries_.empty() || is_disabled() || open_) return false;
  open_ = true;
  redraw();
  const Box l = list_box();
  const platform::SavedRect under = platform::save_rect(platform::screen(), l.x1, l.y1, l.x2, l.y2);
  int sel = std::max(0, selected_);
  // Starts with the selected entry on the bottom row where possible. With 20 entries and entry 14
  // selected, 14 - 10 + 1 gives top 5; with 10 entries or fewer top is 0.
  int top = std::clamp(sel - max_open_lines + 1, 0, std::max(0, entries_.count() - max_open_lines));
  int chosen = -1;
  bool done = false;
  auto keep_visible = [&] {
    if (sel < top) top = sel;
    if (sel >= top + max_open_lines) top = sel - max_open_lines + 1;
  };
  const int last = entries_.count() - 1;
  while (!done) {
    draw_list(sel, top);
    int x = 0, y = 0;
    // Any left press ends the list: on a row it chooses that row, on the frame or outside it
    // chooses nothing. The button is released before the list disappears.
    if (platform::take_presses(platform::mouse::left, &x, &y) > 0) {
      const Box in = l.inset(2);
      if (in.contains(x, y)) {
        const int i = top + (y - in.y1) / line_pixels;
        if (i <= last) {
          sel = i;
          draw_list(sel, top);
          platform::wait_buttons_released();
          chosen = sel;
        }
      } else {
        platform::wait_buttons_released();
      }
      done = true;
      continue;
    }
    if (platform::key_available()) {
      const platform::KeyEvent k = platform::read_key();
      // Both close the list without a choice, and Tab is used up here rather than moving on to
      // another field.
      if (k.scan == scan::esc || k.scan == scan::tab) {
        done = true;
      } else if (k.scan == scan::enter || k.character == ' ') {
        chosen = sel;
        done = true;
      } else if (k.character == 0) {
        switch (k.scan) {
          case scan::up: sel = std::max(0, sel - 1); break;
          case scan::down: sel = std::min(last, sel + 1); break;
          case scan::page_up: sel = std::max(0, sel - max_open_lines); break;
          case scan::page_down: sel = std::min(last, sel + max_open_lines); break;
          case scan::home: sel = 0; break;
          case scan::end: sel = last; break;
          case scan::alt_up: chosen = sel; done = true; break;
          default: break;
        }
        keep_visible();
      }
      continue;
    }
    platform::take_releases(platform::mouse::left);
    platform::wait_for_input();
  }
  platform::restore_rect(platform::screen(), under);
  // Cleared before choose(), so that whoever receives the notice finds the list closed and its
  // pixels already restored.
  open_ = false;
  redraw();
  if (chosen >= 0) choose(chosen);
  // True also when the entry chosen is the one that was selected before, although choose() then
  // sends no notice.
  return chosen >= 0;
}

bool DropDown::handle_event(const UiEvent& e) {
  if (is_disabled()) return false;
  switch (e.type) {
    case UiEvent::Type::key: {
      const platform::KeyEvent& k = e.key;
      if (k.character == ' ' || (k.character == 0 && (k.scan == scan::f4 || k.scan == scan::alt_down))) {
        open_list();
        return true;
      }
      // The keys below change the entry without opening the list. They may ask for an index
      // outside the entries, as select clamps it and handles an empty list.
      if (k.character == 0 && k.scan == scan::up) {
        choose(selected_ - 1);
        return true;
      }
      if (k.character == 0 && k.scan == scan::down) {
        choose(selected_ + 1);
        return true;
      }
      if (k.character == 0 && (k.scan == scan::home || k.scan == scan::page_up)) {
        choose(0);
        return true;
      }
      if (k.character == 0 && (k.scan == scan::end || k.scan == scan::page_down)) {
        choose(entries_.count() - 1);
        return true;
      }
      return false;
    }
    case UiEvent::Type::press:
      open_list();
      return true;
    default:
      return true;
  }
}

}  // namespace ui
