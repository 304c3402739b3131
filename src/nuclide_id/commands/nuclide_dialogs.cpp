/*
 * Runs the dialogs that edit the module's settings and its choice of nuclides, and the one that
 * shows the library's data. The editing dialogs bind their controls to local copies or lists and
 * write to the shared state only after they are accepted, so Cancel changes nothing. Settings
 * commands first check the method, and those that work on nuclides also need a loaded library.
 * Where the choice of nuclides may have changed, the library's count of selected ones is renewed
 * at the end.
 */
#include "nuclide_id/commands/nuclide_dialogs.h"

#include <array>
#include <cctype>

#include "nuclide_id/commands/nuclide_commands.h"
#include "platform/report_message.h"
#include "ui/builders.h"
#include "ui/file_dialog.h"
#include "ui/status_line.h"
#include "ui/two_list_dialog.h"

namespace nuclide_id {

namespace {

void error(const char* text) { platform::report_message(platform::message_error, text); }

// One code serves for each control made here. The commands do not tell controls apart by it: they
// read the bound variables and take OK or Cancel from run().
constexpr int text_code = 1000;

void add_text(ui::Dialog& d, const std::string& text, int x, int y) {
  // The width allows 8 pixels per character plus one. "keV to" at x 96 thus ends at 145, just
  // before the edit field at 152; a longer text there would run into the field.
  d.insert(ui::create_button(ui::kind_static_text, text, x, y, x + 8 * static_cast<int>(text.size()) + 1, y + 10,
                             text_code));
}

void add_ok_cancel(ui::Dialog& d, int x, int y) {
  d.insert(ui::create_button(ui::kind_ok_button, "OK", x, y, x + 80, y + 17, text_code));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", x + 100, y, x + 180, y + 17, text_code));
}

// The six settings entries work for the NAA methods and for PGAA.
bool settings_method_ok() {
  // Codes up to and including method_pgaa pass, so 11 (NAA) and 20 (PGAA) do; only a higher code
  // brings the message.
  const int m = nuclide_state().method;
  if (m < method_pgaa || m == method_pgaa) return true;
  error("Bad selection in NuclidID_Settings!");
  return false;
}

}  // namespace

// Pads the leading mass digits to three places so that names line up in the lists: "60Co" gets one
// blank, "137Cs" none, and a name without leading digits three. nuclide_range_command later gives
// the padded text to parse_nuclide, so the padding must stay something that function accepts.
std::string aligned_nuclide_name(const std::string& name) {
  int digits = 0;
  while (digits < static_cast<int>(name.size()) && std::isdigit(static_cast<unsigned char>(name[static_cast<std::size_t>(digits)])))
    ++digits;
  return std::string(static_cast<std::size_t>(std::max(0, 3 - digits)), ' ') + name;
}

void measurement_command(int) {
  if (!settings_method_ok()) return;
  NuclideState& g = nuclide_state();
  // The fields edit this copy, and the shared settings are replaced as a whole only after OK.
  IdentificationSettings copy = g.settings;
  const bool pgaa = g.method == method_pgaa;
  ui::Dialog d(measurement_help_topic, 50, 15, 540, 245, "MEASUREMENT PARAMETERS");
  const ui::FieldData code = ui::FieldData::text(copy.sample_code, 100);
  const ui::FieldData flux = ui::FieldData::real(copy.flux), ratio = ui::FieldData::real(copy.flux_ratio_f),
                      form = ui::FieldData::real(copy.epithermal_form_factor),
                      cooling = ui::FieldData::real(copy.cooling_time), weight = ui::FieldData::real(copy.sample_weight),
                      thermal = ui::FieldData::real(copy.thermal_flux),
                      th_epi = ui::FieldData::real(copy.thermal_epithermal_ratio),
                      irradiation = ui::FieldData::real(copy.irradiation_time),
                      measurement = ui::FieldData::real(copy.measurement_time);
  // Both methods show the same ten fields, and the last member decides which can be edited: the
  // sample code for both, the cooling time for NAA, the thermal flux and live time for PGAA. The
  // other five are greyed in either case.
  struct Field {
    const char* label;
    int x, y, right, bottom;
    const ui::FieldData* data;
    bool enabled;
  } fields[] = {
      {"Sample code:", 10, 25, 220, 40, &code, true},
      {"Flux  [1/cm2s]:", 10, 45, 220, 60, &flux, false},
      {"Flux ratio (f):", 10, 65, 220, 80, &ratio, false},
      {"Epit.form fact:", 10, 85, 220, 100, &form, false},
      {"Cooling time  :", 10, 105, 220, 120, &cooling, !pgaa},
      {"Sample weight    [g]:", 245, 25, 480, 40, &weight, false},
      {"Therm. Flux [1/cm2s]:", 245, 45, 480, 60, &thermal, pgaa},
      {"Th/Epi Flux ratio   :", 245, 65, 480, 80, &th_epi, false},
      {"Irradiation time    :", 245, 85, 480, 100, &irradiation, false},
      {pgaa ? "Live Time           :" : "Measurement time    :", 245, 105, 480, 120, &measurement, pgaa},
  };
  for (const Field& f : fields)
    d.insert(ui::create_edit_field(f.label, f.x, f.y, f.right, f.bottom, text_code, f.data, f.enabled ? 0 : 1));
  d.insert(ui::create_button(ui::kind_group_frame, "Time unit", 10, 130, 330, 165, text_code));
  // The settings count time units from 0, the radio group from 1: a stored 2 (hour) becomes 3 here
  // and goes back to 2 on OK.
  int unit = static_cast<int>(copy.time_unit) + 1;
  const char* units[] = {"sec", "min", "hour", "day"};
  // The first button carries the group's start value, held within 1 to 4, and its size of 4; the
  // other three pass zeros and are linked to it.
  ui::CheckBox* first = d.add(ui::create_check_box(20, 145, units[0], ui::CheckBox::style_radio, &unit,
                                                   std::min(std::max(unit, 1), 4), 4, text_code));
  for (int i = 1; i < 4; ++i) {
    ui::CheckBox* r = d.add(ui::create_check_box(20 + 75 * i, 145, units[i], ui::CheckBox::style_radio, &unit, 0, 0,
                                                 text_code));
    ui::link_radio_buttons(first, r);
  }
  add_ok_cancel(d, 150, 185);
  if (d.run() != ui::dialog_accepted) return;
  // Limited again before the 1 is taken off, so the unsigned unit stays within 0 to 3 and cannot
  // wrap around.
  copy.time_unit = static_cast<unsigned>(std::min(std::max(unit, 1), 4) - 1);
  // Run on the copy before it is stored, so the shared settings never hold new inputs beside old
  // derived values.
  copy.recompute();
  g.settings = copy;
}

void nuclide_range_command(int) {
  if (!settings_method_ok() || !ensure_library()) return;
  GammaLibrary& lib = nuclide_state().library;
  ui::GSheet left, right;
  // The left list starts with the nuclides selected now, the right one with the rest; together
  // they hold the whole library.
  for (const LibraryNuclide& n : lib.nuclides)
    (n.selected() ? left : right).append(aligned_nuclide_name(n.record.display_name()));
  ui::TwoListLayout layout;
  layout.title = "Select nuclide range to analize";
  layout.help_topic = nuclide_range_help_topic;
  layout.left_caption = "To analyze:";
  layout.right_caption = "To skip:";
  if (ui::two_list_dialog(layout, left, right) != 0) return;
  // All selections are dropped first and then set again from the left list, so a nuclide moved to
  // the right ends up unselected. Only the selection bit changes; other flags stay.
  for (LibraryNuclide& n : lib.nuclides) n.flags = static_cast<std::uint8_t>(n.flags & ~nuclide_selected);
  for (int i = 0; i < left.count(); ++i) {
    // The list holds only texts, so each one is turned back into a code to find its nuclide. A
    // text that does not parse, or has no match in the library, is passed over.
    const std::optional<NuclideCode> code = parse_nuclide(left.get(i));
    if (!code) continue;
    if (LibraryNuclide* n = find_nuclide(lib, *code)) n->flags |= nuclide_selected;
  }
  lib.selected_at_load = count_selected(lib);
}

void parameters_command(int) {
  if (!settings_method_ok()) return;
  NuclideState& g = nuclide_state();
  IdentificationSettings& s = g.settings;
  // Since s refers to the live settings, the fields work on these separate variables, and each
  // value is checked before it is copied back.
  double lower = s.lower, upper = s.upper, e1 = s.e1, u1 = s.u1, e2 = s.e2, u2 = s.u2, rate = s.min_parent_rate,
         area = s.min_parent_area, factor = s.half_life_factor, limit = s.match_limit;
  ui::Dialog d(parameters_help_topic, 50, 15, 350, 325, "ANALYSIS PARAMETERS");
  const ui::FieldData f_lower = ui::FieldData::real(lower), f_upper = ui::FieldData::real(upper),
                      f_e1 = ui::FieldData::real(e1), f_u1 = ui::FieldData::real(u1), f_e2 = ui::FieldData::real(e2),
                      f_u2 = ui::FieldData::real(u2), f_rate = ui::FieldData::real(rate),
                      f_area = ui::FieldData::real(area), f_factor = ui::FieldData::real(factor),
                      f_limit = ui::FieldData::real(limit);
  add_text(d, "Energy range to analyze:", 10, 25);
  d.insert(ui::create_edit_field("", 10, 40, 90, 55, text_code, &f_lower));
  add_text(d, "keV to", 96, 43);
  d.insert(ui::create_edit_field("", 152, 40, 232, 55, text_code, &f_upper));
  add_text(d, "keV", 238, 43);
  add_text(d, "Additive peak position unc.:", 10, 68);
  // Each row is one point, an energy and the uncertainty at that energy; the loop places the rows
  // at y 83 and 103.
  const ui::FieldData* points[2][2] = {{&f_e1, &f_u1}, {&f_e2, &f_u2}};
  for (int i = 0; i < 2; ++i) {
    const int y = 83 + 20 * i;
    add_text(d, "at", 10, y + 3);
    d.insert(ui::create_edit_field("", 30, y, 110, y + 15, text_code, points[i][0]));
    add_text(d, "keV is", 116, y + 3);
    d.insert(ui::create_edit_field("", 172, y, 232, y + 15, text_code, points[i][1]));
    add_text(d, "keV", 238, y + 3);
  }
  add_text(d, "Random sum peak test:", 10, 132);
  d.insert(ui::create_edit_field("Minimal parent rate:", 10, 147, 240, 162, text_code, &f_rate));
  add_text(d, "cps", 246, 150);
  d.insert(ui::create_edit_field("Minimal parent area:", 10, 167, 240, 182, text_code, &f_area));
  add_text(d, "cnt", 246, 170);
  d.insert(ui::create_edit_field("HalfLife exclusion:", 10, 195, 240, 210, text_code, &f_factor));
  add_text(d, "*HL", 246, 198);
  d.insert(ui::create_edit_field("Peak matching limit:", 10, 220, 240, 235, text_code, &f_limit));
  add_ok_cancel(d, 55, 265);
  if (d.run() != ui::dialog_accepted) return;

  // Each value on its own: a bad one keeps the old value and is reported.
  if (const char* m = check_match_limit(limit); *m) error(m); else s.match_limit = limit;
  // The check returns its message, and an empty one means the value is accepted, which is why the
  // first character is tested. The other checks here work the same way.
  if (const char* m = check_half_life_factor(factor); *m) error(m); else s.half_life_factor = factor;
  // The two points are accepted or refused together: one bad number keeps all four old values, so
  // old and new points are not mixed.
  if (const char* m = check_additive(e1, e2, u1, u2); *m) {
    error(m);
  } else {
    s.e1 = e1, s.e2 = e2, s.u1 = u1, s.u2 = u2;
  }
  if (const char* m = check_sum_rate(rate); *m) error(m); else s.min_parent_rate = rate;
  if (const char* m = check_sum_area(area); *m) error(m); else s.min_parent_area = area;
  // Follows the assignments above so that derived values are computed from the accepted numbers.
  s.recompute();
  if (const char* m = check_energy_range(lower, upper); *m) {
    error(m);
  } else {
    s.lower = lower;
    s.upper = upper;
    // A loaded library is narrowed to the new range at once. Without one, the stored limits are
    // passed along when ensure_library next loads it.
    if (g.library.loaded()) restrict_library(g.library, lower, upper);
  }
}

void report_settings_command(int) {
  if (!settings_method_ok()) return;
  NuclideState& g = nuclide_state();
  IdentificationSettings& s = g.settings;
  const bool pgaa = g.method == method_pgaa;
  ui::Dialog d(report_settings_help_topic, 50, 15, 300, 280, "NUCLID ID REPORT SETTINGS");
  d.insert(ui::create_button(ui::kind_group_frame, "Make report of", 10, 25, 240, 140, text_code));
  const char* names[section_count] = {"Q list of nuclides", "HalfLife filtering", "Nuclides found",
                                      "Unidentified peaks", "Escape peaks",       "Nuclides by peaks"};
  // The check boxes write to int variables, while the settings keep flags, so the sections are
  // copied into this array and back after OK.
  std::array<int, section_count> on{};
  for (int i = 0; i < section_count; ++i) {
    // With PGAA the half-life section is greyed and drawn as off, whatever its stored value.
    const bool greyed = pgaa && i == section_half_life;
    on[static_cast<std::size_t>(i)] = s.sections[static_cast<std::size_t>(i)] ? 1 : 0;
    d.insert(ui::create_check_box(20, 38 + 16 * i, names[i], ui::CheckBox::style_check, &on[static_cast<std::size_t>(i)],
                                  greyed ? 0 : on[static_cast<std::size_t>(i)], 0, text_code, greyed ? 1 : 0));
  }
  d.insert(ui::create_button(ui::kind_group_frame, "Area unit", 10, 145, 240, 175, text_code));
  // The stored unit is 0 for count and 1 for cps; the radio group uses 1 and 2.
  int unit = s.area_unit + 1;
  ui::CheckBox* count = d.add(ui::create_check_box(20, 157, "count", ui::CheckBox::style_radio, &unit, unit, 2, text_code));
  ui::link_radio_buttons(count, d.add(ui::create_check_box(120, 157, "cps", ui::CheckBox::style_radio, &unit, 0, 0, text_code)));
  double cut_off = s.q_cut_off;
  const ui::FieldData f_cut = ui::FieldData::real(cut_off);
  d.insert(ui::create_edit_field("Q list cut-off:", 10, 185, 200, 200, text_code, &f_cut));
  add_ok_cancel(d, 25, 225);
  if (d.run() != ui::dialog_accepted) return;
  for (int i = 0; i < section_count; ++i) {
    if (pgaa && i == section_half_life) continue;  // shown off, its stored value kept
    s.sections[static_cast<std::size_t>(i)] = on[static_cast<std::size_t>(i)] != 0;
  }
  s.area_unit = unit == 2 ? 1 : 0;
  // A refused cut-off keeps its old value, but the sections and the area unit chosen in the same
  // dialog are already stored by now.
  if (const char* m = check_q_cut_off(cut_off); *m)
    error(m);
  else
    s.q_cut_off = cut_off;
}

void load_settings_command(int) {
  // The library has to be loaded first because the settings file is read into both the settings
  // and the library.
  if (!settings_method_ok() || !ensure_library()) return;
  std::string path = "nucset01.nus";
  if (ui::open_file_dialog("SELECT NUCLIDE ID SETTING FILE", path, "*.nus", nuclide_help_topic) != 0) return;
  ui::show_status("Loading Nuclide ID settings...");
  NuclideState& g = nuclide_state();
  (void)load_settings_file(path, g.settings, g.library);
  // The file may have changed which nuclides are selected, so the count is taken again.
  g.library.selected_at_load = count_selected(g.library);
  ui::clear_status();
}

void save_settings_command(int) {
  if (!settings_method_ok()) return;
  NuclideState& g = nuclide_state();
  // Unlike loading, saving does not fetch a library: without one it ends quietly before the file
  // dialog.
  if (!g.library.loaded()) return;
  std::string path = "nucset01.nus";
  if (ui::save_file_dialog("SPECIFY NUCLIDE ID SETTING FILE", path, "*.nus", nuclide_help_topic) != 0) return;
  ui::show_status("Saving Nuclide ID settings...");
  (void)save_settings_file(path, g.settings, g.library);
  ui::clear_status();
}

void library_info_dialog(const GammaLibrary& lib, const std::string& base_name) {
  ui::Dialog d(library_info_help_topic, 100, 15, 500, 335, "LIBRARY INFO");
  const std::vector<std::string> lines = library_info_lines(lib, base_name);
  // Lines are 14 pixels apart from y 28, so the third ends at 66. A fourth would reach from 70 to
  // 80 and overlap the caption at 78.
  for (std::size_t i = 0; i < lines.size(); ++i) add_text(d, lines[i], 15, 28 + 14 * static_cast<int>(i));
  add_text(d, "Library comments:", 15, 78);
  ui::ListBox* list = d.add(ui::create_list_box(15, 92, 385, 275, 0, text_code));
  for (const std::string& c : library_comment_pieces(lib)) list->add_line(c);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 160, 288, 240, 305, text_code));
  (void)d.run();
}

}  // namespace nuclide_id
