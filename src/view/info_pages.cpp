// The information panel at the right of the screen: the display panel with the
// display-group name, and the list of pages (the loaded spectrum's header page
// first, then the pages a module adds) that PgUp and PgDn go through.
#include <algorithm>

#include "platform/graphics.h"
#include "platform/input.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

using namespace platform;

namespace {

bool is_header_page_number(int number) {
  switch (number) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 14: case 15: case 19: case 20: case 21:
      return true;
    default:
      return false;
  }
}

void text_left_top() {
  set_text_style(screen(), Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(screen(), HorizontalJustify::left, VerticalJustify::top);
}

}  // namespace

void draw_group_name() {
  Framebuffer& fb = screen();
  use_screen_viewport();
  set_fill_style(fb, FillStyle::solid, colour::brown);
  bar(fb, layout::group_name_x, layout::group_name_y, layout::group_strip_right, layout::group_strip_bottom);
  text_left_top();
  set_colour(fb, colour::yellow);
  out_text_xy(fb, layout::group_name_x, layout::group_name_y, display_group_name(state().group));
}

void draw_display_panel() {
  Framebuffer& fb = screen();
  use_screen_viewport();
  set_fill_style(fb, FillStyle::solid, colour::brown);
  bar(fb, layout::panel_left, layout::area_top, max_x, max_y);
  set_write_mode(fb, WriteMode::copy);
  set_line_style(fb, LineStyle::solid);
  set_colour(fb, colour::white);
  rectangle(fb, layout::panel_left, layout::area_top, max_x, max_y);
  line(fb, layout::panel_left, layout::panel_line_y, max_x, layout::panel_line_y);
  text_left_top();
  set_colour(fb, colour::yellow);
  out_text_xy(fb, layout::panel_display_x, layout::panel_display_y, "DISPLAY");
  draw_group_name();
}

void draw_header_page(const spectrum::HeaderPage& page, const std::string& display_name) {
  Framebuffer& fb = screen();
  draw_display_panel();
  // The page is drawn inside the panel's frame and above its line, so that a
  // long page never overwrites the frame, "DISPLAY" or the display-group name.
  const int vx = layout::panel_left + 1, vy = layout::area_top + 1;
  set_viewport(fb, vx, vy, max_x - 1, layout::panel_line_y - 1, true);
  set_colour(fb, colour::white);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  auto text_at = [&](bool centred, int x, int y, const std::string& text) {
    set_text_justify(fb, centred ? HorizontalJustify::centre : HorizontalJustify::left, VerticalJustify::top);
    out_text_xy(fb, x - vx, y - vy, text);
  };
  // A display name wider than the panel (15 characters) takes as many lines as
  // it needs; the page moves down by the extra lines.
  int y = layout::page_name_top;
  const std::size_t width = spectrum::page_wrap_width;
  for (std::size_t at = 0; at == 0 || at < display_name.size(); at += width) {
    if (at > 0) y += spectrum::page_line_dy;
    const std::string part = display_name.substr(at, width);
    if (page.name_left && display_name.size() <= width)
      text_at(false, layout::page_name_left_x, y, part);
    else
      text_at(true, layout::page_name_centre_x, y, part);
  }
  for (const spectrum::PageLine& l : page.lines) {
    y += l.dy;
    text_at(l.centred, l.centred ? layout::page_name_centre_x : layout::page_text_x, y, l.text);
  }
  use_screen_viewport();
  text_left_top();
}

void draw_current_page() {
  const ViewState& g = state();
  if (g.mode == mode_adc_test) return;
  if (g.pages.pages.empty()) {
    draw_display_panel();
    return;
  }
  const InfoPage& page = g.pages.pages[static_cast<std::size_t>(std::clamp<int>(g.pages.current, 0, static_cast<int>(g.pages.pages.size()) - 1))];
  if (page.number == 0) {
    draw_display_panel();
  } else if (is_header_page_number(page.number)) {
    // The Multi-ADC and M2D pages are drawn only when their file is read.
    if (page.number >= 20) return;
    const model::Spectrum& s = shown_spectrum();
    if (s.has_header)
      draw_header_page(spectrum::header_page(s), s.display_name);
    else
      draw_display_panel();
  } else if (page.draw) {
    page.draw();
  } else {
    draw_display_panel();
  }
}

void page_up() {
  PageList& p = state().pages;
  const int n = static_cast<int>(p.pages.size());
  if (n < 1) return;
  p.current = p.current <= 0 ? n - 1 : p.current - 1;
  draw_current_page();
}

void page_down() {
  PageList& p = state().pages;
  const int n = static_cast<int>(p.pages.size());
  if (n < 1) return;
  p.current = p.current >= n - 1 ? 0 : p.current + 1;
  draw_current_page();
}

bool add_info_page(int number, std::function<void()> draw) {
  PageList& p = state().pages;
  if (static_cast<int>(p.pages.size()) >= max_info_pages) return false;
  p.pages.push_back(InfoPage{number, std::move(draw)});
  return true;
}

void free_info_pages() {
  PageList& p = state().pages;
  p.pages.assign(1, InfoPage{});
  p.current = 0;
}

}  // namespace view
