/*
 * Runs two calibration modules, nonlinearity and peak width (FWHM), each as a list of data sets
 * with a curve fitted through them. A function-local static holds both modules and their display
 * settings, and the commands work on it directly. An adapter per module gives the common curve
 * screen its pages, plot and cursor points, so one screen serves both. Entry commands refuse while
 * either module is open, then start a fresh module and install its adapter and menus. Later
 * commands change the data first, then rebuild the pages and redraw. Data-set pages come first,
 * numbered from 0, and the fit page follows them.
 */
#include "qa/commands/curve_module_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/paths.h"
#include "platform/report_message.h"
#include "qa/commands/curve_module_screen.h"
#include "qa/commands/efficiency_dialogs.h"
#include "qa/commands/qa_dialogs.h"
#include "qa/curve_report.h"
#include "qa/peak_list_files.h"
#include "qa/reference_database.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/menu_engine.h"
#include "ui/message_box.h"
#include "view/view_state.h"

namespace qa {

namespace {

using Index = std::size_t;

// Run-long settings shared by the modules, and each module's data.
struct CurveModules {
  // Set once the configuration has been read. Later entries then keep the residual and grid
  // choices made from the menus.
  bool settings_initialised = false;
  ResidualDisplay residual = ResidualDisplay::none;
  bool grid = false;
  // These two outlive a closed module: Return copies the module's settings here and the next entry
  // copies them back.
  NonlinearitySettings nonlinearity_settings;
  ResolutionSettings resolution_settings;
  NonlinearityModule nonlinearity;
  ResolutionModule resolution;
  // At most one of the two is true, because both entry commands test both flags. That is why one
  // curve screen and one saved help context are enough.
  bool nonlinearity_active = false, resolution_active = false;
  // Help context in force before the module opened, put back by leave_screen.
  int saved_help = 0;
};

// Built on first use and never moved. A reset assigns new contents, so references to the object or
// its modules stay valid while the data behind them changes.
CurveModules& cm() {
  static CurveModules s;
  return s;
}

// Takes the starting values from the configuration at the first module entry. After
// reset_curve_modules the flag is false again, so the next entry reads the configuration anew.
void initialise_settings() {
  CurveModules& s = cm();
  if (s.settings_initialised) return;
  const config::Configuration& c = shell::program().config;
  s.residual = c.qa_residual == 1 ? ResidualDisplay::chi : c.qa_residual == 2 ? ResidualDisplay::difference
                                                                               : ResidualDisplay::none;
  s.grid = c.qa_grid;
  // Degrees outside 1 to 8 fall back to 5: a configured 0 or 9 gives 5, while 8 is kept.
  s.nonlinearity_settings.degree = c.degree_of_pol >= 1 && c.degree_of_pol <= 8 ? c.degree_of_pol : 5;
  s.settings_initialised = true;
}

// The baseline settings are kept outside CurveModules, so starting, leaving or replacing a module
// here does not change them.
BaselineMode baseline_mode() { return baseline_settings().mode; }

// Speaks up for just two outcomes, too little data and a singular system. Any other status passes
// silently, so callers may hand over every result without testing it first.
void report_nonlinearity_fit(NonlinearityFitStatus s) {
  if (s == NonlinearityFitStatus::not_enough_data || s == NonlinearityFitStatus::singular)
    platform::report_message(platform::message_error, nonlinearity_fit_message(s));
}

// --- adapters ----------------------------------------------------------------------

class NonlinearityAdapter final : public CurveModuleAdapter {
 public:
  int set_count() const override { return static_cast<int>(m().sets.size()); }
  bool fit_held() const override { return m().fit_held; }
  int set_page_number() const override { return nonlinearity_set_page_number; }
  int fit_page_number() const override { return nonlinearity_fit_page_number; }
  std::vector<PanelLine> page_lines(int page) const override { return nonlinearity_page_lines(m(), page, baseline_mode()); }
  CurvePlotInput plot_input(const CurveCursor& c) const override {
    return nonlinearity_plot_input(m(), cm().residual, cm().grid, c);
  }
  std::string status_text(const CurveCursor& c) const override { return nonlinearity_status_text(m(), c, cm().residual); }
  // The set number is used as an index without a check, so the caller must keep it between 0 and
  // set_count() - 1. The same holds for point numbers in point_x.
  int point_count(int set) const override { return static_cast<int>(m().sets[static_cast<Index>(set)].points.size()); }
  double point_x(int set, int point) const override {
    return m().sets[static_cast<Index>(set)].points[static_cast<Index>(point)].x;
  }
  // Lists the fitted points as set and point numbers in the order of fit.sorted, which runs across
  // the data sets. The numbers refer to the current sets and are stale once a set or point is
  // removed.
  std::vector<CurveScreenPoint> fit_points() const override {
    std::vector<CurveScreenPoint> out;
    for (const NonlinearityFit::PointRef& r : m().fit.sorted) out.push_back({r.set, r.point});
    return out;
  }
  // Centre of the fitted range: x_min 100 and x_max 3900 give 2000. It has a meaning only while a
  // fit is held.
  double curve_middle() const override { return 0.5 * (m().fit.x_min + m().fit.x_max); }
  void delete_point(int set, int point) override {
    // Remembered before the deletion, which may cost the module its fit. The message appears only
    // if a fit was there and is now gone while data sets remain; with the last set gone, no fit is
    // expected and nothing is reported.
    const bool held = m().fit_held;
    delete_nonlinearity_point(m(), set, point, baseline_mode());
    if (held && !m().fit_held && !m().sets.empty()) report_nonlinearity_fit(NonlinearityFitStatus::not_enough_data);
  }
  void drop_fit() override {
    drop_nonlinearity_fit(m());
    // Dropping the fit counts as a change, so the next New, Open or Return asks about saving. The
    // Baseline entries must be updated as well, since they are offered only while a fit is held.
    m().saved = false;
    update_baseline_menu();
  }
  void pages_changed() override;
  static void update_baseline_menu();

 private:
  static NonlinearityModule& m() { return cm().nonlinearity; }
};

// Same interface for the resolution module, with energies as the x range of the curve. There is no
// Baseline menu to follow the fit here, so only Remove depends on the page shown.
class ResolutionAdapter final : public CurveModuleAdapter {
 public:
  int set_count() const override { return static_cast<int>(m().sets.size()); }
  bool fit_held() const override { return m().fit_held; }
  int set_page_number() const override { return resolution_set_page_number; }
  int fit_page_number() const override { return resolution_fit_page_number; }
  std::vector<PanelLine> page_lines(int page) const override { return resolution_page_lines(m(), page); }
  CurvePlotInput plot_input(const CurveCursor& c) const override {
    return resolution_plot_input(m(), cm().residual, cm().grid, c);
  }
  std::string status_text(const CurveCursor& c) const override { return resolution_status_text(m(), c, cm().residual); }
  int point_count(int set) const override { return static_cast<int>(m().sets[static_cast<Index>(set)].points.size()); }
  double point_x(int set, int point) const override {
    return m().sets[static_cast<Index>(set)].points[static_cast<Index>(point)].x;
  }
  std::vector<CurveScreenPoint> fit_points() const override {
    std::vector<CurveScreenPoint> out;
    for (const ResolutionFit::PointRef& r : m().fit.sorted) out.push_back({r.set, r.point});
    return out;
  }
  double curve_middle() const override { return 0.5 * (m().fit.e_min + m().fit.e_max); }
  void delete_point(int set, int point) override { delete_resolution_point(m(), set, point); }
  // The resolution fit follows every change: the curve cursor only goes back to the points.
  void drop_fit() override {}
  void pages_changed() override;

 private:
  // Fetched through cm() at each call. The adapter holds no data of its own and so stays usable
  // after the module has been replaced by a fresh one.
  static ResolutionModule& m() { return cm().resolution; }
};

NonlinearityAdapter& nonlinearity_adapter() {
  static NonlinearityAdapter a;
  return a;
}
ResolutionAdapter& resolution_adapter() {
  static ResolutionAdapter a;
  return a;
}

// --- menus -------------------------------------------------------------------------

ui::MenuItem* item(ui::MenuSet& set, const char* bar_label, const char* label) {
  // Goes from the bar entry to its pull-down to the item. A missing step gives a null pointer,
  // which wire accepts.
  ui::MenuBarEntry* bar = ui::find_bar_entry(set, bar_label);
  if (!bar) return nullptr;
  const int pd = ui::opened_pulldown(*bar);
  return pd < 0 ? nullptr : ui::find_item(set, pd, label);
}

// One level deeper than item: "Setting", "Baseline", "Linear fit" finds the entry in the pull-down
// that "Baseline" opens. Null if any of the labels is not found.
ui::MenuItem* sub_item(ui::MenuSet& set, const char* bar_label, const char* sub_label, const char* label) {
  ui::MenuItem* sub = item(set, bar_label, sub_label);
  if (!sub) return nullptr;
  const int pd = ui::opened_pulldown(*sub);
  return pd < 0 ? nullptr : ui::find_item(set, pd, label);
}

// A null item is passed over, so a label absent from a menu leaves that command unwired and the
// rest of the wiring goes on.
void wire(ui::MenuItem* i, ui::MenuAction action, int argument = 0) {
  if (i) ui::set_entry_action(*i, action, argument);
}

// "Remove" only on a data-set page; "Baseline" only while a fit is held.
void NonlinearityAdapter::pages_changed() {
  ui::MenuSet& set = shell::nonlinearity_menu_set();
  // The command removes the set whose page is shown, so it has no target on the fit page.
  wire(item(set, "DataSet", "Remove"), curve_screen_set_page_shown() ? nonlinearity_remove_command : ui::disabled_action);
  update_baseline_menu();
}

void NonlinearityAdapter::update_baseline_menu() {
  ui::MenuSet& set = shell::nonlinearity_menu_set();
  const bool held = cm().nonlinearity.fit_held;
  // The position in this list is also the command's argument and must match the mode numbers in
  // nonlinearity_baseline_command: "Linear fit" stands at 1 and is read there as linear_fit.
  const char* labels[] = {"Optimum", "Linear fit", "User defined"};
  for (int i = 0; i < 3; ++i)
    wire(sub_item(set, "Setting", "Baseline", labels[i]), held ? nonlinearity_baseline_command : ui::disabled_action, i);
}

void ResolutionAdapter::pages_changed() {
  ui::MenuSet& set = shell::resolution_menu_set();
  wire(item(set, "DataSet", "Remove"), curve_screen_set_page_shown() ? resolution_remove_command : ui::disabled_action);
}

// --- shared pieces -------------------------------------------------------------------

std::optional<PeakFileChoice> choose_peak_file(const PeakFileRequest& request, int help_topic) {
  // Offers the request's file types in the dialog and returns the chosen path and type, or nothing
  // when the dialog is cancelled.
  ui::GSheet kinds;
  for (const std::string& t : request.type_texts) kinds.append(t);
  std::string path = request.mask;
  int kind = 0;
  if (ui::open_file_dialog(request.title, path, request.mask, help_topic, 0, &kinds, 0, &kind) != 0)
    return std::nullopt;
  // The dialog gives back a position in the type list. The cast is right only while type_texts
  // follows the order of PeakFileKind.
  return PeakFileChoice{path, static_cast<PeakFileKind>(kind)};
}

// A peak list read into a list of the module's own (the program's list keeps
// the evaluation's peaks). False when cancelled or empty (the message shown).
bool load_list(const char* title, ModuleTag tag, int kinds, int help_topic, model::PeakList& list,
               model::EnergyCalibration& energy, std::string& path) {
  // Wraps the file dialog to note the chosen path on the way, because the caller needs the file
  // name for the data set. On cancel the path keeps its old value.
  const PeakFileChooser chooser = [&](const PeakFileRequest& r) {
    std::optional<PeakFileChoice> c = choose_peak_file(r, help_topic);
    if (c) path = c->path;
    return c;
  };
  const SelectStatus status = select_and_load_energies(chooser, title, tag, kinds, list, energy);
  if (status != SelectStatus::loaded) return false;
  if (list.count() == 0) {
    platform::report_message(platform::message_error, "No peaks found in peak position file!");
    return false;
  }
  return true;
}

// The old help context must be read before the new one is set, and the adapter must be installed
// before the pages are built, since their contents come from it.
void enter_screen(CurveModuleAdapter& adapter, ui::MenuSet& menus, int mode, int help_topic) {
  cm().saved_help = ui::help_context();
  enter_curve_screen(adapter, menus, mode);
  ui::set_help_context(help_topic);
  rebuild_curve_pages(0);
  redraw_curve_screen();
}

// Counterpart of enter_screen. The callers have already cleared the module and its active flag by
// then.
void leave_screen() {
  leave_curve_screen();
  ui::set_help_context(cm().saved_help);
}

// Checked before a module opens, because matching peaks to nuclides needs the reference data. The
// database's own status text is shown if it has one, otherwise the general message.
bool database_ready() {
  const ReferenceDatabase& db = reference_database();
  if (db.loaded) return true;
  platform::report_message(platform::message_error, db.status.empty() ? "'Nuclid.std' not found!" : db.status);
  return false;
}

// --- nonlinearity file handling ---------------------------------------------------------

bool nonlinearity_save(bool ask) {
  // Returns true only when the file has been written. The name and the saved flag change after
  // that point, so a cancelled dialog or a failed write leaves both as they were.
  NonlinearityModule& m = cm().nonlinearity;
  if (!m.fit_held) {
    platform::report_message(platform::message_warning, "Calculate polynomial before saving!");
    return false;
  }
  std::string path = m.file_name;
  // Without a file name, a plain Save behaves like "Save as" and the dialog starts from the mask
  // *.lin.
  if (ask || path.empty()) {
    path = m.file_name.empty() ? "*.lin" : m.file_name;
    if (ui::save_file_dialog("SAVE LAST NONLINEARITY FIT AS...", path, "*.lin", nonlinearity_help_topic) != 0)
      return false;
  }
  if (!write_nonlinearity_file(m, path)) {
    platform::report_message(platform::message_error, "Cannot write nonlinearity file!\n(" + path + ")");
    return false;
  }
  m.file_name = platform::file_name_of(path);
  m.saved = true;
  redraw_curve_screen();
  return true;
}

// True means the caller may discard the module's data. Yes lets it go on only if the save
// succeeds, No gives the changes up, and any other answer stops the calling command.
bool nonlinearity_settle_unsaved() {
  if (cm().nonlinearity.saved) return true;
  switch (unsaved_changes_question("Nonlinearity Module")) {
    case ui::mb_yes:
      return nonlinearity_save(false);
    case ui::mb_no:
      return true;
    default:
      return false;
  }
}

bool resolution_save(bool ask) {
  ResolutionModule& m = cm().resolution;
  // Asks for data sets rather than a fit, unlike the nonlinearity save, so resolution data without
  // a held fit can still be written.
  if (m.sets.empty()) {
    platform::report_message(platform::message_warning, "No data to save!");
    return false;
  }
  std::string path = m.file_name;
  if (ask || path.empty()) {
    path = m.file_name.empty() ? "*.fwh" : m.file_name;
    if (ui::save_file_dialog("SAVE LAST RESOLUTION FIT AS...", path, "*.fwh", resolution_help_topic) != 0) return false;
  }
  if (!write_resolution_file(m, path)) {
    platform::report_message(platform::message_error, "Cannot write resolution file!\n(" + path + ")");
    return false;
  }
  m.file_name = platform::file_name_of(path);
  m.saved = true;
  redraw_curve_screen();
  return true;
}

// Same rule as nonlinearity_settle_unsaved: a cancelled or failed save after Yes also keeps the
// module open.
bool resolution_settle_unsaved() {
  if (cm().resolution.saved) return true;
  switch (unsaved_changes_question("FWHM MODULE")) {
    case ui::mb_yes:
      return resolution_save(false);
    case ui::mb_no:
      return true;
    default:
      return false;
  }
}

// Shared by both modules; the append function supplies the module's own report. The extension,
// .csv or .sho, goes into the proposed name, but the format follows the csv flag and not the name
// the user finally picks.
void report_command(bool csv, const std::string& current, int help_topic,
                    const std::function<bool(const std::string&, bool)>& append) {
  std::string path = report_file_proposal(current, csv ? ".csv" : ".sho");
  if (ui::save_file_dialog("SPECIFY REPORT FILE", path, path, help_topic) != 0) return;
  if (!append(path, csv)) platform::report_message(platform::message_error, "Cannot write the report file!\n(" + path + ")");
}

}  // namespace

// --- entries -------------------------------------------------------------------------

void nonlinearity_entry_command(int) {
  CurveModules& s = cm();
  // The database is tested last, so its error message cannot appear while a module is already
  // open.
  if (s.nonlinearity_active || s.resolution_active || !database_ready()) return;
  initialise_settings();
  // Each entry starts without data sets or fit; only the settings of the previous visit are
  // carried over.
  s.nonlinearity = NonlinearityModule{};
  s.nonlinearity.settings = s.nonlinearity_settings;
  s.nonlinearity_active = true;
  enter_screen(nonlinearity_adapter(), shell::nonlinearity_menu_set(), view::mode_nonlinearity, nonlinearity_help_topic);
}

// Same steps as the nonlinearity entry. The residual and grid settings are shared, so a choice
// made in the other module holds here too.
void resolution_entry_command(int) {
  CurveModules& s = cm();
  if (s.nonlinearity_active || s.resolution_active || !database_ready()) return;
  initialise_settings();
  s.resolution = ResolutionModule{};
  s.resolution.settings = s.resolution_settings;
  s.resolution_active = true;
  enter_screen(resolution_adapter(), shell::resolution_menu_set(), view::mode_resolution, resolution_help_topic);
}

// --- nonlinearity commands ------------------------------------------------------------

void nonlinearity_new_command(int) {
  if (!nonlinearity_settle_unsaved()) return;
  std::string path = "*.lin";
  // The dialog only settles the name; no file is written here. Cancelling it leaves the present
  // data untouched.
  if (ui::save_file_dialog("SPECIFY NEW NONLINEARITY FILE", path, "*.lin", nonlinearity_help_topic) != 0) return;
  NonlinearityModule& m = cm().nonlinearity;
  m.sets.clear();
  drop_nonlinearity_fit(m);
  // An empty module has nothing to lose, so it counts as saved and leaving it at once raises no
  // question.
  m.saved = true;
  m.file_name = platform::file_name_of(path);
  rebuild_curve_pages(0);
  redraw_curve_screen();
}

void nonlinearity_open_command(int) {
  if (!nonlinearity_settle_unsaved()) return;
  std::string path = "*.lin";
  if (ui::open_file_dialog("SELECT NONLINEARITY FILE", path, "*.lin", nonlinearity_help_topic) != 0) return;
  // Read into a separate module, so an illegal file leaves the present sets, fit and name as they
  // were. The current settings are handed over first.
  NonlinearityModule opened;
  opened.settings = cm().nonlinearity.settings;
  if (!read_nonlinearity_file(path, opened)) {
    platform::report_message(platform::message_error, "Illegal nonlinearity file!");
    return;
  }
  NonlinearityModule& m = cm().nonlinearity;
  m = std::move(opened);
  // The fit is calculated again with the current baseline settings. The saved flag is set
  // afterwards, so a file just opened counts as unchanged.
  report_nonlinearity_fit(calculate_nonlinearity(m, baseline_mode(), baseline_settings().i1, baseline_settings().i2));
  m.saved = true;
  m.file_name = platform::file_name_of(path);
  // With 3 sets and a held fit this shows page 3, the fit page; without a fit it shows the first
  // set.
  rebuild_curve_pages(m.fit_held ? static_cast<int>(m.sets.size()) : 0);
  redraw_curve_screen();
}

void nonlinearity_save_command(int ask) { nonlinearity_save(ask != 0); }

void nonlinearity_return_command(int) {
  if (!nonlinearity_settle_unsaved()) return;
  CurveModules& s = cm();
  // The settings must be copied out before the next line replaces the module, or the next entry
  // would lose them.
  s.nonlinearity_settings = s.nonlinearity.settings;
  s.nonlinearity = NonlinearityModule{};
  s.nonlinearity_active = false;
  leave_screen();
}

// Changes the degree of the polynomial. Without a held fit the pages need no rebuilding; with one,
// the module becomes unsaved and the fit may be lost at the new degree.
void nonlinearity_polynomial_command(int) {
  NonlinearityModule& m = cm().nonlinearity;
  const std::optional<int> degree = polynomial_dialog(m.settings.degree, "POLYNOMIAL SETTINGS");
  if (!degree) return;
  const bool held = m.fit_held;
  set_nonlinearity_degree(m, *degree, baseline_mode());
  if (held) {
    m.saved = false;
    if (!m.fit_held) report_nonlinearity_fit(NonlinearityFitStatus::not_enough_data);
    // Keeps the page shown if it still exists. With 3 sets the highest page is 3 while the fit is
    // held and 2 once it is lost, so a user on the fit page lands on the last set.
    rebuild_curve_pages(std::min(curve_screen_page(), static_cast<int>(m.sets.size()) + (m.fit_held ? 0 : -1)));
  }
  redraw_curve_screen();
}

void nonlinearity_matching_command(int) {
  NonlinearitySettings& s = cm().nonlinearity.settings;
  // The dialog gets the module's own settings to edit. No set is matched again and no fit is
  // redone here.
  nonlinearity_matching_dialog(nonlinearity_help_topic, s.matching, s.single_escape, s.double_escape);
}

// Modes 1 and 2 select the linear fit and the user-defined line, any other number the optimum.
// Without a held fit the command does nothing.
void nonlinearity_baseline_command(int mode) {
  NonlinearityModule& m = cm().nonlinearity;
  if (!m.fit_held) return;
  BaselineSettings& b = baseline_settings();
  const BaselineMode wanted = mode == 1 ? BaselineMode::linear_fit : mode == 2 ? BaselineMode::user_defined
                                                                               : BaselineMode::optimum;
  if (wanted == BaselineMode::user_defined) {
    double left = b.i1, right = b.i2;
    // Earlier intersections are offered again only while the user-defined mode is still in force.
    // Coming from another mode, or with none set yet, the dialog starts from values proposed for
    // the present fit.
    if (b.mode != BaselineMode::user_defined || !b.intersections_set) propose_user_intersections(m, left, right);
    // The right channel must lie strictly above the left: 500 and 500 are refused, 500 and 501
    // pass.
    const bool ok = intersections_dialog(nonlinearity_help_topic, left, right, [](double l, double r) {
      if (r > l) return true;
      platform::report_message(platform::message_error, std::string("right ch ") + static_cast<char>(243) + " left ch");
      return false;
    });
    // Cancel returns before anything is stored, so the earlier mode, intersections and curve
    // remain in force.
    if (!ok) return;
    b.i1 = left;
    b.i2 = right;
    b.intersections_set = true;
  }
  b.mode = wanted;
  apply_nonlinearity_baseline(m, wanted, b.i1, b.i2);
  redraw_curve_screen();
}

void nonlinearity_load_command(int) {
  NonlinearityModule& m = cm().nonlinearity;
  // One page is reserved for the fit, so the sets may fill one page less than the maximum.
  if (static_cast<int>(m.sets.size()) >= max_nonlinearity_pages - 1) {
    platform::report_message(platform::message_error, "Too many data sets! (The module holds at most 29.)");
    return;
  }
  char title[64];
  std::snprintf(title, sizeof title, "SELECT PEAK POSITION FILE #%d", static_cast<int>(m.sets.size()) + 1);
  model::PeakList list;
  // The list's straight line becomes the energy calibration, and stays so after the module.
  model::EnergyCalibration& energy = shell::program().fit.energy;
  std::string path;
  if (!load_list(title, ModuleTag::nonlinearity, 3, nonlinearity_help_topic, list, energy, path)) {
    redraw_curve_screen();
    return;
  }
  const std::optional<std::vector<int>> nuclides = select_nuclides_dialog(reference_database());
  // Without a nuclide choice no set is added, but the screen is still redrawn after the dialogs.
  if (!nuclides) return redraw_curve_screen();
  const NonlinearityLoad load = add_nonlinearity_set(m, reference_database(), *nuclides, list, energy,
                                                     platform::file_name_of(path));
  if (!load.stored) {
    char text[96];
    // The second number is the most that could have matched: 12 peaks in the file against 30
    // expected lines reads "of 12".
    std::snprintf(text, sizeof text, "Not enough peaks identified (%d of %d)!", load.points,
                  std::min(list.count(), load.expected));
    platform::report_message(platform::message_error, text);
  } else {
    set_curve_cursor_mode(false);
    // The new set is the last one, so its page is the set count less 1. An existing fit page is
    // not brought forward.
    rebuild_curve_pages(static_cast<int>(m.sets.size()) - 1);
  }
  redraw_curve_screen();
}

void nonlinearity_remove_command(int) {
  if (!curve_screen_set_page_shown()) return;
  NonlinearityModule& m = cm().nonlinearity;
  // Set pages are numbered like the sets, so the page number is also the set to remove. It is read
  // beforehand because the pages change with the removal.
  const int page = curve_screen_page();
  const bool held = m.fit_held;
  remove_nonlinearity_set(m, page, baseline_mode());
  if (held && !m.fit_held && !m.sets.empty()) report_nonlinearity_fit(NonlinearityFitStatus::not_enough_data);
  // Removing the last of 3 sets from page 2 goes to page 1. When no set remains,
  // rebuild_curve_pages is called with -1 and has to cope with it.
  rebuild_curve_pages(std::min(page, static_cast<int>(m.sets.size()) - 1));
  redraw_curve_screen();
}

void nonlinearity_calculate_command(int) {
  NonlinearityModule& m = cm().nonlinearity;
  const NonlinearityFitStatus s =
      calculate_nonlinearity(m, baseline_mode(), baseline_settings().i1, baseline_settings().i2);
  // Nothing to calculate ends the command silently. Other failures are reported without touching
  // the pages; only a good fit switches to the fit page.
  if (s == NonlinearityFitStatus::nothing) return;
  if (s != NonlinearityFitStatus::ok) return report_nonlinearity_fit(s);
  set_curve_cursor_mode(false);
  rebuild_curve_pages(static_cast<int>(m.sets.size()));
  redraw_curve_screen();
}

void nonlinearity_report_command(int csv) {
  const NonlinearityModule& m = cm().nonlinearity;
  report_command(csv != 0, m.file_name, nonlinearity_help_topic, [&](const std::string& path, bool c) {
    return append_nonlinearity_report(m, path, c, std::time(nullptr));
  });
}

// --- resolution commands --------------------------------------------------------------

void resolution_new_command(int) {
  if (!resolution_settle_unsaved()) return;
  std::string path = "*.fwh";
  if (ui::save_file_dialog("SPECIFY NEW RESOLUTION FILE", path, "*.fwh", resolution_help_topic) != 0) return;
  ResolutionModule& m = cm().resolution;
  m.sets.clear();
  // The old fit is replaced by fitting the now empty list, since this module's fit follows its
  // data and is not dropped separately.
  fit_resolution(m);
  m.saved = true;
  m.file_name = platform::file_name_of(path);
  rebuild_curve_pages(0);
  redraw_curve_screen();
}

void resolution_open_command(int) {
  if (!resolution_settle_unsaved()) return;
  std::string path = "*.fwh";
  if (ui::open_file_dialog("SELECT RESOLUTION FILE", path, "*.fwh", resolution_help_topic) != 0) return;
  ResolutionModule& m = cm().resolution;
  if (!read_resolution_file(path, m)) {
    platform::report_message(platform::message_error, "Illegal resolution file!");
    return;
  }
  m.file_name = platform::file_name_of(path);
  // The fit page comes after the last set and is shown if the file leads to a held fit; otherwise
  // the first set is shown.
  rebuild_curve_pages(m.fit_held ? static_cast<int>(m.sets.size()) : 0);
  redraw_curve_screen();
}

void resolution_save_command(int ask) { resolution_save(ask != 0); }

void resolution_return_command(int) {
  if (!resolution_settle_unsaved()) return;
  CurveModules& s = cm();
  s.resolution_settings = s.resolution.settings;
  s.resolution = ResolutionModule{};
  s.resolution_active = false;
  leave_screen();
}

void resolution_identification_command(int) {
  ResolutionSettings& s = cm().resolution.settings;
  if (!thresholds_dialog(resolution_help_topic, s.identification, s.chi2_acceptance)) return;
  // Confirmed thresholds make the module unsaved, even when the values are the same. The sets
  // already loaded are not matched again here.
  cm().resolution.saved = false;
  redraw_curve_screen();
}

// The scale decides what the fit works on, so the curve is fitted again before the redraw. The
// page stays the same.
void resolution_y_scale_command(int squared) {
  ResolutionModule& m = cm().resolution;
  m.settings.squared = squared != 0;
  fit_resolution(m);
  redraw_curve_screen();
}

// Argument 0, "Load Sets", matches the peaks to chosen nuclides and adds one set; 1, "Load Each",
// skips the nuclide choice and hands the list straight to add_each_set.
void resolution_load_command(int each) {
  ResolutionModule& m = cm().resolution;
  if (static_cast<int>(m.sets.size()) >= max_resolution_pages - 1) {
    platform::report_message(platform::message_error, "Too many data sets! (The module holds at most 29.)");
    return;
  }
  char title[64];
  std::snprintf(title, sizeof title, "SELECT PEAK TABLE FILE #%d", static_cast<int>(m.sets.size()) + 1);
  model::PeakList list;
  // A copy, unlike in the nonlinearity load: whatever the file does to the calibration ends with
  // this command and the program's own stays unchanged.
  model::EnergyCalibration energy = shell::program().fit.energy;
  std::string path;
  if (!load_list(title, ModuleTag::resolution, 2, resolution_help_topic, list, energy, path)) {
    redraw_curve_screen();
    return;
  }
  int skipped = 0, raised = 0;
  if (each) {
    add_each_set(m, list, platform::file_name_of(path), &skipped, &raised);
  } else {
    const std::optional<std::vector<int>> nuclides = select_nuclides_dialog(reference_database());
    if (!nuclides) return redraw_curve_screen();
    add_matched_set(m, reference_database(), *nuclides, list, platform::file_name_of(path), &skipped, &raised);
  }
  // One message covers both counts and appears if either is above zero, so 2 left out and none
  // raised still names both numbers.
  if (skipped > 0 || raised > 0)
    platform::report_message(platform::message_warning,
                             std::to_string(skipped) + " peak(s) without a FWHM left out, " + std::to_string(raised) +
                                 " FWHM uncertainty(ies) read as 0 taken as 0.005 keV.");
  set_curve_cursor_mode(false);
  // With 4 sets this shows page 4, the fit, if one is held, and otherwise page 3, the last set
  // loaded.
  rebuild_curve_pages(m.fit_held ? static_cast<int>(m.sets.size()) : static_cast<int>(m.sets.size()) - 1);
  redraw_curve_screen();
}

void resolution_remove_command(int) {
  if (!curve_screen_set_page_shown()) return;
  ResolutionModule& m = cm().resolution;
  const int page = curve_screen_page();
  remove_resolution_set(m, page);
  // The same page rule as for the nonlinearity sets: stay on the page number, or step back if the
  // last set was removed.
  rebuild_curve_pages(std::min(page, static_cast<int>(m.sets.size()) - 1));
  redraw_curve_screen();
}

void resolution_report_command(int csv) {
  const ResolutionModule& m = cm().resolution;
  report_command(csv != 0, m.file_name, resolution_help_topic, [&](const std::string& path, bool c) {
    return append_resolution_report(m, path, c, std::time(nullptr));
  });
}

void curve_residual_command(int display) {
  // Any number other than 1 or 2 switches the residual off. The setting belongs to both modules
  // and is kept when one is left.
  cm().residual = display == 1 ? ResidualDisplay::chi : display == 2 ? ResidualDisplay::difference : ResidualDisplay::none;
  redraw_curve_screen();
}

void curve_grid_command(int on) {
  cm().grid = on != 0;
  redraw_curve_screen();
}

// --- wiring ------------------------------------------------------------------------------

void wire_curve_module_menus() {
  const ui::MenuSet& main = shell::main_menu_set();
  wire(ui::find_item(main, shell::pulldown_quality, "Nonlin"), nonlinearity_entry_command);
  wire(ui::find_item(main, shell::pulldown_quality, "FWHM"), resolution_entry_command);

  // "Remove" and the "Baseline" entries are not wired here. Their actions depend on the page and
  // the fit, so pages_changed and update_baseline_menu set them while the module is open.
  ui::MenuSet& l = shell::nonlinearity_menu_set();
  wire(item(l, "File", "New"), nonlinearity_new_command);
  wire(item(l, "File", "Open"), nonlinearity_open_command);
  wire(item(l, "File", "Save"), nonlinearity_save_command, 0);
  wire(item(l, "File", "Save as"), nonlinearity_save_command, 1);
  wire(item(l, "File", "Return"), nonlinearity_return_command);
  wire(item(l, "Setting", "Polynomial"), nonlinearity_polynomial_command);
  wire(item(l, "Setting", "Peak Match"), nonlinearity_matching_command);
  wire(item(l, "DataSet", "Load"), nonlinearity_load_command);
  // "Calculate" is wired as a bar entry of its own and not looked up inside a pull-down, so item
  // and wire do not fit it.
  if (ui::MenuBarEntry* calc = ui::find_bar_entry(l, "Calculate")) ui::set_entry_action(*calc, nonlinearity_calculate_command, 0);
  wire(item(l, "Report", "Short"), nonlinearity_report_command, 0);
  wire(item(l, "Report", "CSV"), nonlinearity_report_command, 1);

  ui::MenuSet& r = shell::resolution_menu_set();
  wire(item(r, "File", "New"), resolution_new_command);
  wire(item(r, "File", "Open"), resolution_open_command);
  wire(item(r, "File", "Save"), resolution_save_command, 0);
  wire(item(r, "File", "Save as"), resolution_save_command, 1);
  wire(item(r, "File", "Return"), resolution_return_command);
  wire(item(r, "Setting", "Identification"), resolution_identification_command);
  wire(sub_item(r, "Setting", "Y-scale", "Squared"), resolution_y_scale_command, 1);
  wire(sub_item(r, "Setting", "Y-scale", "Linear"), resolution_y_scale_command, 0);
  wire(item(r, "DataSet", "Load Sets"), resolution_load_command, 0);
  wire(item(r, "DataSet", "Load Each"), resolution_load_command, 1);
  wire(item(r, "Report", "Short"), resolution_report_command, 0);
  wire(item(r, "Report", "CSV"), resolution_report_command, 1);

  // Both menu sets get the same commands because the residual and grid settings are shared.
  for (ui::MenuSet* set : {&l, &r}) {
    wire(sub_item(*set, "Setting", "Residual", "None"), curve_residual_command, 0);
    wire(sub_item(*set, "Setting", "Residual", "Chi"), curve_residual_command, 1);
    wire(sub_item(*set, "Setting", "Residual", "Difference"), curve_residual_command, 2);
    wire(sub_item(*set, "Setting", "Grid", "On"), curve_grid_command, 1);
    wire(sub_item(*set, "Setting", "Grid", "Off"), curve_grid_command, 0);
  }
}

bool nonlinearity_module_active() { return cm().nonlinearity_active; }
bool resolution_module_active() { return cm().resolution_active; }
// The reference always leads to the current module. Its contents are replaced on entry, Return and
// reset, so pointers into its sets must not be kept across these.
NonlinearityModule& nonlinearity_module() { return cm().nonlinearity; }
ResolutionModule& resolution_module() { return cm().resolution; }

// Drops data, settings and active flags without asking about unsaved changes, redrawing or
// restoring the help context. The last settings used are lost too, and the next entry starts from
// the configuration.
void reset_curve_modules() {
  cm() = CurveModules{};
  reset_curve_screen();
}

}  // namespace qa
