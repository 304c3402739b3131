#include "ui/edit_field.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/colours.h"
#include "platform/events.h"
#include "platform/scan_codes.h"
#include "ui/dialog.h"

namespace ui {

namespace col = platform::colour;
namespace scan = platform::scan;

// --- FieldData ----------------------------------------------------------------

char FieldData::type() const {
  if (std::holds_alternative<double*>(target)) return 'd';
  if (std::holds_alternative<std::int16_t*>(target)) return 'i';
  if (std::holds_alternative<std::int32_t*>(target)) return 'l';
  return 's';
}

FieldData FieldData::text(std::string& v, int max_length, unsigned options) {
  FieldData d;
  d.options = options;
  d.max_length = max_length;
  d.target = &v;
  return d;
}

FieldData FieldData::real(double& v, const char* format, int max_length, unsigned options) {
  FieldData d;
  d.options = options;
  d.max_length = max_length;
  d.target = &v;
  d.format = format != nullptr ? format : "%lg";
  return d;
}

FieldData FieldData::int16(std::int16_t& v, int max_length, unsigned options) {
  FieldData d;
  d.options = options;
  d.max_length = max_length;
  d.target = &v;
  return d;
}

FieldData FieldData::int32(std::int32_t& v, int max_length, unsigned options) {
  FieldData d;
  d.options = options;
  d.max_length = max_length;
  d.target = &v;
  return d;
}

FieldData FieldData::lines(GSheet& v, int max_length, unsigned options) {
  FieldData d;
  d.options = options;
  d.max_length = max_length;
  d.target = &v;
  return d;
}

// --- number parsing -----------------------------------------------------------

namespace {

bool only_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

bool has_digit(const char* from, const char* to) {
  for (const char* p = from; p < to; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) return true;
  return false;
}

}  // namespace

bool parse_field_real(const std::string& text, double& out) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s, &end);
  // "inf" and "nan" use no digit; an overflow gives plus or minus the largest value.
  if (end == s || !has_digit(s, end)) return false;
  if (v == HUGE_VAL || v == -HUGE_VAL || !std::isfinite(v)) return false;
  if (!only_blanks(end)) return false;
  out = v;
  return true;
}

bool parse_field_integer(const std::string& text, int bits, std::int32_t& out) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || !has_digit(s, end) || errno == ERANGE || !only_blanks(end)) return false;
  const long long lo = bits == 16 ? INT16_MIN : INT32_MIN;
  const long long hi = bits == 16 ? INT16_MAX : INT32_MAX;
  if (v < lo || v > hi) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// --- EditField ----------------------------------------------------------------

EditField::EditField(std::string label, Box rect, int code, const FieldData* data)
    : Control(kind_edit_field, std::move(label), rect, code) {
  unsigned options = field_option::usual;
  if (data != nullptr) {
    data_ = *data;
    has_data_ = true;
    options = data->options;
    max_length_ = std::max(1, data->max_length);
  }
  flags_ = 0;
  if (options & field_option::read_only) flags_ |= flag::read_only;
  if (options & field_option::disabled) flags_ |= flag::disabled;
  if (options & field_option::static_bit) flags_ |= flag::static_item;
  if (options & field_option::push_bit) flags_ |= flag::push_type;
  if (options & field_option::keys_bit) flags_ |= flag::wants_keys;
  if (options & field_option::scroll_bar) flags_ |= flag::active;

  // A field over a string list, or one at least two lines tall, holds several lines.
  const bool list_target = has_data_ && std::holds_alternative<GSheet*>(data_.target);
  multi_line_ = list_target || (options & field_option::scroll_bar) != 0;
  if (multi_line_ && has_flag(flag::active)) {
    const Box r = rect_;
    bar_ = std::make_unique<ScrollBar>(Box{r.x2 - scroll_bar_pixels + 1, r.y1, r.x2, r.y2}, code, this);
  }
  load_initial();
}

EditField::~EditField() = default;

void EditField::load_initial() {
  if (!has_data_) return;
  const FieldTarget& from = std::holds_alternative<std::monostate>(data_.initial) ? data_.target : data_.initial;
  char buf[64];
  if (auto* s = std::get_if<std::string*>(&from)) {
    set_content(**s);
  } else if (auto* d = std::get_if<double*>(&from)) {
    std::snprintf(buf, sizeof buf, data_.format.c_str(), **d);
    set_content(buf);
  } else if (auto* i = std::get_if<std::int16_t*>(&from)) {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(**i));
    set_content(buf);
  } else if (auto* l = std::get_if<std::int32_t*>(&from)) {
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(**l));
    set_content(buf);
  } else if (auto* g = std::get_if<GSheet*>(&from)) {
    set_lines(**g);
  }
  set_cursor(0, 0);
}

std::string EditField::content() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines_[i];
  }
  return out;
}

void EditField::set_content(const std::string& text) {
  lines_.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = multi_line_ ? text.find('\n', start) : std::string::npos;
    std::string piece = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!multi_line_) piece.erase(std::remove(piece.begin(), piece.end(), '\n'), piece.end());
    if (static_cast<int>(piece.size()) > max_length_) piece.resize(static_cast<std::size_t>(max_length_));
    lines_.push_back(std::move(piece));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  anchor_ = -1;
  line_ = std::min(line_, line_count() - 1);
  // New content is shown afresh: an editable field from its start with the
  // cursor at the end (scrolled only as far as the end needs), a read-only one
  // from its start. The old scroll belongs to the old text.
  col_ = is_read_only() ? 0 : static_cast<int>(lines_[static_cast<std::size_t>(line_)].size());
  scroll_x_ = 0;
  top_ = 0;
  ensure_visible();
  redraw();
}

const std::string& EditField::line(int i) const {
  static const std::string empty;
  return i >= 0 && i < line_count() ? lines_[static_cast<std::size_t>(i)] : empty;
}

GSheet EditField::lines() const {
  GSheet g;
  for (const std::string& s : lines_) g.append(s);
  return g;
}

void EditField::set_lines(const GSheet& lines) {
  lines_.clear();
  for (const std::string& s : lines.items())
    lines_.push_back(static_cast<int>(s.size()) > max_length_ ? s.substr(0, static_cast<std::size_t>(max_length_)) : s);
  if (lines_.empty()) lines_.emplace_back();
  line_ = std::min(line_, line_count() - 1);
  col_ = std::min(col_, static_cast<int>(lines_[static_cast<std::size_t>(line_)].size()));
  anchor_ = -1;
  top_ = std::clamp(top_, 0, std::max(0, line_count() - visible_lines()));
  ensure_visible();
  redraw();
}

void EditField::set_cursor(int line, int column) {
  line_ = std::clamp(line, 0, line_count() - 1);
  col_ = std::clamp(column, 0, static_cast<int>(lines_[static_cast<std::size_t>(line_)].size()));
  anchor_ = -1;
  ensure_visible();
}

void EditField::selection(int& from, int& to) const {
  if (!has_selection()) {
    from = to = col_;
    return;
  }
  from = std::min(anchor_, col_);
  to = std::max(anchor_, col_);
}

void EditField::select_all() {
  if (multi_line_) return;
  anchor_ = 0;
  col_ = static_cast<int>(lines_[0].size());
  ensure_visible();
}

Box EditField::text_area() const {
  const Box b = screen_rect();
  Box a = b;
  if (!text_.empty()) a.x1 = std::min(b.x2, b.x1 + text_pixels(text_) + 6);
  if (bar_) a.x2 = bar_->screen_rect().x1 - 1;
  return a;
}

int EditField::visible_lines() const {
  if (!multi_line_) return 1;
  return std::max(1, (text_area().height() - 4) / line_pixels);
}

int EditField::visible_columns() const { return std::max(1, (text_area().width() - 6) / char_width); }

void EditField::ensure_visible() {
  const int cols = visible_columns();
  if (col_ < scroll_x_) scroll_x_ = col_;
  if (col_ >= scroll_x_ + cols) scroll_x_ = col_ - cols + 1;
  if (scroll_x_ < 0) scroll_x_ = 0;
  const int rows = visible_lines();
  if (line_ < top_) top_ = line_;
  if (line_ >= top_ + rows) top_ = line_ - rows + 1;
  top_ = std::clamp(top_, 0, std::max(0, line_count() - 1));
}

void EditField::scroll_to(int top) {
  top_ = std::clamp(top, 0, std::max(0, line_count() - visible_lines()));
  refresh();
}

void EditField::refresh() { redraw(); }

void EditField::set_owner(Dialog* d) {
  Control::set_owner(d);
  if (bar_) bar_->set_owner(d);
}

int EditField::paper() const { return is_disabled() ? col::light_grey : col::white; }

void EditField::draw() {
  const Box b = screen_rect();
  const int fill = owner_ != nullptr ? owner_->fill_colour() : col::light_grey;
  const Box area = text_area();
  // Label, left of the text area, on the first line.
  if (!text_.empty()) {
    const Box label{b.x1, b.y1, area.x1 - 1, b.y2};
    fill_box(label, fill);
    const int ly = multi_line_ ? area.y1 + 3 : area.y1 + (area.height() - char_height + 1) / 2;
    const int lc = is_disabled() ? colours_[2] : colours_[0];
    draw_text(b.x1, ly, text_, lc, label);
  }
  fill_box(area, paper());
  bevel(area, false);
  if (focused()) frame_box(area.inset(1), col::dark_grey);
  draw_lines(area.inset(2));
  if (bar_) {
    bar_->set_flag(flag::disabled, is_disabled());
    bar_->draw();
  }
}

void EditField::draw_lines(const Box& in) {
  const int rows = visible_lines();
  const int cols = visible_columns();
  const int x0 = in.x1 + 2;
  for (int r = 0; r < rows; ++r) {
    const int li = top_ + r;
    if (li >= line_count()) break;
    const std::string& s = lines_[static_cast<std::size_t>(li)];
    const int y = multi_line_ ? in.y1 + r * line_pixels + 1 : in.y1 + (in.height() - char_height + 1) / 2;
    const std::string visible = scroll_x_ < static_cast<int>(s.size()) ? s.substr(static_cast<std::size_t>(scroll_x_), static_cast<std::size_t>(cols)) : std::string();
    draw_text(x0, y, visible, ink(), in);
    if (li == line_ && focused() && has_selection()) {
      int from = 0, to = 0;
      selection(from, to);
      from = std::max(from, scroll_x_);
      to = std::min(to, scroll_x_ + cols);
      if (to > from) {
        const Box sel{x0 + (from - scroll_x_) * char_width, y - 1, x0 + (to - scroll_x_) * char_width - 1, y + char_height};
        fill_box(sel, col::blue);
        draw_text(sel.x1, y, s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)), col::white, in);
      }
    }
    if (li == line_ && focused() && !is_read_only() && !is_disabled()) {
      const int cx = x0 + (col_ - scroll_x_) * char_width - 1;
      vline(cx, y - 1, y + char_height, col::black);
    }
  }
}

void EditField::point_to_cursor(int x, int y, int& line, int& column) const {
  const Box in = text_area().inset(2);
  const int r = multi_line_ ? (y - in.y1) / line_pixels : 0;
  line = std::clamp(top_ + std::max(0, r), 0, line_count() - 1);
  const int c = (x - (in.x1 + 2) + char_width / 2) / char_width;
  column = std::clamp(scroll_x_ + std::max(0, c), 0, static_cast<int>(lines_[static_cast<std::size_t>(line)].size()));
}

bool EditField::route_to_scroll_bar(const UiEvent& e) {
  if (!bar_ || e.type == UiEvent::Type::key) return false;
  if (e.type == UiEvent::Type::press) bar_grabbed_ = bar_->contains(e.x, e.y);
  if (!bar_grabbed_) return false;
  bar_->handle_event(e);
  if (e.type == UiEvent::Type::release) bar_grabbed_ = false;
  return true;
}

bool EditField::handle_event(const UiEvent& e) {
  if (is_disabled()) return false;
  if (route_to_scroll_bar(e)) return true;
  switch (e.type) {
    case UiEvent::Type::key:
      if (move_key(e.key)) return true;
      if (is_read_only()) return false;
      return edit_key(e.key);
    case UiEvent::Type::press: {
      int l = 0, c = 0;
      point_to_cursor(e.x, e.y, l, c);
      line_ = l;
      col_ = c;
      anchor_ = c;
      if (e.double_click && !multi_line_) select_all();
      ensure_visible();
      refresh();
      return true;
    }
    case UiEvent::Type::drag: {
      int l = 0, c = 0;
      point_to_cursor(e.x, e.y, l, c);
      if (l == line_) {
        col_ = c;
        ensure_visible();
        refresh();
      }
      return true;
    }
    case UiEvent::Type::release:
      return true;
  }
  return false;
}

bool EditField::move_key(const platform::KeyEvent& k) {
  if (k.character != 0) return false;
  const bool shift = (k.shift & platform::shift::any_shift) != 0;
  const int len = static_cast<int>(lines_[static_cast<std::size_t>(line_)].size());
  const bool editing_moves = !is_read_only();
  auto move_col = [&](int to) {
    if (shift) {
      if (anchor_ < 0) anchor_ = col_;
    } else {
      anchor_ = -1;
    }
    col_ = std::clamp(to, 0, len);
  };
  auto move_line = [&](int to) {
    line_ = std::clamp(to, 0, line_count() - 1);
    col_ = std::min(col_, static_cast<int>(lines_[static_cast<std::size_t>(line_)].size()));
    anchor_ = -1;
  };
  switch (k.scan) {
    case scan::left:
      if (!editing_moves) return false;
      move_col(col_ - 1);
      break;
    case scan::right:
      if (!editing_moves) return false;
      move_col(col_ + 1);
      break;
    case scan::home:
      if (!editing_moves) return false;
      move_col(0);
      break;
    case scan::end:
      if (!editing_moves) return false;
      move_col(len);
      break;
    case scan::up:
      if (!multi_line_) return false;
      if (is_read_only()) {
        scroll_to(top_ - 1);
        return true;
      }
      move_line(line_ - 1);
      break;
    case scan::down:
      if (!multi_line_) return false;
      if (is_read_only()) {
        scroll_to(top_ + 1);
        return true;
      }
      move_line(line_ + 1);
      break;
    case scan::page_up:
      if (!multi_line_) return false;
      if (is_read_only()) {
        scroll_to(top_ - visible_lines());
        return true;
      }
      move_line(line_ - visible_lines());
      break;
    case scan::page_down:
      if (!multi_line_) return false;
      if (is_read_only()) {
        scroll_to(top_ + visible_lines());
        return true;
      }
      move_line(line_ + visible_lines());
      break;
    case scan::ctrl_home:
    case scan::ctrl_page_up:
      if (!multi_line_) return false;
      move_line(0);
      break;
    case scan::ctrl_end:
    case scan::ctrl_page_down:
      if (!multi_line_) return false;
      move_line(line_count() - 1);
      break;
    default:
      return false;
  }
  ensure_visible();
  refresh();
  return true;
}

void EditField::delete_selection() {
  if (!has_selection()) return;
  int from = 0, to = 0;
  selection(from, to);
  lines_[static_cast<std::size_t>(line_)].erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  col_ = from;
  anchor_ = -1;
}

bool EditField::edit_key(const platform::KeyEvent& k) {
  if (!has_selection()) anchor_ = -1;
  std::string& s = lines_[static_cast<std::size_t>(line_)];
  const unsigned char c = k.character;
  if (k.scan == scan::backspace && c == 8) {
    if (has_selection()) {
      delete_selection();
    } else if (col_ > 0) {
      s.erase(static_cast<std::size_t>(col_ - 1), 1);
      --col_;
    } else if (multi_line_ && line_ > 0) {
      // At the start of a line: join it to the line above when both fit.
      std::string& above = lines_[static_cast<std::size_t>(line_ - 1)];
      if (static_cast<int>(above.size() + s.size()) > max_length_) return true;
      const int at = static_cast<int>(above.size());
      above += s;
      lines_.erase(lines_.begin() + line_);
      --line_;
      col_ = at;
    }
  } else if (k.scan == scan::del && c == 0) {
    if (has_selection()) {
      delete_selection();
    } else if (col_ < static_cast<int>(s.size())) {
      s.erase(static_cast<std::size_t>(col_), 1);
    } else if (multi_line_ && line_ + 1 < line_count()) {
      std::string& below = lines_[static_cast<std::size_t>(line_ + 1)];
      if (static_cast<int>(s.size() + below.size()) > max_length_) return true;
      s += below;
      lines_.erase(lines_.begin() + line_ + 1);
    }
  } else if (multi_line_ && k.scan == scan::enter && c == 10) {
    // Ctrl+Enter breaks the line at the cursor.
    delete_selection();
    std::string rest = s.substr(static_cast<std::size_t>(col_));
    s.resize(static_cast<std::size_t>(col_));
    lines_.insert(lines_.begin() + line_ + 1, std::move(rest));
    ++line_;
    col_ = 0;
  } else if (c >= 32 && c != 127) {
    delete_selection();
    std::string& t = lines_[static_cast<std::size_t>(line_)];
    if (static_cast<int>(t.size()) >= max_length_) {
      refresh();
      return true;
    }
    t.insert(t.begin() + col_, static_cast<char>(c));
    ++col_;
  } else {
    return false;
  }
  ensure_visible();
  refresh();
  notify(Notice::text_changed);
  return true;
}

void EditField::focus_changed(bool focused) {
  if (focused && !multi_line_ && !is_read_only()) {
    select_all();
  } else if (!focused) {
    anchor_ = -1;
  }
  redraw();
}

bool EditField::check() {
  if (!has_data_ || is_disabled() || is_read_only()) return true;
  switch (data_.type()) {
    case 'd': return parse_field_real(content(), parsed_real_);
    case 'i': return parse_field_integer(content(), 16, parsed_integer_);
    case 'l': return parse_field_integer(content(), 32, parsed_integer_);
    default: return true;
  }
}

void EditField::store() {
  if (!has_data_ || is_disabled() || is_read_only()) return;
  if (auto* s = std::get_if<std::string*>(&data_.target)) {
    **s = content();
  } else if (auto* d = std::get_if<double*>(&data_.target)) {
    **d = parsed_real_;
  } else if (auto* i = std::get_if<std::int16_t*>(&data_.target)) {
    **i = static_cast<std::int16_t>(parsed_integer_);
  } else if (auto* l = std::get_if<std::int32_t*>(&data_.target)) {
    **l = parsed_integer_;
  } else if (auto* g = std::get_if<GSheet*>(&data_.target)) {
    GSheet out = lines();
    // A field with one empty line holds no lines.
    if (out.count() == 1 && out.get(0).empty()) out.clear();
    **g = out;
  }
}

void EditField::validation_failed() {
  // The whole text is selected so that typing replaces it.
  select_all();
  redraw();
}

}  // namespace ui
