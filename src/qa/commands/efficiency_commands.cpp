/*
 * Drives the efficiency module on the screen: its menu commands, keys, clicks, page list and the
 * way in and out. One static ModuleState holds the data sets, the fit, the cursor and the
 * settings, and the commands work on it directly. enter_efficiency_module comes first, as it
 * checks the database, saves the view and wires the menus. A command that changes sets or fit then
 * rebuilds the page list, which also resets the cursor and the "Remove" entry, and redraws.
 * Commands that would drop unsaved work ask first through settle_unsaved.
 */
#include "qa/commands/efficiency_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/colours.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/scan_codes.h"
#include "qa/commands/efficiency_dialogs.h"
#include "qa/efficiency_file.h"
#include "qa/efficiency_panel.h"
#include "qa/efficiency_plot.h"
#include "qa/efficiency_report.h"
#include "qa/peak_list_files.h"
#include "platform/report_message.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"
#include "ui/message_box.h"
#include "view/spectrum_view.h"

namespace qa {

namespace {

using platform::max_x;
using platform::max_y;

constexpr int relative_page = 12, absolute_page = 18;  // information-page numbers
constexpr int mode_field_left = 464;                   // the DATA/CURVE field of the status line
constexpr int status_right = max_x - 127;

class EfficiencyView;

// Everything the module holds while it is active, and its settings for the run.
struct ModuleState {
  EfficiencyModule module;
  // Set on the first entry, so that the configured values don't overwrite settings changed during
  // the run.
  bool settings_initialised = false;
  EfficiencySettings settings;  // kept from one entry to the next
  bool active = false;
  // A copy of what the caller passed in: the database, the menus and the redraw callback used on
  // return.
  EfficiencyEntry entry;
  view::SavedView saved_view;
  bool curve_cursor = false;
  int cursor_point = 0;      // index of the point on the current page
  // 0 means not placed yet; the first switch to the curve then picks the middle of the fit.
  double cursor_energy = 0;  // keV, curve cursor
};

ModuleState& st() {
  static ModuleState s;
  return s;
}

// Valid after a successful entry, which refuses a missing database.
ReferenceDatabase& db() { return *st().entry.database; }

// --- pages -----------------------------------------------------------------------

int page_count() { return static_cast<int>(st().module.sets.size()) + (st().module.fit_held ? 1 : 0); }
int current_page() { return view::state().pages.current; }
// The set pages take the indices from 0, so the fit page's index equals the number of sets: with 2
// sets it is page 2.
bool fit_page_shown() { return st().module.fit_held && current_page() == static_cast<int>(st().module.sets.size()); }
// Also false on the placeholder page of an empty module, where 0 < 0 fails; this keeps "Remove"
// disabled there.
bool set_page_shown() { return current_page() >= 0 && current_page() < static_cast<int>(st().module.sets.size()); }

// The points of the current page, as (set, point).
std::vector<EfficiencyFit::PointRef> page_points() {
  const EfficiencyModule& m = st().module;
  // The fit keeps its own sorted list across the sets, so Left and Right on the fit page can step
  // from one set into another.
  if (fit_page_shown()) return m.fit.sorted;
  std::vector<EfficiencyFit::PointRef> out;
  if (set_page_shown())
    for (std::size_t i = 0; i < m.sets[static_cast<std::size_t>(current_page())].points.size(); ++i)
      out.push_back({current_page(), static_cast<int>(i)});
  return out;
}

// Turns the stored state into a cursor for the plot and the status line. In point mode the page
// index becomes a set and a point within that set; a page without points gives the default cursor.
PlotCursor plot_cursor() {
  PlotCursor c;
  if (st().curve_cursor) {
    c.kind = PlotCursor::curve;
    c.energy = st().cursor_energy;
    return c;
  }
  const auto pts = page_points();
  if (pts.empty()) return c;
  // The clamp guards against an index left from a page with more points.
  const auto& p = pts[static_cast<std::size_t>(std::clamp(st().cursor_point, 0, static_cast<int>(pts.size()) - 1))];
  c.kind = PlotCursor::point;
  c.set = p.set;
  c.index = p.point;
  return c;
}

// Declared early because rebuild_pages needs it before the menu helpers are defined.
void update_menus();

// The page list of the view: one page per data set, the fit page last.
void rebuild_pages(int current) {
  view::PageList& pages = view::state().pages;
  // Must run after a change in the number of sets or in the presence of a fit, because page
  // indices stand for sets by position.
  pages.pages.clear();
  const EfficiencyModule& m = st().module;
  for (std::size_t d = 0; d < m.sets.size(); ++d) {
    const int index = static_cast<int>(d);
    // The drawing function runs later and looks the set up by its index; a captured pointer into
    // the sets could dangle once the vector changes.
    pages.pages.push_back(view::InfoPage{m.sets[d].absolute() ? absolute_page : relative_page, [index] {
                                           view::draw_display_panel();
                                           draw_efficiency_page(platform::screen(), st().module, index);
                                         }});
  }
  if (m.fit_held) {
    const int index = static_cast<int>(m.sets.size());
    pages.pages.push_back(view::InfoPage{efficiency_fit_page, [index] {
                                           view::draw_display_panel();
                                           draw_efficiency_page(platform::screen(), st().module, index);
                                         }});
  }
  if (pages.pages.empty()) pages.pages.push_back(view::InfoPage{});  // the empty module shows the display panel
  // The placeholder above keeps the upper bound at 0 or more, so callers may pass -1 (no sets
  // left) or an index past the end.
  pages.current = std::clamp(current, 0, static_cast<int>(pages.pages.size()) - 1);
  // Callers that want to keep the point position have to save it first and set it again
  // afterwards.
  st().cursor_point = 0;
  update_menus();
}

// --- drawing -----------------------------------------------------------------------

void draw_status() {
  using namespace platform;
  Framebuffer& fb = screen();
  // Sets up viewport, write mode, fill and text styles itself, so earlier drawing can't affect the
  // line.
  set_viewport(fb, 0, 0, max_x, max_y, true);
  set_write_mode(fb, WriteMode::copy);
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, max_y - 11, status_right, max_y);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  set_colour(fb, colour::blue);
  out_text_xy(fb, 8, max_y - 10, efficiency_status_text(st().module, plot_cursor()));
  set_colour(fb, colour::dark_grey);
  line(fb, mode_field_left - 2, max_y - 11, mode_field_left - 2, max_y);
  // Red when a fit is held and the field can be switched, grey when a press has no effect.
  set_colour(fb, st().module.fit_held ? colour::red : colour::dark_grey);
  out_text_xy(fb, mode_field_left + 4, max_y - 10, st().curve_cursor ? "CURVE" : "DATA");
}

void draw_plot() {
  draw_efficiency_plot(platform::screen(), st().module, plot_cursor());
}

// For changes that affect the page as well; plain cursor moves redraw the plot and the status line
// alone. The finished picture is presented once, at the end.
void redraw_all() {
  draw_plot();
  view::draw_current_page();
  draw_status();
  platform::present();
}

// The view's side of the module: clicks, keys and the plot.
class EfficiencyView final : public view::ModuleView {
 public:
  bool spectrum_click(int x, int y) override;
  bool status_click(int x, int y) override;
  bool extended_key(std::uint8_t scan) override;
  // Without the qualifier the method would call itself instead of the drawing function of the
  // namespace.
  void draw_plot() override { qa::draw_plot(); draw_status(); }
  std::string readout(int, std::uint32_t) const override { return ""; }
};

EfficiencyView& module_view() {
  // Static, since set_view_mode is handed its address on entry.
  static EfficiencyView v;
  return v;
}

bool EfficiencyView::spectrum_click(int x, int) {
  platform::wait_buttons_released();
  const EfficiencyPlotGeometry g = efficiency_plot_geometry(st().module);
  // No plot geometry means nothing to point at, yet the press still counts as handled.
  if (!g.valid) return true;
  // A press outside the plot columns is moved to the nearest edge column before it is converted.
  const double ln_e = g.ln_energy_at(std::clamp(x, g.x0, g.x1));
  if (st().curve_cursor) {
    st().cursor_energy = std::exp(ln_e);
  } else {
    // The point of the page nearest to the pointed energy.
    const auto pts = page_points();
    double best = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const EfficiencyPoint& p = st().module.sets[static_cast<std::size_t>(pts[i].set)].points[static_cast<std::size_t>(pts[i].point)];
      // Distances are compared in ln(energy), as the plot's axis runs. Pointing at 400 keV between
      // points at 100 and 1000 keV selects the one at 1000: ln(1000/400) is 0.92, while
      // ln(400/100) is 1.39.
      const double d = std::fabs(std::log(point_energy(st().module, p)) - ln_e);
      // The first point sets the starting distance; on a tie the earlier one stays.
      if (i == 0 || d < best) {
        best = d;
        st().cursor_point = static_cast<int>(i);
      }
    }
  }
  draw_plot();
  draw_status();
  platform::present();
  return true;
}

bool EfficiencyView::status_click(int x, int y) {
  // Left of the field, above the line or past its right end the press is reported as not handled.
  if (y < max_y - 11 || x < mode_field_left || x > status_right) return false;
  platform::wait_buttons_released();
  if (!st().module.fit_held) return true;
  st().curve_cursor = !st().curve_cursor;
  // The fit's limits are in ln(energy), so the start is their geometric mean: limits of 100 and
  // 1600 keV give 400 keV. An energy placed earlier is kept.
  if (st().curve_cursor && !(st().cursor_energy > 0.0)) st().cursor_energy = std::exp(0.5 * (st().module.fit.x_min + st().module.fit.x_max));
  draw_plot();
  draw_status();
  platform::present();
  return true;
}

// Shows a message for the two failures that need one; the remaining statuses pass silently, so
// callers can hand over whatever they got.
void report_fit(EfficiencyFitStatus s) {
  if (s == EfficiencyFitStatus::not_enough_data || s == EfficiencyFitStatus::singular)
    platform::report_message(platform::message_error, efficiency_fit_message(s));
}

bool EfficiencyView::extended_key(std::uint8_t scan) {
  EfficiencyModule& m = st().module;
  switch (scan) {
    case platform::scan::page_up:
    case platform::scan::page_down: {
      const int n = static_cast<int>(view::state().pages.pages.size());
      int p = current_page() + (scan == platform::scan::page_down ? 1 : -1);
      // Wraps round: with 3 pages, PgUp on page 0 goes to 2 and PgDn on page 2 goes to 0.
      if (p < 0) p = n - 1;
      if (p >= n) p = 0;
      view::state().pages.current = p;
      st().cursor_point = 0;
      // The page list is unchanged, but "Remove" depends on which page is shown.
      update_menus();
      redraw_all();
      return true;
    }
    case platform::scan::left:
    case platform::scan::right: {
      if (st().curve_cursor) {
        // One pixel column of the plot per key.
        const EfficiencyPlotGeometry g = efficiency_plot_geometry(m);
        if (g.valid) {
          // The energy is converted to its column, moved by one and converted back, so a step has
          // the same width on the screen at low and high energies.
          const int column = g.column_of(std::log(st().cursor_energy)) + (scan == platform::scan::right ? 1 : -1);
          st().cursor_energy = std::exp(g.ln_energy_at(std::clamp(column, g.x0, g.x1)));
        }
      } else {
        const int n = static_cast<int>(page_points().size());
        // Unlike paging, the point cursor stops at the first and last point.
        if (n > 0) st().cursor_point = std::clamp(st().cursor_point + (scan == platform::scan::right ? 1 : -1), 0, n - 1);
      }
      draw_plot();
      draw_status();
      platform::present();
      return true;
    }
    case platform::scan::del: {
      if (st().curve_cursor) {
        // Del with the curve cursor drops the fit and returns to the point cursor.
        const int page = std::min(current_page(), static_cast<int>(m.sets.size()) - 1);
        drop_efficiency_fit(m);
        // Without the fit the module no longer matches its file, so leaving it will ask.
        m.saved = false;
        st().curve_cursor = false;
        rebuild_pages(page);
        redraw_all();
        return true;
      }
      const PlotCursor c = plot_cursor();
      // No point under the cursor, as on an empty page: the key is used up without effect.
      if (c.kind != PlotCursor::point) return true;
      // These three are read before the deletion, which can remove a set along with its point and
      // so shift the pages.
      const bool on_fit_page = fit_page_shown();
      const int page = current_page();
      const std::size_t sets_before = m.sets.size();
      const EfficiencyFitStatus s = delete_efficiency_point(m, c.set, c.index);
      report_fit(s);
      int next = page;
      // When a set page's set is gone, the next set moves into its index. If it was the last of 3,
      // page 2 becomes page 1.
      if (!on_fit_page && m.sets.size() < sets_before) next = std::min(page, static_cast<int>(m.sets.size()) - 1);
      // Asks for the fit page at its new index; if the refit failed and no fit is held,
      // rebuild_pages clamps this to the last set page.
      if (on_fit_page) next = static_cast<int>(m.sets.size());
      // Saved across rebuild_pages, which sets the cursor to 0, and then limited to the points
      // left: index 4 of 5 points becomes 3 after a deletion, and an empty page gives 0.
      const int keep_point = st().cursor_point;
      rebuild_pages(next);
      st().cursor_point = std::max(0, std::min(keep_point, static_cast<int>(page_points().size()) - 1));
      redraw_all();
      return true;
    }
    default:
      return false;
  }
}

// --- menus -------------------------------------------------------------------------

ui::MenuItem* item(const char* bar_label, const char* label) {
  // Looks an entry up by its labels, so they must match the menu set's texts. A missing bar entry,
  // pull-down or item gives null, which wire accepts.
  ui::MenuSet& set = *st().entry.menus;
  ui::MenuBarEntry* bar = ui::find_bar_entry(set, bar_label);
  if (!bar) return nullptr;
  const int pd = ui::opened_pulldown(*bar);
  return pd < 0 ? nullptr : ui::find_item(set, pd, label);
}

// One level deeper: the entry found by item must itself open a pull-down, which is then searched
// for the label.
ui::MenuItem* sub_item(const char* bar_label, const char* sub_label, const char* label) {
  ui::MenuItem* sub = item(bar_label, sub_label);
  if (!sub) return nullptr;
  const int pd = ui::opened_pulldown(*sub);
  return pd < 0 ? nullptr : ui::find_item(*st().entry.menus, pd, label);
}

void wire(ui::MenuItem* i, ui::MenuAction action, int argument = 0) {
  // An entry that wasn't found is skipped, so a menu set without it still works.
  if (i) ui::set_entry_action(*i, action, argument);
}

void wire_menus() {
  wire(item("File", "New"), efficiency_new_command);
  wire(item("File", "Open"), efficiency_open_command);
  wire(item("File", "Save"), efficiency_save_command);
  wire(item("File", "Save as"), efficiency_save_as_command);
  wire(item("File", "Return"), efficiency_return_command);
  wire(item("Setting", "Polynomial"), efficiency_polynomial_command);
  wire(item("Setting", "Peak matching"), efficiency_matching_command);
  // The last argument is handed to the command, which lets one function serve several entries.
  wire(sub_item("Setting", "Residual", "None"), efficiency_residual_command, 0);
  wire(sub_item("Setting", "Residual", "Chi"), efficiency_residual_command, 1);
  wire(sub_item("Setting", "Residual", "Difference"), efficiency_residual_command, 2);
  wire(sub_item("Setting", "Grid", "On"), efficiency_grid_command, 1);
  wire(sub_item("Setting", "Grid", "Off"), efficiency_grid_command, 0);
  wire(item("DataSet", "Load"), efficiency_load_command, 0);
  wire(item("DataSet", "Load Abs."), efficiency_load_command, 1);
  // "Calculate" is wired on the bar entry itself; the others sit in pull-downs.
  if (ui::MenuBarEntry* calc = ui::find_bar_entry(*st().entry.menus, "Calculate"))
    ui::set_entry_action(*calc, efficiency_calculate_command, 0);
  wire(item("Report", "Short"), efficiency_report_command, 0);
  wire(item("Report", "CSV"), efficiency_report_command, 1);
}

// "Remove" is enabled only while a data-set page is shown.
void update_menus() {
  // Pages can be rebuilt while no menus were supplied, and item would dereference the null
  // pointer.
  if (!st().active || !st().entry.menus) return;
  wire(item("DataSet", "Remove"), set_page_shown() ? efficiency_remove_command : ui::disabled_action);
}

// --- file handling -------------------------------------------------------------------

bool save_to(const std::string& path) {
  if (!write_efficiency_file(st().module, path)) {
    platform::report_message(platform::message_error, "Cannot write efficiency file!\n(" + path + ")");
    return false;
  }
  // The name and the saved flag change only after a successful write; a failed one leaves the
  // module unsaved under its old name.
  st().module.file_name = platform::file_name_of(path);
  st().module.saved = true;
  return true;
}

// Save; with `ask` (or no current name) through the save dialog. True when saved.
bool save(bool ask) {
  EfficiencyModule& m = st().module;
  // There is nothing to save without a fit. The false result also stops a command that came here
  // through settle_unsaved.
  if (!m.fit_held) {
    platform::report_message(platform::message_warning, "Please calculate polynomial before save!");
    return false;
  }
  std::string path = m.file_name;
  if (ask || path.empty()) {
    // The dialog starts from the current name, or from the bare mask if there is none.
    path = m.file_name.empty() ? "*.eff" : m.file_name;
    if (ui::save_file_dialog("SAVE LAST EFFICIENCY FIT AS...", path, "*.eff", efficiency_help_topic) != 0)
      return false;
  }
  const bool ok = save_to(path);
  if (ok) redraw_all();
  return ok;
}

// The question before unsaved work is dropped: false when the user cancels (or
// a wanted save did not happen).
bool settle_unsaved() {
  if (st().module.saved) return true;
  switch (unsaved_changes_question()) {
    // Uses the current name and asks for one if it is missing. A failed or cancelled save returns
    // false, so the calling command stops and the data stay.
    case ui::mb_yes: return save(false);
    case ui::mb_no: return true;
    // Closing the question without choosing counts as cancel.
    default: return false;
  }
}

// Empties the data but leaves the settings, so a new file starts with the polynomial degree and
// display in use. The curve cursor goes with the fit.
void discard_all() {
  EfficiencyModule& m = st().module;
  m.sets.clear();
  m.fit = EfficiencyFit{};
  m.fit_held = false;
  st().curve_cursor = false;
}

std::optional<PeakFileChoice> choose_peak_file(const PeakFileRequest& request) {
  ui::GSheet kinds;
  // The list row is later cast straight to PeakFileKind, so type_texts must be in the order of
  // that enumeration's values, starting at 0.
  for (const std::string& t : request.type_texts) kinds.append(t);
  std::string path = request.mask;
  int kind = 0;
  if (ui::open_file_dialog(request.title, path, request.mask, efficiency_help_topic, 0, &kinds, 0, &kind) != 0)
    return std::nullopt;
  return PeakFileChoice{path, static_cast<PeakFileKind>(kind)};
}

}  // namespace

// --- commands ----------------------------------------------------------------------

void efficiency_new_command(int) {
  // Both questions come before anything is discarded: cancelling either one leaves the current
  // data as they are.
  if (!settle_unsaved()) return;
  std::string path = "*.eff";
  if (ui::save_file_dialog("SPECIFY NEW EFFICIENCY FILE", path, "*.eff", efficiency_help_topic) != 0) return;
  discard_all();
  // An empty module has nothing to lose, so leaving it straight away raises no question.
  st().module.saved = true;
  st().module.file_name = platform::file_name_of(path);
  rebuild_pages(0);
  redraw_all();
}

void efficiency_open_command(int) {
  if (!settle_unsaved()) return;
  std::string path = "*.eff";
  if (ui::open_file_dialog("SELECT EFFICIENCY FILE", path, "*.eff", efficiency_help_topic) != 0) return;
  // Reading goes into a separate module, so an illegal file leaves the sets and the fit on the
  // screen untouched.
  EfficiencyModule opened;
  // Gives the reader the current settings to start from.
  opened.settings = st().module.settings;
  if (!read_efficiency_file(path, opened)) {
    platform::report_message(platform::message_error, "Illegal efficiency file!");
    return;
  }
  EfficiencyModule& m = st().module;
  // The old fit refers to the old sets by index and has to go before they are replaced.
  drop_efficiency_fit(m);
  m.sets = std::move(opened.sets);
  // Degree, matching accuracy and chi2 limit come from the opened module; residual display and
  // grid stay as the user set them.
  m.settings.degree = opened.settings.degree;
  m.settings.matching = opened.settings.matching;
  m.settings.chi2_limit = opened.settings.chi2_limit;
  st().curve_cursor = false;
  // The curve is calculated afresh from the sets that were read. If that fails, the message
  // appears and the sets stay open without a fit.
  report_fit(calculate_efficiency(m));
  // Set after the calculation, so the module counts as saved whatever that step left in the flag.
  m.saved = true;
  m.file_name = platform::file_name_of(path);
  // Opens on the fit page if there is a curve, otherwise on the first set.
  rebuild_pages(m.fit_held ? static_cast<int>(m.sets.size()) : 0);
  redraw_all();
}

void efficiency_save_command(int) { save(false); }
void efficiency_save_as_command(int) { save(true); }

void efficiency_return_command(int) {
  // Cancelling here keeps the module active with its data.
  if (!settle_unsaved()) return;
  ModuleState& s = st();
  // The settings stay for the next entry; the data go.
  s.settings = s.module.settings;
  // The settings have to be copied out before this line, which resets them along with the data.
  s.module = EfficiencyModule{};
  s.active = false;
  // The view and the menus go back before the caller's redraw, so that it paints the restored
  // screen.
  view::restore_view(s.saved_view);
  ui::restore_menu_set();
  if (s.entry.redraw_screen) s.entry.redraw_screen();
  platform::present();
}

void efficiency_polynomial_command(int) {
  const std::optional<int> degree = polynomial_dialog(st().module.settings.degree);
  if (!degree) return;
  // Read before the degree changes, because the refit may fail and leave no curve; unsaved state
  // and pages still have to be updated then.
  const bool held = st().module.fit_held;
  EfficiencyFitStatus refit = EfficiencyFitStatus::ok;
  // Where the degree was not taken over, the module and the screen stay as they are.
  if (!set_efficiency_degree(st().module, *degree, &refit)) return;
  report_fit(refit);
  if (held) {
    st().module.saved = false;
    st().curve_cursor = st().curve_cursor && st().module.fit_held;
    // If the curve was lost on the fit page, page 3 with 3 sets, page_count is now 3 and the last
    // set, page 2, is shown.
    rebuild_pages(std::min(current_page(), page_count() - 1));
  }
  redraw_all();
}

void efficiency_matching_command(int) {
  EfficiencySettings& s = st().module.settings;
  const std::optional<MatchingChoice> c = peak_matching_dialog({s.matching, s.matched});
  if (!c) return;
  // The choice is stored for later use; sets already loaded are not matched again here.
  s.matching = c->accuracy;
  s.matched = c->kind;
}

void efficiency_residual_command(int display) {
  st().module.settings.residual = display == 1   ? ResidualDisplay::chi
                                  : display == 2 ? ResidualDisplay::difference
                                                 : ResidualDisplay::none;
  redraw_all();
}

void efficiency_grid_command(int on) {
  st().module.settings.grid = on != 0;
  redraw_all();
}

void efficiency_load_command(int absolute) {
  EfficiencyModule& m = st().module;
  ReferenceDatabase& base = db();
  // Absolute sets need a source certificate to choose from, so this is checked before a file is
  // asked for.
  if (absolute && base.certificates.empty()) {
    platform::report_message(platform::message_error, "No sources found in 'Nuclid.std'!");
    return;
  }
  // The module reads into a list of its own: the program's peak list, with the
  // evaluation's fitted peaks, is left as it is.
  ++m.load_count;
  char title[64];
  // Uses the count already raised above: the first load is titled #1. The failure paths below
  // lower it again so the number can be reused.
  std::snprintf(title, sizeof title, "SELECT PEAK AREA FILE #%d", m.load_count);
  model::PeakList list;
  model::EnergyCalibration energy;
  std::string chosen_path;
  // The wrapper keeps the path of the file chosen, which is needed later to name the data sets. A
  // cancelled dialog leaves the path alone.
  const PeakFileChooser chooser = [&](const PeakFileRequest& r) {
    std::optional<PeakFileChoice> c = choose_peak_file(r);
    if (c) chosen_path = c->path;
    return c;
  };
  const SelectStatus status =
      select_and_load_energies(chooser, title, ModuleTag::efficiency, absolute ? 2 : 3, list, energy);
  // Covers a cancelled or failed load and a file without peaks; the message here is for the empty
  // file.
  if (status != SelectStatus::loaded || list.count() == 0) {
    if (status == SelectStatus::loaded) platform::report_message(platform::message_error, "No peaks found in peak area file!");
    --m.load_count;
    redraw_all();
    return;
  }
  DataSetRequest request;
  request.absolute = absolute != 0;
  if (absolute) {
    // An absolute load is tied to one certificate, a relative one to a list of nuclides.
    // Cancelling either dialog adds nothing to the module.
    const std::optional<int> cert = select_source_dialog(base);
    if (!cert) return redraw_all();
    request.certificate = *cert;
  } else {
    const std::optional<std::vector<int>> nuclides = select_nuclides_dialog(base);
    if (!nuclides) return redraw_all();
    request.nuclides = *nuclides;
  }
  // The result is the number of sets added; 0 means too few peaks were identified, and a negative
  // value that the sets would not fit.
  const int added = add_data_sets(m, base, list, platform::file_name_of(chosen_path), request);
  if (added <= 0) {
    // Nothing taken: the pages and the count of loaded lists are as before.
    platform::report_message(platform::message_error, added == 0 ? "Not enough peaks identified!"
                                                                 : "Too many data sets! (The module holds at most 29.)");
    --m.load_count;
  } else {
    st().curve_cursor = false;
    // Shows the last set page, so that a fresh load comes into view.
    rebuild_pages(static_cast<int>(m.sets.size()) - 1);
  }
  redraw_all();
}

void efficiency_remove_command(int) {
  // The menu entry is disabled elsewhere, but the command checks again because a page index past
  // the sets must not reach the removal.
  if (!set_page_shown()) return;
  EfficiencyModule& m = st().module;
  const int page = current_page();
  const EfficiencyFitStatus s = remove_efficiency_set(m, page);
  report_fit(s);
  // Removing a set may cost the fit, and the curve cursor can't stay without it.
  st().curve_cursor = st().curve_cursor && m.fit_held;
  // The following set takes over the removed index; after the last one the page before it is
  // shown. With no sets left this is -1, which rebuild_pages turns into the placeholder page.
  rebuild_pages(std::min(page, static_cast<int>(m.sets.size()) - 1));
  redraw_all();
}

void efficiency_calculate_command(int) {
  EfficiencyModule& m = st().module;
  const EfficiencyFitStatus s = calculate_efficiency(m);
  // Nothing to calculate: returns without a message or a redraw.
  if (s == EfficiencyFitStatus::nothing) return;
  if (s != EfficiencyFitStatus::ok) {
    report_fit(s);
    return;
  }
  st().curve_cursor = false;
  // The fit page's index equals the number of sets, so the new curve's page is opened.
  rebuild_pages(static_cast<int>(m.sets.size()));
  redraw_all();
}

void efficiency_report_command(int csv) {
  const EfficiencyModule& m = st().module;
  const std::string ext = csv ? ".csv" : ".sho";
  // A module named "abc.eff" proposes "abc.sho", or "abc.csv" for the CSV form; without a name the
  // mask "*.sho" or "*.csv" is offered.
  std::string path = m.file_name.empty() ? "*" + ext : platform::replace_extension(m.file_name, ext);
  // The dialog proposes what its mask field shows: the current name with the report's extension.
  if (ui::save_file_dialog("SPECIFY REPORT FILE", path, path, efficiency_help_topic) != 0) return;
  if (!append_efficiency_report(m, path, csv != 0, std::time(nullptr)))
    platform::report_message(platform::message_error, "Cannot write the report file!\n(" + path + ")");
}

void enter_efficiency_module(const EfficiencyEntry& entry) {
  // Tested in this order so that a null database is not dereferenced; a database that failed to
  // load supplies its own status as the message.
  if (!entry.database || !entry.database->loaded) {
    platform::report_message(platform::message_error, entry.database ? entry.database->status : "'Nuclid.std' not found!");
    return;
  }
  ModuleState& s = st();
  // A second entry would save the module's own view over the one to return to.
  if (s.active) return;
  s.entry = entry;
  if (!s.settings_initialised) {
    // A configured degree outside min_degree to max_degree is replaced by 5; the limits themselves
    // are accepted.
    s.settings.degree = entry.configured_degree >= min_degree && entry.configured_degree <= max_degree
                            ? entry.configured_degree
                            : 5;
    s.settings.residual = entry.configured_residual;
    s.settings.grid = entry.configured_grid;
    s.settings_initialised = true;
  }
  // Starts with no sets and no fit, then takes over the settings kept from the last entry or from
  // the configuration.
  s.module = EfficiencyModule{};
  s.module.settings = s.settings;
  s.curve_cursor = false;
  s.cursor_point = 0;
  s.cursor_energy = 0.0;
  // Must be set before rebuild_pages below, whose menu update does nothing while the module is
  // inactive.
  s.active = true;
  // Taken before the mode changes, so that "Return" finds the caller's view.
  s.saved_view = view::save_view();
  view::set_view_mode(view::mode_efficiency, &module_view());
  // Without a menu set the module still runs by keys and clicks. Wiring comes before installing,
  // so the menus carry their commands when they appear.
  if (entry.menus) {
    wire_menus();
    ui::install_menu_set(*entry.menus);
  }
  rebuild_pages(0);
  redraw_all();
}

bool efficiency_module_active() { return st().active; }
EfficiencyModule& efficiency_module() { return st().module; }
bool efficiency_curve_cursor() { return st().curve_cursor; }
int efficiency_current_page() { return current_page(); }
int efficiency_cursor_point() { return st().cursor_point; }
double efficiency_cursor_energy() { return st().cursor_energy; }

// Also clears the kept settings and their flag, so the next entry reads the configured values
// again. The view and the menus are not restored here.
void reset_efficiency_module() { st() = ModuleState{}; }

}  // namespace qa
