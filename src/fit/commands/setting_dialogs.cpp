// The evaluation's "Setting" menu: setting files, the Experts dialog with the
// six rows of the fit settings, the three Fine Tune dialogs, the Calibration
// dialog and the count-rate switch.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "fit/commands/calibration_dialog.h"
#include "fit/commands/eval_dialogs.h"
#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "fit/setting_file.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "shell/program_state.h"
#include "ui/builders.h"
#include "ui/file_dialog.h"
#include "view/spectrum_view.h"

namespace fit {

namespace {

shell::ProgramState& program() { return shell::program(); }

// After settings or calibrations changed: the view's read-out energy and the pages.
void settings_changed() {
  if (eval().showing_region)
    view_region();
  else {
    view::draw_full_view();
    view::draw_current_page();
  }
}

// The result is always false, so a close query can pass it on and keep the dialog open. Selecting
// the text lets the next keystroke replace the refused entry.
bool refuse(ui::Dialog& d, ui::EditField* field, const std::string& text) {
  platform::report_message(platform::message_error, text);
  d.set_focus(field);
  field->select_all();
  field->draw();
  return false;
}

// Why a set of fit settings cannot be used, or "" when it can.
std::string settings_problem(const FitSettings& s, SettingsRow& row) {
  // row is set ahead of each group of checks, so on a refusal it names the row concerned; after a
  // full pass it is left at limit. The caller casts it to an index into its six fields, so the
  // enum must follow the order of the rows.
  row = SettingsRow::nought;
  // The tests are negated conditions because a NaN fails every ordered comparison: !(a0 >= 0)
  // refuses it, where a0 < 0 would let it through.
  if (!(s.a0 >= 0.0f)) return "'A0' must not be negative!";
  if (!(s.b0 > 0.0f)) return "'B0' must be positive!";
  if (!(s.skew_edge_ratio > 0.0f && s.step_edge_ratio > 0.0f && s.tail_edge_ratio > 0.0f))
    return "The edge ratios must be positive!";
  if (!(s.step_nought >= -1.0f && s.step_nought <= 1.0f)) return "The step nought must lie between -1 and 1!";
  row = SettingsRow::max;
  if (!(s.max_tail >= 0.0f) || !(s.max_c > 0.0f) || !(s.max_a < 1000.0f && s.max_b < 1000.0f && s.w_max < 100.0f))
    return "A value of the 'Max' row is out of range!";
  row = SettingsRow::min;
  if (!(s.min_a > 0.0f && s.min_b > 0.0f && s.w_min > 0.0f)) return "The 'Min' factors must be positive!";
  if (!(s.v_min > 0.0f) || !(s.h_min >= 0.0f)) return "A value of the 'Min' row is out of range!";
  row = SettingsRow::n;
  const auto is_switch = [](int v) { return v == 0 || v == 1; };
  // step_mode is no switch: it is bounded only from below, so step_mode_every_peak and all higher
  // values pass.
  if (!is_switch(s.hold_a) || !is_switch(s.hold_b) || !is_switch(s.hold_width) || !is_switch(s.tie_skew_edge) ||
      !is_switch(s.no_curvature) || !is_switch(s.tail_mode) || !is_switch(s.width_mode) ||
      s.step_mode < step_mode_every_peak)
    return "A switch of the 'N' row is out of range!";
  row = SettingsRow::sigma;
  if (!(s.sigma_peak_search > 0.0f && s.sigma_residual_search > 0.0f && s.sigma_curvature > 0.0f &&
        s.sigma_step > 0.0f && s.sigma_tail > 0.0f && s.sigma_convergence > 0.0f))
    return "The 'Sigma' values must be positive!";
  row = SettingsRow::limit;
  if (!(s.f_min > 0.0 && s.epsilon > 0.0 && s.step_accuracy > 0.0) || s.accuracy_mode < 1 || s.accuracy_mode > 3 ||
      s.max_iterations < 1 || s.max_iterations > 100000)
    return "A value of the 'Limit' row is out of range!";
  return "";
}

}  // namespace

void apply_experts_rows(FitSettings& s, const std::string rows[6]) {
  // rows[i] belongs to all_settings_rows[i], which must therefore not hold more than six entries.
  // The parser's results are dropped here. The invariants run once, after the last row, so that
  // they see the complete set.
  for (std::size_t i = 0; i < all_settings_rows.size(); ++i) (void)parse_settings_row(s, all_settings_rows[i], rows[i]);
  apply_invariants(s);
}

void load_settings_command(int) {
  std::string path;
  if (ui::open_file_dialog("SELECT SETTING FILE", path, "*.set", setting_files_help_topic) != ui::dialog_accepted ||
      path.empty())
    return;
  shell::ProgramState& p = program();
  // The loader works directly on the running program's settings, width and energy calibration, so
  // the display has to be refreshed afterwards.
  if (!load_setting_file(path, p.fit.settings, p.fit.width, p.fit.energy)) {
    platform::report_message(platform::message_error, "Cannot open '" + platform::file_name_of(path) + "'!");
    return;
  }
  settings_changed();
}

void save_settings_command(int) {
  std::string path;
  if (ui::save_file_dialog("SPECIFY SETTING FILE", path, "*.set", setting_files_help_topic) != ui::dialog_accepted ||
      path.empty())
    return;
  const shell::ProgramState& p = program();
  if (!save_setting_file(path, p.fit.settings, p.fit.width, p.fit.energy))
    platform::report_message(platform::message_error, "Sorry, I/O error on setting file!");
}

void experts_command(int) {
  FitSettings& live = program().fit.settings;
  std::string rows[6];
  // The texts, the labels and the edit fields share one index, so labels must stay in the order of
  // all_settings_rows.
  for (std::size_t i = 0; i < 6; ++i) rows[i] = format_settings_row(live, all_settings_rows[i]);
  static const char* labels[6] = {"Nought:", "Max   :", "Min   :", "N     :", "Sigma :", "Limit :"};
  ui::Dialog d(experts_help_topic, 90, 90, 549, 289, "EVAL PARAMETERS FOR EXPERTS");
  ui::FieldData data[6];
  ui::EditField* fields[6];
  for (int i = 0; i < 6; ++i) {
    data[i] = ui::FieldData::text(rows[i], 60);
    fields[i] = d.add(ui::create_edit_field(labels[i], 15, 28 + 22 * i, 444, 43 + 22 * i, 1000, &data[i]));
  }
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 130, 165, 200, 182, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 260, 165, 330, 182, 1000));
  FitSettings result = live;
  d.set_close_query([&](ui::Dialog& dialog, int r) {
    if (r != ui::dialog_accepted) return true;
    std::string texts[6];
    for (int i = 0; i < 6; ++i) texts[i] = fields[i]->content();
    // Each try starts from the live settings again, so a refused entry leaves no trace in the next
    // one. The check below judges the values after the invariants have run.
    FitSettings trial = live;
    apply_experts_rows(trial, texts);
    SettingsRow bad = SettingsRow::nought;
    const std::string problem = settings_problem(trial, bad);
    if (!problem.empty()) return refuse(dialog, fields[static_cast<int>(bad)], problem);
    result = trial;
    return true;
  });
  d.set_focus(fields[0]);
  if (d.run() != ui::dialog_accepted) return;
  // live refers to the program's own settings. Nothing before this line changes them, so Cancel
  // leaves them as they were.
  live = result;
  settings_changed();
}

void sigma_limits_command(int) {
  FitSettings& s = program().fit.settings;
  double convergence = s.sigma_convergence, peak = s.sigma_peak_search, residual = s.sigma_residual_search;
  ui::Dialog d(sigma_limits_help_topic, 200, 100, 439, 259, "SIGMA LIMITS");
  const ui::FieldData c_data = ui::FieldData::real(convergence, "%.2lf", 10);
  const ui::FieldData p_data = ui::FieldData::real(peak, "%.2lf", 10);
  const ui::FieldData r_data = ui::FieldData::real(residual, "%.2lf", 10);
  ui::EditField* fc = d.add(ui::create_edit_field("Convergence:", 15, 30, 200, 45, 1000, &c_data));
  ui::EditField* fp = d.add(ui::create_edit_field("Peak search:", 15, 55, 200, 70, 1000, &p_data));
  ui::EditField* fr = d.add(ui::create_edit_field("Res. search:", 15, 80, 200, 95, 1000, &r_data));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 40, 115, 100, 132, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 140, 115, 200, 132, 1000));
  d.set_close_query([&](ui::Dialog& dialog, int r) {
    if (r != ui::dialog_accepted) return true;
    for (ui::EditField* f : {fc, fp, fr}) {
      double v = 0.0;
      // Both bounds are excluded: 0 and 1000 are refused, 0.01 passes. A field that holds no
      // number is not judged here.
      if (ui::parse_field_real(f->content(), v) && !(v > 0.0 && v < 1000.0))
        return refuse(dialog, f, "The sigma limits must lie between 0 and 1000!");
    }
    return true;
  });
  if (d.run() != ui::dialog_accepted) return;
  s.sigma_convergence = static_cast<float>(convergence);
  s.sigma_peak_search = static_cast<float>(peak);
  s.sigma_residual_search = static_cast<float>(residual);
}

void peak_shapes_command(int) {
  FitSettings& s = program().fit.settings;
  // The buttons count 1 and 2, the setting 0 and 1. Any width_mode other than 1 shows as Common
  // and is stored as 0 if left so.
  int width_mode = s.width_mode == 1 ? 2 : 1;  // 1 Common, 2 Variable
  double w_min = s.w_min, w_max = s.w_max;
  // The settings hold a base value and a factor, the dialog shows their product: a0 = 1.5 with
  // max_a = 2 appears as 3.00.
  double a_max = static_cast<double>(s.a0) * s.max_a, b_max = static_cast<double>(s.b0) * s.max_b;
  ui::Dialog d(peak_shapes_help_topic, 170, 80, 469, 289, "PEAK SHAPES");
  d.insert(ui::create_button(ui::kind_group_frame, "Gaussian width", 10, 25, 289, 100, 1000));
  ui::CheckBox* common =
      d.add(ui::create_check_box(20, 40, "Common", ui::CheckBox::style_radio, &width_mode, width_mode, 2, 1000));
  ui::CheckBox* variable =
      d.add(ui::create_check_box(20, 60, "Variable", ui::CheckBox::style_radio, &width_mode, width_mode, 1, 1000));
  ui::link_radio_buttons(common, variable);
  const ui::FieldData min_data = ui::FieldData::real(w_min, "%.2lf", 8);
  const ui::FieldData max_data = ui::FieldData::real(w_max, "%.2lf", 8);
  ui::EditField* f_min = d.add(ui::create_edit_field("Minimum:", 130, 40, 280, 55, 1000, &min_data));
  ui::EditField* f_max = d.add(ui::create_edit_field("Maximum:", 130, 65, 280, 80, 1000, &max_data));
  d.insert(ui::create_button(ui::kind_group_frame, "Skew parameters", 10, 105, 289, 160, 1000));
  const ui::FieldData a_data = ui::FieldData::real(a_max, "%.2lf", 8);
  const ui::FieldData b_data = ui::FieldData::real(b_max, "%.2lf", 8);
  d.insert(ui::create_edit_field("A Max.:", 20, 125, 140, 140, 1000, &a_data));
  d.insert(ui::create_edit_field("B Max.:", 150, 125, 280, 140, 1000, &b_data));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 60, 172, 120, 189, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 170, 172, 230, 189, 1000));
  d.set_close_query([&](ui::Dialog& dialog, int r) {
    if (r != ui::dialog_accepted) return true;
    double lo = 0.0, hi = 0.0;
    // Only the outer bounds are refused here. A minimum above 0.9 or a maximum below 1.1 is
    // accepted and corrected once the dialog has closed.
    if (ui::parse_field_real(f_min->content(), lo) && !(lo > 0.0))
      return refuse(dialog, f_min, "'Minimum' must be positive!");
    if (ui::parse_field_real(f_max->content(), hi) && !(hi < 100.0))
      return refuse(dialog, f_max, "'Maximum' must be below 100!");
    return true;
  });
  if (d.run() != ui::dialog_accepted) return;
  // Together with the limits of the close query, the two corrections leave w_min above 0 and at
  // most 0.9, and w_max at least 1.1 and below 100, so 1 lies between them.
  if (w_max < 1.1) {
    platform::report_message(platform::message_warning, "'Wmax' is corrected to 1.1!");
    w_max = 1.1;
  }
  if (w_min > 0.9) {
    platform::report_message(platform::message_warning, "'Wmin' is corrected to 0.9!");
    w_min = 0.9;
  }
  s.width_mode = width_mode == 2 ? 1 : 0;
  s.w_min = static_cast<float>(w_min);
  s.w_max = static_cast<float>(w_max);
  // The reverse of the product above: the factor is fixed at 2 and the base takes half, so 3.00
  // gives a0 = 1.5, and 1.5 * 2 is 3 again. A negative entry gives 0.
  s.a0 = static_cast<float>(std::max(0.0, a_max / 2.0));
  s.min_a = 0.2f;
  s.max_a = 2.0f;
  // A negative entry gives 0.1 here instead of 0. That is not below the threshold used for hold_b,
  // so hold_b becomes 0.
  s.b0 = b_max / 2.0 < 0.0 ? 0.1f : static_cast<float>(b_max / 2.0);
  s.min_b = 0.2f;
  s.max_b = 2.0f;
  // A base below 0.1 sets the hold switch: an A maximum of 0.18 gives a0 = 0.09 and hold_a = 1,
  // while 0.40 gives 0.2 and hold_a = 0.
  s.hold_a = s.a0 < 0.1f ? 1 : 0;
  s.hold_b = s.b0 < 0.1f ? 1 : 0;
  apply_invariants(s);
}

void background_shapes_command(int) {
  FitSettings& s = program().fit.settings;
  // A tick means on, while no_curvature and tail_mode mean on with 0, so both are turned over here
  // and back again after OK. Tail also needs step_mode <= 0: with step_mode = 1 it starts
  // unticked, and OK then stores tail_mode = 1 unless it is ticked.
  int curve = s.no_curvature == 0, tail = s.tail_mode == 0 && s.step_mode <= 0, step = s.step_mode != -3;
  ui::Dialog d(background_shapes_help_topic, 230, 110, 409, 249, "BACKGROUND SHAPES");
  d.insert(ui::create_check_box(30, 30, "Curve", ui::CheckBox::style_check, &curve, curve, 1, 1000));
  d.insert(ui::create_check_box(30, 52, "Tail", ui::CheckBox::style_check, &tail, tail, 1, 1000));
  d.insert(ui::create_check_box(30, 74, "Step", ui::CheckBox::style_check, &step, step, 1, 1000));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 20, 105, 80, 122, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 100, 105, 160, 122, 1000));
  if (d.run() != ui::dialog_accepted) return;
  s.no_curvature = curve ? 0 : 1;
  s.tail_mode = tail ? 0 : 1;
  // Ticked, the step keeps the every-peak mode; any other becomes automatic.
  s.step_mode = step ? (s.step_mode == step_mode_every_peak ? step_mode_every_peak : 0) : -3;
}

void rates_command(int) {
  EvalState& ev = eval();
  // A count rate needs a live time to divide by. Without one the switch stays as it is, and no
  // message appears.
  if (ev.live_time <= 0.0) return;
  ev.rates = !ev.rates;
  view::draw_current_page();
}

void calibration_command(int) {
  shell::ProgramState& p = program();
  // The dialog edits a copy, so leaving it without acceptance changes nothing in the program. The
  // values must be applied before settings_changed(), which redraws from the program's state.
  CalibrationValues v = calibration_values(p.fit.width, p.fit.energy);
  if (!calibration_dialog(v)) return;
  apply_calibration(v, p.fit.width, p.fit.energy);
  settings_changed();
}

}  // namespace fit
