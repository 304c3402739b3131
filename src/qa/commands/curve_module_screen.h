// The screen of the nonlinearity and resolution modules while one of them is
// active: the plot in the spectrum area (view modes 1 and 8), one information
// page per data set and the fit page, the status line with the cursor read-out
// and the DATA/CURVE field, and the keys and clicks: PgUp/PgDn through the
// pages, Left/Right along the page's points (or the curve), Del on the point
// under the cursor, a press in the plot to the nearest point or the pointed x.
// The module supplies its data through an adapter.
#pragma once

#include <string>
#include <vector>

#include "qa/curve_panels.h"
#include "ui/menu_set.h"

namespace qa {

struct CurveScreenPoint {
  int set = 0, point = 0;
};

class CurveModuleAdapter {
 public:
  virtual ~CurveModuleAdapter() = default;
  virtual int set_count() const = 0;
  virtual bool fit_held() const = 0;
  virtual int set_page_number() const = 0;  // information-page numbers
  virtual int fit_page_number() const = 0;
  virtual std::vector<PanelLine> page_lines(int page) const = 0;
  virtual CurvePlotInput plot_input(const CurveCursor& c) const = 0;
  virtual std::string status_text(const CurveCursor& c) const = 0;
  virtual int point_count(int set) const = 0;
  virtual double point_x(int set, int point) const = 0;
  virtual std::vector<CurveScreenPoint> fit_points() const = 0;  // all points by x
  virtual double curve_middle() const = 0;
  // Del: removes the point (its set goes when fewer than 2 are left) and refits.
  virtual void delete_point(int set, int point) = 0;
  // Del with the curve cursor.
  virtual void drop_fit() = 0;
  // "Remove" is enabled only on a data-set page: the module rewires it.
  virtual void pages_changed() {}
};

// Enters the screen: saves the view, sets the view mode, installs the menus.
void enter_curve_screen(CurveModuleAdapter& adapter, ui::MenuSet& menus, int view_mode);
// Gives the evaluation screen back (the view, the menus) and redraws it.
void leave_curve_screen();
bool curve_screen_active();

// The page list from the module's data, `current` shown; the cursor goes to the first point.
void rebuild_curve_pages(int current);
void redraw_curve_screen();
int curve_screen_page();
bool curve_screen_set_page_shown();
CurveCursor curve_screen_cursor();
void set_curve_cursor_mode(bool curve);

void reset_curve_screen();

}  // namespace qa
