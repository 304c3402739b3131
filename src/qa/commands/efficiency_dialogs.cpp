/*
 * Runs the modal dialogs for choosing sources and nuclides, a polynomial degree and the peak
 * matching, plus the question about unsaved changes. The two list choices share
 * choose_from_list(), which answers with line numbers; names are added in database order, so a
 * line number is also the index into the database vector. The number dialogs edit local copies, so
 * the caller's values stay as they were and the result travels only in the return value. Cancel
 * gives an empty optional.
 */
#include "qa/commands/efficiency_dialogs.h"

#include <cstdint>

#include "platform/report_message.h"
#include "ui/builders.h"
#include "ui/message_box.h"

namespace qa {

namespace {

constexpr int list_code = 310, degree_code = 401, accuracy_code = 402, kind_code = 410;

// A list of names in a dialog: one chosen (the selected line) or several
// (the marked lines); a double click on a line of a single choice takes it.
std::optional<std::vector<int>> choose_from_list(const char* title, const std::vector<std::string>& names,
                                                 bool several) {
  // Right and bottom are written as start + size - 1: a left edge of 180 and a width of 240 give
  // 419.
  ui::Dialog d(efficiency_help_topic, 180, 60, 180 + 240 - 1, 60 + 300 - 1, title);
  ui::ListBox* list =
      d.add(ui::create_list_box(15, 28, 224, 250, several ? ui::ListBox::style_markable : 0, list_code));
  for (const std::string& n : names) list->add_line(n);
  list->select(0);
  if (several) list->set_mark(0, true);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 30, 265, 110, 282, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 130, 265, 210, 282, 1000));
  // Only the single choice closes on a double click. It ends with the same result as OK, so the
  // code after run() needs no separate case.
  if (!several)
    d.set_command_handler([](ui::Dialog& dialog, ui::Control& c, ui::Notice what) {
      if (c.code() != list_code || what != ui::Notice::double_clicked) return false;
      dialog.end(ui::dialog_accepted, 1000);
      return true;
    });
  d.set_focus(list);
  if (d.run() != ui::dialog_accepted) return std::nullopt;
  std::vector<int> chosen = several ? list->marked_lines() : std::vector<int>{list->selected()};
  if (chosen.empty() && list->selected() >= 0) chosen.push_back(list->selected());  // nothing marked: the line shown
  if (chosen.empty() || chosen.front() < 0) return std::nullopt;
  return chosen;
}

}  // namespace

std::optional<int> select_source_dialog(const ReferenceDatabase& db) {
  std::vector<std::string> names;
  for (const ReferenceCertificate& c : db.certificates) names.push_back(c.name);
  const auto chosen = choose_from_list("SELECT A SOURCE", names, false);
  if (!chosen) return std::nullopt;
  // front() needs no test of its own, because choose_from_list() returns either nothing or at
  // least one line.
  return chosen->front();
}

std::optional<std::vector<int>> select_nuclides_dialog(const ReferenceDatabase& db) {
  std::vector<std::string> names;
  // Only the shown text is cut. Two names that look alike after 7 characters still give different
  // indices.
  for (const ReferenceNuclide& n : db.nuclides) names.push_back(n.name.substr(0, 7));
  return choose_from_list("SELECT ONE OR MORE NUCLIDES", names, true);
}

std::optional<int> polynomial_dialog(int degree, const char* title) {
  std::int32_t value = degree;
  ui::Dialog d(efficiency_help_topic, 200, 150, 200 + 220 - 1, 150 + 100 - 1, title);
  const ui::FieldData data = ui::FieldData::int32(value, 3);
  ui::EditField* field = d.add(ui::create_edit_field("Degree:", 20, 30, 120, 45, degree_code, &data));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 20, 65, 100, 82, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 120, 65, 200, 82, 1000));
  d.set_focus(field);
  if (d.run() != ui::dialog_accepted) return std::nullopt;
  // The range is tested after the dialog has closed, so a degree of 9 shows the error box and
  // returns nothing; the user has to open the dialog again. The message spells the limits out as
  // text and must be changed together with min_degree and max_degree.
  if (value < min_degree || value > max_degree) {
    platform::report_message(platform::message_error, "'DEGREE' must be between 1 and 8 !");
    return std::nullopt;
  }
  return value;
}

std::optional<MatchingChoice> peak_matching_dialog(const MatchingChoice& current) {
  std::int32_t accuracy = current.accuracy;
  int kind = static_cast<int>(current.kind) + 1;  // radio groups count their members from 1
  ui::Dialog d(efficiency_help_topic, 160, 120, 160 + 300 - 1, 120 + 170 - 1, "PEAK MATCHING");
  const ui::FieldData data = ui::FieldData::int32(accuracy, 6);
  ui::EditField* field =
      d.add(ui::create_edit_field("Matching accuracy [SIGMA]:", 15, 30, 280, 45, accuracy_code, &data));
  d.insert(ui::create_button(ui::kind_group_frame, "Matching peaks:", 15, 55, 280, 125, 1000));
  auto full = ui::create_check_box(30, 70, "Full Energy", 2, &kind, kind, 3, kind_code);
  // The pointer is taken before the box is moved into the dialog, since the two link calls below
  // still need it and full no longer holds it by then.
  ui::CheckBox* first = full.get();
  d.insert(std::move(full));
  // All three boxes share kind, and their order gives its value: Full Energy 1, Single Escape 2,
  // Double Escape 3. A box added or moved here also changes the mapping after run().
  auto single = ui::create_check_box(30, 87, "Single Escape", 2, &kind, kind, 0, kind_code + 1);
  ui::link_radio_buttons(first, single.get());
  d.insert(std::move(single));
  auto twice = ui::create_check_box(30, 104, "Double Escape", 2, &kind, kind, 0, kind_code + 2);
  ui::link_radio_buttons(first, twice.get());
  d.insert(std::move(twice));
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 50, 135, 130, 152, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 160, 135, 240, 152, 1000));
  // The accuracy is checked while the dialog is still open, so a wrong entry can be corrected in
  // place: 12 closes the dialog, whereas 0 or text that is no number returns the focus to the
  // field with its content selected. Cancel skips the check. The lambda captures locals by
  // reference, which holds because run() finishes inside this function.
  d.set_close_query([&](ui::Dialog& dialog, int result) {
    if (result != ui::dialog_accepted) return true;
    std::int32_t v = 0;
    if (ui::parse_field_integer(field->content(), 32, v) && v >= 1) return true;
    platform::report_message(platform::message_error, "'MATCHING ACCURACY' must be a whole number of 1 or more !");
    dialog.set_focus(field);
    field->select_all();
    field->draw();
    return false;
  });
  d.set_focus(field);
  if (d.run() != ui::dialog_accepted) return std::nullopt;
  MatchingChoice out;
  out.accuracy = accuracy;
  // The values are mapped back by name, and anything but 2 or 3 counts as full energy. The
  // preselection above relies instead on the numeric order of MatchedPeak, so reordering that enum
  // would preselect the wrong box.
  out.kind = kind == 2 ? MatchedPeak::single_escape : kind == 3 ? MatchedPeak::double_escape : MatchedPeak::full_energy;
  return out;
}

// The message box result is passed on unchanged, so the caller must tell No from Cancel.
int unsaved_changes_question(const char* title) {
  return ui::message_box(title, "Fit has been changed.\nDo you want to save changes?",
                         ui::mb_style_yes_no_cancel);
}

}  // namespace qa
