#include "qa/commands/qa_dialogs.h"

#include <cstdint>

#include "ui/builders.h"

namespace qa {

namespace {

constexpr int left_code = 401, right_code = 402;
constexpr int dialog_x = 180, dialog_y = 150, dialog_w = 260, dialog_h = 110;

void add_buttons(ui::Dialog& d) {
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 40, 75, 110, 92, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 140, 75, 210, 92, 1000));
}

}  // namespace

bool region_dialog(int help_topic, int& left, int& right) {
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
  if (check) {
    d.set_close_query([&](ui::Dialog&, int result) {
      if (result != ui::dialog_accepted) return true;
      double lv = 0.0, rv = 0.0;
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
