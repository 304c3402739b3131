/*
 * Builds two modal dialogs as local objects, runs them and turns the way they were closed into a
 * return value. The list dialog reads its selection after run(). The M2D dialog edits local
 * copies, lets a close query check the two numeric fields on OK, and copies the locals to the
 * caller's parameters only after acceptance. Handlers are therefore attached before run(), and
 * results are read while the dialog object still exists.
 */
#include "spectrum/commands/spectrum_dialogs.h"

#include <cmath>
#include <cstdint>

#include "platform/report_message.h"
#include "ui/builders.h"

namespace spectrum {

namespace {

constexpr int library_list_code = 310;
constexpr int description_code = 401, date_code = 402, time_code = 403, clock_code = 404, x_dimension_code = 405;
constexpr int data_type_code = 500;

constexpr double clock_limit = 4294967295.0;  // ms, the largest value of the 32-bit header field
constexpr int x_dimension_limit = 65535;      // channels, the largest value of the 16-bit header field

// The clock time a field holds, when it is a whole number of milliseconds the
// header can keep.
bool clock_time_of(const std::string& text, std::uint32_t& ms) {
  double v = 0.0;
  // The range is tested before the cast below, since converting a double outside the 32-bit range
  // is undefined. A NaN passes both range tests but fails the comparison with its floor. So "1500"
  // gives 1500, while "1500.5" and "-1" are refused.
  if (!ui::parse_field_real(text, v) || v < 0.0 || v > clock_limit || v != std::floor(v)) return false;
  ms = static_cast<std::uint32_t>(v);
  return true;
}

bool x_dimension_of(const std::string& text, int& channels) {
  std::int32_t v = 0;
  // Parsed as 32 bits, so 70000 is read as a number and then refused by the limit; channels stays
  // untouched on refusal.
  if (!ui::parse_field_integer(text, 32, v) || v < 1 || v > x_dimension_limit) return false;
  channels = v;
  return true;
}

// Reports a value the M2D dialog cannot take and puts the focus on its field.
bool refuse(ui::Dialog& d, ui::EditField* field, const std::string& text) {
  platform::report_message(platform::message_error, text);
  d.set_focus(field);
  field->select_all();
  field->draw();
  // False is also the close query's answer for staying open, so the query can return this call
  // directly.
  return false;
}

}  // namespace

std::optional<int> choose_library_spectrum(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    platform::report_message(platform::message_warning, "The file holds no spectrum!");
    return std::nullopt;
  }
  ui::Dialog d(spectrum_dialog_help_topic, 10, 15, 10 + 530 - 1, 15 + 190 - 1, "KORVALIN SPECTRA");
  ui::ListBox* list = d.add(ui::create_list_box(15, 28, 514, 150, 0, library_list_code));
  for (const std::string& l : lines) list->add_line(l);
  list->select(0);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 175, 160, 255, 177, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 275, 160, 355, 177, 1000));
  // A double click on a line takes it.
  d.set_command_handler([](ui::Dialog& dialog, ui::Control& c, ui::Notice what) {
    if (c.code() != library_list_code || what != ui::Notice::double_clicked) return false;
    // Ends with the same result as the test after run() expects, so a double click and OK share
    // one path.
    dialog.end(ui::dialog_accepted, 1000);
    return true;
  });
  d.set_focus(list);
  // Acceptance with no line selected counts as Cancel, so a returned index is never negative.
  if (d.run() != ui::dialog_accepted || list->selected() < 0) return std::nullopt;
  return list->selected();
}

bool m2d_parameter_dialog(M2dParameters& parameters) {
  // The values as the fields show them; written back only on OK.
  std::string description = parameters.description.substr(0, 50);
  std::string date = parameters.date.substr(0, 8);
  std::string time = parameters.time.substr(0, 8);
  // A double holds every 32-bit unsigned value exactly, so the largest clock time passes through
  // the field unrounded.
  double clock = parameters.clock_ms;
  std::int32_t x_dimension = parameters.x_dimension;
  // Types count from 1 and list positions from 0: type 3 preselects position 2, and a stored 0 or
  // 11 falls back to m2d_unsigned_long.
  const int shown_type = parameters.data_type >= 1 && parameters.data_type <= 10 ? parameters.data_type
                                                                                   : m2d_unsigned_long;

  ui::Dialog d(spectrum_dialog_help_topic, 10, 15, 10 + 420 - 1, 15 + 190 - 1, "PARAMETERS FOR M2D SPECTRUM");
  // The field data are tied to the locals above, which are declared before the dialog and so
  // outlive it.
  const ui::FieldData description_data = ui::FieldData::text(description, 50);
  const ui::FieldData date_data = ui::FieldData::text(date, 8);
  const ui::FieldData time_data = ui::FieldData::text(time, 8);
  const ui::FieldData clock_data = ui::FieldData::real(clock, "%.0f", 10);
  const ui::FieldData x_data = ui::FieldData::int32(x_dimension, 5);
  d.add(ui::create_edit_field("Description:    ", 15, 28, 404, 43, description_code, &description_data));
  d.add(ui::create_edit_field("Start:          ", 15, 50, 226, 65, date_code, &date_data));
  d.add(ui::create_edit_field("", 234, 50, 312, 65, time_code, &time_data));
  ui::EditField* clock_field =
      d.add(ui::create_edit_field("Clock time [ms]:", 15, 72, 250, 87, clock_code, &clock_data));
  ui::EditField* x_field = d.add(ui::create_edit_field("X dimension:    ", 15, 94, 250, 109, x_dimension_code, &x_data));
  ui::GSheet types;
  for (const char* name : m2d_data_type_names()) types.append(name);
  ui::DropDown* type_list =
      d.add(ui::create_drop_down("Data type:      ", 15, 116, 390, 131, data_type_code, types, shown_type - 1));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 120, 160, 200, 177, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 220, 160, 300, 177, 1000));

  d.set_close_query([&](ui::Dialog& dialog, int result) {
    // Cancel passes unchecked, so the dialog can be left even with an invalid number in a field.
    if (result != ui::dialog_accepted) return true;
    std::uint32_t ms = 0;
    int channels = 0;
    // The clock time is checked first; with both fields wrong, one message appears per attempt.
    if (!clock_time_of(clock_field->content(), ms))
      return refuse(dialog, clock_field, "Invalid clock time!\n(0 to 4294967295 ms)");
    if (!x_dimension_of(x_field->content(), channels))
      return refuse(dialog, x_field, "Invalid X dimension!\n(1 to 65535 channels)");
    return true;
  });
  if (d.run() != ui::dialog_accepted) return false;

  parameters.description = description;
  parameters.date = date;
  parameters.time = time;
  // The close query has admitted only whole numbers from 0 to 4294967295, so this cast loses
  // nothing.
  parameters.clock_ms = static_cast<std::uint32_t>(clock);
  parameters.x_dimension = x_dimension;
  parameters.data_type = type_list->selected() + 1;
  return true;
}

}  // namespace spectrum
