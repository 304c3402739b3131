/*
 * Runs the interactive screen of a module whose data come through an adapter: plot, pages, status
 * line, keys and clicks. One static Screen holds the adapter, the saved view and the cursor, and
 * drawing derives the cursor from it at each redraw. enter_curve_screen has to come first, because
 * the page, key and click code dereferences the adapter; rebuild_curve_pages then fills the page
 * list and redraw_curve_screen paints it. Deletions go to the adapter and are followed by a
 * rebuild, since set count and fit may have changed.
 */
#include "qa/commands/curve_module_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/colours.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "ui/menu_engine.h"
#include "view/spectrum_view.h"

namespace qa {

namespace {

using platform::max_x;
using platform::max_y;

constexpr int mode_field_left = 464;  // the DATA/CURVE field of the status line
constexpr int status_right = max_x - 127;

struct Screen {
  CurveModuleAdapter* adapter = nullptr;
  view::SavedView saved_view;
  bool curve_cursor = false;
  int cursor_point = 0;  // index among the current page's points
  // In the plot's x units; 0.0 means not placed yet, see set_curve_cursor_mode.
  double cursor_x = 0.0;
};

Screen& sc() {
  static Screen s;
  return s;
}

int current_page() { return view::state().pages.current; }
// The fit page follows the set pages, so its index equals the set count: with 3 sets, pages 0 to 2
// are sets and page 3 is the fit.
bool fit_page_shown() { return sc().adapter->fit_held() && current_page() == sc().adapter->set_count(); }
// False on the placeholder page of an empty module, where the page is 0 and the set count is 0
// too.
bool set_page_shown() { return current_page() >= 0 && current_page() < sc().adapter->set_count(); }

std::vector<CurveScreenPoint> page_points() {
  const CurveModuleAdapter& a = *sc().adapter;
  if (fit_page_shown()) return a.fit_points();
  std::vector<CurveScreenPoint> out;
  if (set_page_shown())
    for (int i = 0; i < a.point_count(current_page()); ++i) out.push_back({current_page(), i});
  return out;
}

// Translates the stored state into what the adapter understands. A point index counts along the
// current page, so on the fit page it runs through the points of different sets and has to be
// turned into a set and a point within it. Without an adapter or points the default CurveCursor is
// returned.
CurveCursor cursor() {
  CurveCursor c;
  if (!sc().adapter) return c;
  if (sc().curve_cursor) {
    c.kind = CurveCursor::curve;
    c.x = sc().cursor_x;
    return c;
  }
  const std::vector<CurveScreenPoint> pts = page_points();
  if (pts.empty()) return c;
  // The clamp keeps an index left over from a longer page inside the list.
  const CurveScreenPoint& p = pts[static_cast<std::size_t>(std::clamp(sc().cursor_point, 0, static_cast<int>(pts.size()) - 1))];
  c.kind = CurveCursor::point;
  c.set = p.set;
  c.index = p.point;
  return c;
}

void draw_status() {
  using namespace platform;
  Framebuffer& fb = screen();
  // Viewport, write mode and styles are set here, so the result doesn't depend on what was drawn
  // before.
  set_viewport(fb, 0, 0, max_x, max_y, true);
  set_write_mode(fb, WriteMode::copy);
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, max_y - 11, status_right, max_y);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  set_colour(fb, colour::blue);
  out_text_xy(fb, 8, max_y - 10, sc().adapter->status_text(cursor()));
  set_colour(fb, colour::dark_grey);
  line(fb, mode_field_left - 2, max_y - 11, mode_field_left - 2, max_y);
  // Red marks that a curve exists and the field can be switched; grey that a press on it does
  // nothing.
  set_colour(fb, sc().adapter->fit_held() ? colour::red : colour::dark_grey);
  out_text_xy(fb, mode_field_left + 4, max_y - 10, sc().curve_cursor ? "CURVE" : "DATA");
}

void draw_plot() { draw_curve_plot(platform::screen(), sc().adapter->plot_input(cursor())); }

// Enough after a cursor move, which leaves the information page unchanged.
void redraw_plot_and_status() {
  draw_plot();
  draw_status();
  platform::present();
}

class CurveView final : public view::ModuleView {
 public:
  bool spectrum_click(int x, int y) override;
  bool status_click(int x, int y) override;
  bool extended_key(std::uint8_t scan) override;
  void draw_plot() override {
    // The qualifier is needed: a plain draw_plot() here would call this method again without end.
    qa::draw_plot();
    draw_status();
  }
  std::string readout(int, std::uint32_t) const override { return ""; }
};

CurveView& module_view() {
  // Static, because the view is given its address in enter_curve_screen.
  static CurveView v;
  return v;
}

bool CurveView::spectrum_click(int x, int) {
  platform::wait_buttons_released();
  const CurvePlotGeometry g = curve_plot_geometry(sc().adapter->plot_input(cursor()));
  if (!g.valid) return true;
  // A press beside the plot counts as one on its nearest edge column.
  const double px = g.x_at(std::clamp(x, g.x0, g.x1));
  if (sc().curve_cursor) {
    sc().cursor_x = px;
  } else {
    const std::vector<CurveScreenPoint> pts = page_points();
    double best = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const double d = std::fabs(sc().adapter->point_x(pts[i].set, pts[i].point) - px);
      // The strict comparison keeps the earlier point on a tie: with points at 1 and 3, a press at
      // 2 selects the one at 1.
      if (i == 0 || d < best) {
        best = d;
        sc().cursor_point = static_cast<int>(i);
      }
    }
  }
  redraw_plot_and_status();
  return true;
}

bool CurveView::status_click(int x, int y) {
  if (y < max_y - 11 || x < mode_field_left || x > status_right) return false;
  platform::wait_buttons_released();
  // Without a fit there is no curve to follow; the press is still reported as handled.
  if (!sc().adapter->fit_held()) return true;
  set_curve_cursor_mode(!sc().curve_cursor);
  redraw_plot_and_status();
  return true;
}

bool CurveView::extended_key(std::uint8_t scan) {
  CurveModuleAdapter& a = *sc().adapter;
  switch (scan) {
    case platform::scan::page_up:
    case platform::scan::page_down: {
      const int n = static_cast<int>(view::state().pages.pages.size());
      int p = current_page() + (scan == platform::scan::page_down ? 1 : -1);
      // Paging wraps at both ends: with 4 pages, PgDn on page 3 gives 4 and so 0, PgUp on page 0
      // gives -1 and so 3.
      if (p < 0) p = n - 1;
      if (p >= n) p = 0;
      view::state().pages.current = p;
      sc().cursor_point = 0;
      // No rebuild happens here, so the adapter has to be told of the page change directly.
      a.pages_changed();
      redraw_curve_screen();
      return true;
    }
    case platform::scan::left:
    case platform::scan::right: {
      const int step = scan == platform::scan::right ? 1 : -1;
      if (sc().curve_cursor) {
        // One pixel column of the plot per key.
        const CurvePlotGeometry g = curve_plot_geometry(a.plot_input(cursor()));
        if (g.valid) sc().cursor_x = g.x_at(std::clamp(g.column_of(sc().cursor_x) + step, g.x0, g.x1));
      } else {
        const int n = static_cast<int>(page_points().size());
        if (n > 0) sc().cursor_point = std::clamp(sc().cursor_point + step, 0, n - 1);
      }
      redraw_plot_and_status();
      return true;
    }
    case platform::scan::del: {
      if (sc().curve_cursor) {
        // Taken before the fit goes: from the fit page, index 3 with 3 sets, this leads to the
        // last set, index 2.
        const int page = std::min(current_page(), a.set_count() - 1);
        a.drop_fit();
        sc().curve_cursor = false;
        rebuild_curve_pages(page);
        redraw_curve_screen();
        return true;
      }
      const CurveCursor c = cursor();
      if (c.kind != CurveCursor::point) return true;
      const bool on_fit_page = fit_page_shown();
      // Read before the deletion, which may remove a whole set and shift the page indices.
      const int page = current_page(), before = a.set_count(), keep = sc().cursor_point;
      a.delete_point(c.set, c.index);
      int next = page;
      // If the last of 3 sets goes while page 2 is shown, page 1 follows. On the fit page the new
      // set count is asked for instead, and the rebuild clamps it to the last set page when no fit
      // is left.
      if (!on_fit_page && a.set_count() < before) next = std::min(page, a.set_count() - 1);
      if (on_fit_page) next = a.set_count();
      sc().curve_cursor = sc().curve_cursor && a.fit_held();
      rebuild_curve_pages(next);
      // Comes after the rebuild, which sets the cursor to 0. Deleting the last of 5 points, index
      // 4, leaves the cursor on index 3.
      sc().cursor_point = std::max(0, std::min(keep, static_cast<int>(page_points().size()) - 1));
      redraw_curve_screen();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// The adapter is kept by pointer and must outlive the screen. Pages are neither built nor drawn
// here; the caller does that next.
void enter_curve_screen(CurveModuleAdapter& adapter, ui::MenuSet& menus, int view_mode) {
  Screen& s = sc();
  s = Screen{};
  s.adapter = &adapter;
  // Saved before set_view_mode, or the module's own mode would be what leave_curve_screen
  // restores.
  s.saved_view = view::save_view();
  view::set_view_mode(view_mode, &module_view());
  ui::install_menu_set(menus);
  ui::draw_menu_bar();
}

void leave_curve_screen() {
  Screen& s = sc();
  // Makes a second call harmless: the view and menus are restored once per entry.
  if (!s.adapter) return;
  view::restore_view(s.saved_view);
  ui::restore_menu_set();
  s.adapter = nullptr;
  ui::draw_menu_bar();
  view::draw_current_page();
  view::recompute_scale(true);
  platform::present();
}

bool curve_screen_active() { return sc().adapter != nullptr; }

void rebuild_curve_pages(int current) {
  CurveModuleAdapter& a = *sc().adapter;
  view::PageList& pages = view::state().pages;
  pages.pages.clear();
  for (int d = 0; d < a.set_count(); ++d)
    pages.pages.push_back(view::InfoPage{a.set_page_number(), [d] {
                                           view::draw_display_panel();
                                           draw_panel_lines(platform::screen(), sc().adapter->page_lines(d));
                                         }});
  if (a.fit_held()) {
    const int index = a.set_count();
    pages.pages.push_back(view::InfoPage{a.fit_page_number(), [index] {
                                           view::draw_display_panel();
                                           draw_panel_lines(platform::screen(), sc().adapter->page_lines(index));
                                         }});
  }
  if (pages.pages.empty()) pages.pages.push_back(view::InfoPage{});  // the empty module shows the display panel
  // Relies on the placeholder above: with an empty list the upper bound would be -1, below the
  // lower one. Callers may pass -1 or an index past the end.
  pages.current = std::clamp(current, 0, static_cast<int>(pages.pages.size()) - 1);
  sc().cursor_point = 0;
  // The curve cursor can't outlive the fit it moves along.
  if (!a.fit_held()) sc().curve_cursor = false;
  a.pages_changed();
}

void redraw_curve_screen() {
  if (!sc().adapter) return;
  draw_plot();
  view::draw_current_page();
  draw_status();
  platform::present();
}

int curve_screen_page() { return current_page(); }
bool curve_screen_set_page_shown() { return sc().adapter && set_page_shown(); }
CurveCursor curve_screen_cursor() { return cursor(); }

void set_curve_cursor_mode(bool curve) {
  Screen& s = sc();
  // A request for the curve cursor is refused while no fit is held, so callers need not check.
  s.curve_cursor = curve && s.adapter && s.adapter->fit_held();
  // The first switch starts in the middle of the curve; later ones return to the last position.
  if (s.curve_cursor && s.cursor_x == 0.0) s.cursor_x = s.adapter->curve_middle();
}

// Forgets the state without restoring the view or the menus, unlike leave_curve_screen.
void reset_curve_screen() { sc() = Screen{}; }

}  // namespace qa
