/*
 * Carries the width and energy calibrations through a modal dialog: calibration_values copies the
 * model's numbers out, calibration_dialog lets the user edit that copy, and apply_calibration
 * writes an accepted copy back and recomputes what depends on it. Channel positions are shifted by
 * one on the way out and back, since the model counts from 0 and the user from 1. Inside the
 * dialog, a command handler fills fields from the fitted peak nearest to the cursor or from a
 * gamma line picked in a second dialog. The gamma lines come from state shared by the whole
 * program; until a setter fills it, the default "not loaded" source is used.
 */
#include "fit/commands/calibration_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fit/commands/eval_state.h"
#include "platform/report_message.h"
#include "ui/builders.h"
#include "view/view_state.h"

namespace fit {

namespace {

constexpr int calibration_help_topic = 313;
constexpr double tip_half_width = 50.0;  // keV around the point's energy
constexpr int fill_code_base = 700;      // + point 0..3 (width 1, width 2, energy 1, energy 2)
constexpr int tip_code_base = 710;       // + energy point 0..1

// Function-local statics are built at their first use, so the setters may be called from start-up
// code whatever the order in which files are initialised.
GammaLineSource& fixed_source() {
  static GammaLineSource s;
  return s;
}
std::function<GammaLineSource()>& provider() {
  static std::function<GammaLineSource()> p;
  return p;
}
// A provider, when set, wins over the fixed source and is called afresh at each request, so two
// calls can differ if the database was loaded in between.
GammaLineSource source() { return provider() ? provider()() : fixed_source(); }

std::string format3(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.3lf", v);
  return b;
}

// The fitted peak of the current region nearest to the cursor, if a region is shown.
const PeakResult* peak_near_cursor() {
  const EvalState& ev = eval();
  // Null stands both for no shown region and for a region without peaks. Any other result points
  // into ev.block.peaks, so it must not be kept across anything that replaces the block.
  if (!ev.showing_region || ev.block.peaks.empty()) return nullptr;
  const double cursor = view::state().cursor_channel;
  // A later peak has to be strictly closer to take over, so on a tie the earlier one stays: with
  // the cursor at 100, peaks at 98 and 102 give 98.
  const PeakResult* best = nullptr;
  for (const PeakResult& p : ev.block.peaks)
    if (!best || std::abs(p.position - cursor) < std::abs(best->position - cursor)) best = &p;
  return best;
}

// "SELECT GAMMA LINE": the database's lines within +-50 keV of `energy`.
bool choose_gamma_line(double energy, double& chosen, double& sigma) {
  const GammaLineSource s = source();
  std::vector<std::string> lines;
  // A source without a lookup function leaves the list empty and so ends in the same message as a
  // search that finds nothing.
  if (s.lines_near) lines = s.lines_near(energy, tip_half_width);
  if (lines.empty()) {
    char b[64];
    std::snprintf(b, sizeof b, "%lg", tip_half_width);
    platform::report_message(platform::message_error, std::string("Cannot find a gamma line within +-") + b +
                                                          " keV\n(Database: '" + s.directory + "/Nuclid.std')");
    return false;
  }
  ui::Dialog d(calibration_help_topic, 200, 80, 439, 319, "SELECT GAMMA LINE");
  ui::ListBox* list = d.add(ui::create_list_box(10, 25, 229, 190, 0, 1000));
  for (const std::string& l : lines) list->add_line(l);
  list->select(0);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 40, 200, 100, 217, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 130, 200, 190, 217, 1000));
  d.set_focus(list);
  if (d.run() != ui::dialog_accepted || list->selected() < 0) return false;
  // The choice comes back as text, so both numbers are parsed out of the displayed line; a line
  // that does not parse counts as no choice.
  return parse_gamma_line(list->selected_text(), chosen, sigma);
}

}  // namespace

void set_gamma_line_source(GammaLineSource s) {
  fixed_source() = std::move(s);
  // The provider has to be dropped here, because source() would otherwise keep preferring it to
  // the source just set.
  provider() = nullptr;
}
// An empty function brings the fixed source back, since source() tests the provider before calling
// it.
void set_gamma_line_provider(std::function<GammaLineSource()> p) { provider() = std::move(p); }
GammaLineSource gamma_line_source() { return source(); }

// Example: in "  Co-60  1173.228 +-0.003 keV" the name ends at the blank after "60", strtod skips
// the blanks and reads 1173.228, and the number after "+-" gives 0.003.
bool parse_gamma_line(const std::string& line, double& energy, double& sigma) {
  // The name: the first word, leading blanks skipped (it is right-aligned).
  const std::size_t name = line.find_first_not_of(' ');
  if (name == std::string::npos) return false;
  const std::size_t blank = line.find(' ', name);
  if (blank == std::string::npos) return false;
  const char* start = line.c_str() + blank;
  char* end = nullptr;
  const double e = std::strtod(start, &end);
  if (end == start) return false;
  double s = 0.0;
  const std::size_t after = static_cast<std::size_t>(end - line.c_str());
  const std::size_t plus_minus = line.find("+-", after);
  // Both searches start behind the energy, so the dash inside a name such as "Co-60" is not taken
  // for the separator. With neither mark present the uncertainty stays 0.
  const std::size_t dash = line.find('-', after);
  if (plus_minus != std::string::npos)
    s = std::strtod(line.c_str() + plus_minus + 2, nullptr);
  else if (dash != std::string::npos)
    s = std::strtod(line.c_str() + dash + 1, nullptr);
  // The outputs are written only once the energy has parsed, so a caller's values survive a false
  // return.
  energy = e;
  sigma = std::abs(s);
  return true;
}

// Only the four channel positions get the +1: a point stored at channel 99 is shown as 100, while
// widths, energies and uncertainties pass unchanged.
CalibrationValues calibration_values(const model::WidthCalibration& w, const model::EnergyCalibration& e) {
  CalibrationValues v;
  v.c1 = w.c1 + 1.0;
  v.w1 = w.w1;
  v.c2 = w.c2 + 1.0;
  v.w2 = w.w2;
  v.ec1 = e.c1 + 1.0;
  v.e1 = e.e1;
  v.sc1 = e.sigma_c1;
  v.se1 = e.sigma_e1;
  v.ec2 = e.c2 + 1.0;
  v.e2 = e.e2;
  v.sc2 = e.sigma_c2;
  v.se2 = e.sigma_e2;
  v.mode = e.mode;
  return v;
}

void apply_calibration(const CalibrationValues& v, model::WidthCalibration& w, model::EnergyCalibration& e) {
  // A refusal of the width points does not stop the rest: the message appears, then the label and
  // the energy part are still taken over.
  if (!model::set_width_points(w, v.c1 - 1.0, v.w1, v.c2 - 1.0, v.w2))
    platform::report_message(platform::message_error, "Wrong WIDTH parameters");
  w.source = "Manual";
  e.c1 = v.ec1 - 1.0;
  e.e1 = v.e1;
  e.sigma_c1 = v.sc1;
  e.sigma_e1 = v.se1;
  e.c2 = v.ec2 - 1.0;
  e.e2 = v.e2;
  e.sigma_c2 = v.sc2;
  e.sigma_e2 = v.se2;
  e.mode = v.mode;
  e.source = "Manual";
  // Has to come last, because its only input is `e`, whose points and mode are filled in just
  // above.
  model::set_energy_points(e);
}

bool calibration_dialog(CalibrationValues& v) {
  // Editing works on a copy, so Cancel leaves the caller's values as they were. The radio group
  // counts its choices from 1 and the stored mode from 0, so mode 1 travels as 2 and is brought
  // back after the run.
  CalibrationValues in = v;
  int mode = in.mode + 1;
  const bool region = eval().showing_region && !eval().block.peaks.empty();
  // This snapshot decides between Tip buttons and status text; choose_gamma_line asks the source
  // again at each press.
  const GammaLineSource gammas = source();

  ui::Dialog d(calibration_help_topic, 60, 60, 579, 329, "KORVALIN-PC CALIBRATION");
  const char* pm = "\xF1";
  // Width block.
  d.insert(ui::create_button(ui::kind_group_frame, "Width", 10, 25, 360, 95, 1000));
  d.insert(ui::create_button(ui::kind_static_text, "Position [ch]", 50, 33, 160, 43, 1000));
  d.insert(ui::create_button(ui::kind_static_text, "Width [ch]", 180, 33, 280, 43, 1000));
  const ui::FieldData d_c1 = ui::FieldData::real(in.c1, "%.3lf", 12), d_w1 = ui::FieldData::real(in.w1, "%.3lf", 12);
  const ui::FieldData d_c2 = ui::FieldData::real(in.c2, "%.3lf", 12), d_w2 = ui::FieldData::real(in.w2, "%.3lf", 12);
  ui::EditField* f_c1 = d.add(ui::create_edit_field("1.", 20, 47, 160, 62, 1000, &d_c1));
  ui::EditField* f_w1 = d.add(ui::create_edit_field("", 175, 47, 300, 62, 1000, &d_w1));
  ui::EditField* f_c2 = d.add(ui::create_edit_field("2.", 20, 69, 160, 84, 1000, &d_c2));
  ui::EditField* f_w2 = d.add(ui::create_edit_field("", 175, 69, 300, 84, 1000, &d_w2));
  // Energy block.
  d.insert(ui::create_button(ui::kind_group_frame, "Energy", 10, 100, 360, 225, 1000));
  d.insert(ui::create_button(ui::kind_static_text, "Position [ch]", 50, 108, 160, 118, 1000));
  d.insert(ui::create_button(ui::kind_static_text, "Energy [keV]", 180, 108, 290, 118, 1000));
  const ui::FieldData d_ec1 = ui::FieldData::real(in.ec1, "%.3lf", 12), d_e1 = ui::FieldData::real(in.e1, "%.3lf", 12);
  const ui::FieldData d_sc1 = ui::FieldData::real(in.sc1, "%.3lf", 12), d_se1 = ui::FieldData::real(in.se1, "%.3lf", 12);
  const ui::FieldData d_ec2 = ui::FieldData::real(in.ec2, "%.3lf", 12), d_e2 = ui::FieldData::real(in.e2, "%.3lf", 12);
  const ui::FieldData d_sc2 = ui::FieldData::real(in.sc2, "%.3lf", 12), d_se2 = ui::FieldData::real(in.se2, "%.3lf", 12);
  ui::EditField* f_ec1 = d.add(ui::create_edit_field("1.", 20, 122, 160, 137, 1000, &d_ec1));
  ui::EditField* f_e1 = d.add(ui::create_edit_field("", 175, 122, 300, 137, 1000, &d_e1));
  ui::EditField* f_sc1 = d.add(ui::create_edit_field(pm, 20, 142, 160, 157, 1000, &d_sc1));
  ui::EditField* f_se1 = d.add(ui::create_edit_field("", 175, 142, 300, 157, 1000, &d_se1));
  ui::EditField* f_ec2 = d.add(ui::create_edit_field("2.", 20, 172, 160, 187, 1000, &d_ec2));
  ui::EditField* f_e2 = d.add(ui::create_edit_field("", 175, 172, 300, 187, 1000, &d_e2));
  ui::EditField* f_sc2 = d.add(ui::create_edit_field(pm, 20, 192, 160, 207, 1000, &d_sc2));
  ui::EditField* f_se2 = d.add(ui::create_edit_field("", 175, 192, 300, 207, 1000, &d_se2));
  // Fill boxes beside the four points, only while a fitted region is shown.
  int fills[4] = {0, 0, 0, 0};
  if (region) {
    // Each box sits one pixel below the top of its point's edit row (47, 69, 122, 172), and its
    // code 700 + i tells the handler which point to fill.
    const int ys[4] = {48, 70, 123, 173};
    for (int i = 0; i < 4; ++i)
      d.insert(ui::create_check_box(306, ys[i], "", ui::CheckBox::style_check, &fills[i], 0, 1, fill_code_base + i));
  }
  // Tip buttons, or the database's status while it is not loaded.
  if (gammas.loaded) {
    d.insert(ui::create_button(ui::kind_push_button, "Tip", 322, 122, 354, 139, tip_code_base));
    d.insert(ui::create_button(ui::kind_push_button, "Tip", 322, 172, 354, 189, tip_code_base + 1));
  } else {
    d.insert(ui::create_button(ui::kind_static_text, "Tip: " + gammas.status, 15, 232, 360, 242, 1000));
  }
  // Energy option.
  d.insert(ui::create_button(ui::kind_group_frame, "Energy option", 365, 25, 514, 100, 1000));
  ui::CheckBox* r1 = d.add(ui::create_check_box(371, 40, "No energy", ui::CheckBox::style_radio, &mode, mode, 3, 1000));
  ui::CheckBox* r2 = d.add(ui::create_check_box(371, 58, "Fixed  position", ui::CheckBox::style_radio, &mode, mode, 1, 1000));
  ui::CheckBox* r3 = d.add(ui::create_check_box(371, 76, "Fitted position", ui::CheckBox::style_radio, &mode, mode, 1, 1000));
  ui::link_radio_buttons(r1, r2);
  ui::link_radio_buttons(r1, r3);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 400, 150, 470, 167, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 400, 185, 470, 202, 1000));

  // Runs while d.run() is active, so the fields and locals captured by reference are still alive.
  // It answers true for the codes it deals with, even when there is nothing to fill.
  d.set_command_handler([&](ui::Dialog&, ui::Control& c, ui::Notice what) {
    if (what != ui::Notice::activated) return false;
    const int code = c.code();
    if (code >= fill_code_base && code < fill_code_base + 4) {
      const PeakResult* p = peak_near_cursor();
      auto* box = dynamic_cast<ui::CheckBox*>(&c);
      // Filling happens on checking; clearing a box leaves the numbers that were filled in.
      if (!p || !box || !box->checked()) return true;
      const int i = code - fill_code_base;
      ui::EditField* pos[4] = {f_c1, f_c2, f_ec1, f_ec2};
      ui::EditField* second[4] = {f_w1, f_w2, f_sc1, f_sc2};
      pos[i]->set_content(format3(p->position + 1.0));
      // Width points take the peak's FWHM, energy points the uncertainty of its position. Code 702
      // gives i = 2, so the position goes to f_ec1 and its sigma to f_sc1; the energy itself is
      // left to the user.
      second[i]->set_content(format3(i < 2 ? p->fwhm : p->sigma_position));
      pos[i]->draw();
      second[i]->draw();
      return true;
    }
    if (code == tip_code_base || code == tip_code_base + 1) {
      ui::EditField* energy = code == tip_code_base ? f_e1 : f_e2;
      ui::EditField* sigma = code == tip_code_base ? f_se1 : f_se2;
      // The search is centred on what the energy field holds now, which may differ from the value
      // the dialog opened with.
      double now = 0.0, e = 0.0, s = 0.0;
      (void)ui::parse_field_real(energy->content(), now);
      if (choose_gamma_line(now, e, s)) {
        energy->set_content(format3(e));
        sigma->set_content(format3(s));
        energy->draw();
        sigma->draw();
      }
      return true;
    }
    return false;
  });
  // Uncertainties are never negative.
  d.set_close_query([&](ui::Dialog& dialog, int result) {
    // Cancel closes whatever the fields hold. On OK the first negative uncertainty keeps the
    // dialog open and receives the focus.
    if (result != ui::dialog_accepted) return true;
    for (ui::EditField* f : {f_sc1, f_se1, f_sc2, f_se2}) {
      double x = 0.0;
      if (ui::parse_field_real(f->content(), x) && x < 0.0) {
        platform::report_message(platform::message_error, "Uncertainties must not be negative!");
        dialog.set_focus(f);
        return false;
      }
    }
    return true;
  });
  d.set_focus(f_c1);
  if (d.run() != ui::dialog_accepted) return false;
  in.mode = mode - 1;
  v = in;
  return true;
}

}  // namespace fit
