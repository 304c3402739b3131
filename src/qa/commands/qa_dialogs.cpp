/*
 * Each dialog copies the caller's values into locals, builds fields bound to those locals and runs
 * the dialog. The locals go back to the caller only when run() returns dialog_accepted, so every
 * other ending leaves the arguments as they were. A close query, where one is set, looks at the
 * fields' text when OK is chosen and decides whether the dialog may end. The locals, the field
 * data and the field pointers must therefore stay alive until run() has returned.
 */
#include "qa/commands/qa_dialogs.h"

#include <cstdint>

#include "ui/builders.h"

namespace qa {

namespace {

// The matching dialog also uses right_code + 1, that is 403, so a further control code must not
// collide with it.
constexpr int left_code = 401, right_code = 402;
// The corners passed to the dialog are inclusive, hence the - 1: x runs from 180 to 439, which is
// 260 columns, and y from 150 to 259.
constexpr int dialog_x = 180, dialog_y = 150, dialog_w = 260, dialog_h = 110;

void add_buttons(ui::Dialog& d) {
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 40, 75, 110, 92, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 140, 75, 210, 92, 1000));
}

}  // namespace

bool region_dialog(int help_topic, int& left, int& right) {
  // The fields bind to std::int32_t, so the int arguments pass through locals of that type.
  std::int32_t l = left, r = right;
  ui::Dialog d(help_topic, dialog_x, dialog_y, dialog_x + dialog_w - 1, dialog_y + dialog_h - 1, "REGION");
  const ui::FieldData left_data = ui::FieldData::int32(l, 6);
  const ui::FieldData right_data = ui::FieldData::int32(r, 6);
  d.add(ui::create_edit_field("Left ch :", 30, 22, 220, 37, left_code, &left_data));
  d.add(ui::create_edit_field("Right ch:", 30, 44, 220, 59, right_code, &right_data));
  add_buttons(d);
  if (d.run() != ui::dialog_accepted) return false;
  left = l;
  right = r;
  return true;
}

bool intersections_dialog(int help_topic, double& left, double& right,
                          std::function<bool(double left, double right)> check) {
  double l = left, r = right;
  ui::Dialog d(help_topic, dialog_x, dialog_y, dialog_x + dialog_w - 1, dialog_y + dialog_h - 1, "INTERSECTIONS");
  const ui::FieldData left_data = ui::FieldData::real(l, "%.0lf", 8);
  const ui::FieldData right_data = ui::FieldData::real(r, "%.0lf", 8);
  ui::EditField* left_field = d.add(ui::create_edit_field("Left  ch:", 30, 22, 220, 37, left_code, &left_data));
  ui::EditField* right_field = d.add(ui::create_edit_field("Right ch:", 30, 44, 220, 59, right_code, &right_data));
  add_buttons(d);
  // An empty function tests false; then no close query is set and OK ends the dialog without a
  // further check.
  if (check) {
    d.set_close_query([&](ui::Dialog&, int result) {
      // True lets the dialog close. Cancel must get through whatever the fields hold, so it is
      // answered before anything is parsed.
      if (result != ui::dialog_accepted) return true;
      double lv = 0.0, rv = 0.0;
      // The check gets the numbers parsed from the field texts, not l and r.
      if (!ui::parse_field_real(left_field->content(), lv) || !ui::parse_field_real(right_field->content(), rv))
        return true;  // the fields report their own bad values
      return check(lv, rv);
    });
  }
  if (d.run() != ui::dialog_accepted) return false;
  left = l;
  right = r;
  return true;
}

}  // namespace qa

#include "platform/report_message.h"

namespace qa {

namespace {

// A whole number of 1 or more in the field, else the message and the focus back on it.
bool positive_field(ui::Dialog& d, ui::EditField* field, const char* name) {
  std::int32_t v = 0;
  // The lower limit is tested apart from the parse: "0" is a valid integer but fails v >= 1 and
  // brings the message.
  if (ui::parse_field_integer(field->content(), 32, v) && v >= 1) return true;
  platform::report_message(platform::message_error, std::string("'") + name + "' must be a whole number of 1 or more !");
  d.set_focus(field);
  field->select_all();
  field->draw();
  return false;
}

}  // namespace

bool nonlinearity_matching_dialog(int help_topic, int& accuracy, bool& single_escape, bool& double_escape) {
  std::int32_t value = accuracy;
  // The check boxes work on int variables through pointers, so the flags travel as 0 or 1 and turn
  // back into bool after OK.
  int single = single_escape ? 1 : 0, twice = double_escape ? 1 : 0;
  ui::Dialog d(help_topic, 160, 120, 160 + 310 - 1, 120 + 150 - 1, "PEAK MATCHING");
  const ui::FieldData data = ui::FieldData::int32(value, 6);
  ui::EditField* field =
      d.add(ui::create_edit_field("Matching accuracy [channel]:", 15, 30, 290, 45, left_code, &data));
  d.insert(ui::create_button(ui::kind_group_frame, "Additional peaks:", 15, 55, 290, 105, 1000));
  d.insert(ui::create_check_box(30, 70, "Single Escape", 1, &single, single, 0, right_code));
  d.insert(ui::create_check_box(30, 87, "Double Escape", 1, &twice, twice, 0, right_code + 1));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 60, 115, 140, 132, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 170, 115, 250, 132, 1000));
  d.set_close_query([&](ui::Dialog& dialog, int result) {
    // The || stops at once for any result but OK, so Cancel never brings up the message.
    return result != ui::dialog_accepted || positive_field(dialog, field, "MATCHING ACCURACY");
  });
  d.set_focus(field);
  if (d.run() != ui::dialog_accepted) return false;
  accuracy = value;
  single_escape = single != 0;
  double_escape = twice != 0;
  return true;
}

bool thresholds_dialog(int help_topic, int& identification, int& acceptance) {
  std::int32_t id = identification, chi = acceptance;
  ui::Dialog d(help_topic, 160, 140, 160 + 300 - 1, 140 + 110 - 1, "THRESHOLDS FOR");
  const ui::FieldData id_data = ui::FieldData::int32(id, 6);
  const ui::FieldData chi_data = ui::FieldData::int32(chi, 6);
  ui::EditField* id_field = d.add(ui::create_edit_field("Identification [sigma]:", 15, 25, 280, 40, left_code, &id_data));
  ui::EditField* chi_field = d.add(ui::create_edit_field("Acceptance of CHSQ    :", 15, 47, 280, 62, right_code, &chi_data));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 50, 77, 130, 94, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 160, 77, 240, 94, 1000));
  d.set_close_query([&](ui::Dialog& dialog, int result) {
    // The && stops at the first bad field: with both wrong, only the identification message
    // appears and the focus goes there. The second field is tested once the first is right.
    return result != ui::dialog_accepted || (positive_field(dialog, id_field, "IDENTIFICATION") &&
                                             positive_field(dialog, chi_field, "ACCEPTANCE OF CHSQ"));
  });
  d.set_focus(id_field);
  if (d.run() != ui::dialog_accepted) return false;
  identification = id;
  acceptance = chi;
  return true;
}

}  // namespace qa
