// "Fit" and "Advance" of the evaluation module: the REGION TO FIT dialog and the
// region driver's requests, with "Fitting" and the progress character in the
// status line while the driver runs and the math error report afterwards.
#include <algorithm>
#include <cstdio>

#include "fit/commands/eval_dialogs.h"
#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "platform/report_message.h"
#include "shell/math_error_report.h"
#include "shell/program_state.h"
#include "ui/builders.h"
#include "ui/status_line.h"
#include "view/spectrum_view.h"

namespace fit {

namespace {

// Bounds the number of tries twice: the remembered value is clamped to it before the dialog opens,
// and a larger entry is refused on OK.
constexpr int max_tries = 99;

// The driver's request wrapped in what the window adds around it.
template <class F>
void run_driver(F&& request) {
  EvalState& ev = eval();
  FitEnvironment env = fit_environment();
  // The watch has to start before the request runs, because the report after it covers the math
  // errors raised in between.
  shell::start_math_error_watch();
  ui::show_status("Fitting   ");
  // The request's own result is dropped; a changed store count decides whether the log book needs
  // a refresh. Going from 3 to 5 stored regions gives one refresh here, while a run that stores
  // nothing leaves the current region as it is.
  const int before = ev.driver.regions_stored;
  (void)request(env, ev.driver);
  ui::clear_status();
  view::update_cursor_readout();
  (void)shell::show_math_error_report();
  if (ev.driver.regions_stored != before) refresh_after_log_change();
}

bool field_integer(ui::EditField* f, std::int32_t& v) { return ui::parse_field_integer(f->content(), 32, v); }

}  // namespace

// Takes channels counted from 1 and hands the driver channels counted from 0, so 1 to 4096 becomes
// 0 to 4095. A width of zero or less asks for the calibration's value at the left channel.
void run_fit_request(int il, int ir, double fwhm, int tries, bool auto_box, bool fix_box, bool roi_box,
                     bool integrate) {
  RegionOptions options;
  options.tries = tries;
  options.fix = fix_box;
  options.mode = region_mode(auto_box, roi_box, integrate);
  // The channel used for the width is never below 2: a left channel of 1 gives 0 and is raised to
  // 2, while 500 gives 499.
  if (fwhm <= 0.0) fwhm = region_fwhm(shell::program().fit.width, std::max(il - 1, 2));
  // Capturing by reference is sound because run_driver calls the request before it returns.
  // Integration uses neither the width nor the options.
  run_driver([&](FitEnvironment& env, DriverState& st) {
    if (options.mode == RegionMode::integrate) return integrate_peak(env, st, il - 1, ir - 1);
    return fit_region_command(env, st, il - 1, ir - 1, fwhm, options);
  });
}

void fit_command(int) {
  EvalState& ev = eval();
  shell::ProgramState& p = shell::program();
  const int n = p.spectrum.channels;
  const bool from_marks = ev.marks;
  // Cursor marks take precedence over the last dialog values. A remembered right channel of 0
  // means none was entered yet, so the range then ends at the last channel.
  std::int32_t il = from_marks ? ev.mark_first : ev.dialog_il;
  std::int32_t ir = from_marks ? ev.mark_last : (ev.dialog_ir > 0 ? ev.dialog_ir : n);
  // Remembered channels can exceed the present spectrum: 5000 becomes 4096 when there are 4096
  // channels.
  il = std::clamp<std::int32_t>(il, 1, n);
  ir = std::clamp<std::int32_t>(ir, 1, n);
  std::int32_t tries = std::clamp(ev.tries, 1, max_tries);
  const double exact_width = region_fwhm(p.fit.width, std::max(il - 1, 2));
  double width = exact_width;
  // This text is compared with the field after OK, so its format must stay the same as the
  // field's. A width of 3.14159 shows as 3.142 and, left untouched, is passed on as 3.14159.
  char shown_width[32];
  std::snprintf(shown_width, sizeof shown_width, "%.3lf", width);
  // The dialog edits local copies, so Cancel leaves the remembered values and the marks unchanged.
  int integrate = 0, auto_box = ev.auto_box, fix_box = ev.fix_box, roi_box = ev.roi_box;

  ui::Dialog d(region_dialog_help_topic, 150, 80, 489, 249, "REGION TO FIT");
  const ui::FieldData il_data = ui::FieldData::int32(il, 6);
  const ui::FieldData ir_data = ui::FieldData::int32(ir, 6);
  const ui::FieldData try_data = ui::FieldData::int32(tries, 3);
  const ui::FieldData width_data = ui::FieldData::real(width, "%.3lf", 10);
  ui::EditField* f_il = d.add(ui::create_edit_field("Left ch :", 15, 30, 150, 45, 1000, &il_data));
  ui::EditField* f_ir = d.add(ui::create_edit_field("Right ch:", 15, 52, 150, 67, 1000, &ir_data));
  ui::EditField* f_try = d.add(ui::create_edit_field("     Try:", 15, 74, 150, 89, 1000, &try_data));
  ui::EditField* f_width = d.add(ui::create_edit_field("Width:", 15, 96, 150, 111, 1000, &width_data));
  d.insert(ui::create_check_box(170, 30, "Peak Integration", ui::CheckBox::style_check, &integrate, 0, 1, 1000,
                                from_marks ? 0 : 1));
  d.insert(ui::create_check_box(170, 52, "Auto", ui::CheckBox::style_check, &auto_box, auto_box, 1, 1000));
  d.insert(ui::create_check_box(170, 74, "Fix", ui::CheckBox::style_check, &fix_box, fix_box, 1, 1000));
  d.insert(ui::create_check_box(170, 96, "ROI", ui::CheckBox::style_check, &roi_box, roi_box, 1, 1000));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 80, 130, 140, 147, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 200, 130, 260, 147, 1000));
  // Values out of range keep the dialog open with the focus on the field.
  d.set_close_query([&](ui::Dialog& dialog, int result) {
    // Only OK is checked; Cancel closes the dialog even with an invalid entry in a field.
    if (result != ui::dialog_accepted) return true;
    std::int32_t a = 0, b = 0, t = 0;
    double w = 0.0;
    const auto refuse = [&](ui::EditField* f, const std::string& text) {
      platform::report_message(platform::message_error, text);
      dialog.set_focus(f);
      f->select_all();
      f->draw();
      return false;
    };
    const std::string range = "Channels must lie between 1 and " + std::to_string(n) + "!";
    if (!field_integer(f_il, a) || a < 1 || a > n) return refuse(f_il, range);
    if (!field_integer(f_ir, b) || b < 1 || b > n) return refuse(f_ir, range);
    if (!field_integer(f_try, t) || t < 1 || t > max_tries)
      return refuse(f_try, "'Try' must lie between 1 and " + std::to_string(max_tries) + "!");
    // The negated comparison also refuses a NaN, which a plain test for w <= 0 would let through.
    if (!ui::parse_field_real(f_width->content(), w) || !(w > 0.0) || w > 1000.0)
      return refuse(f_width, "'Width' must lie between 0 and 1000 channels!");
    return true;
  });
  d.set_focus(f_il);
  if (d.run() != ui::dialog_accepted) return;
  // An untouched width is the calibration's value itself, not its printed digits.
  if (f_width->content() == shown_width) width = exact_width;
  ev.dialog_il = il;
  ev.dialog_ir = ir;
  ev.tries = tries;
  ev.auto_box = auto_box;
  ev.fix_box = fix_box;
  ev.roi_box = roi_box;
  // Marks serve one accepted request; the next dialog starts from the values just stored.
  ev.marks = false;
  // Integration needs a range that came from marks, and from_marks still holds that after the flag
  // was cleared above.
  run_fit_request(il, ir, width, tries, auto_box, fix_box, roi_box, integrate && from_marks);
}

// Passes no channels or options: the driver works from its own state, inside the same status,
// error report and refresh steps as a fit.
void advance_command(int) {
  run_driver([](FitEnvironment& env, DriverState& st) { return advance_region(env, st); });
}

}  // namespace fit
