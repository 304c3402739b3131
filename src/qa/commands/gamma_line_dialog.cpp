/*
 * Lists the gamma lines around an energy and turns the chosen line of text back into numbers.
 * lines_near_energy() delivers finished strings, the list box shows them, and
 * parse_gamma_line_text() reads the selected one, so the parser depends on the layout of those
 * strings.
 */
#include "qa/commands/gamma_line_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/report_message.h"
#include "ui/builders.h"

namespace qa {

namespace {
constexpr int list_code = 310;
}  // namespace

// The energy is read from the first blank after the name, and the uncertainty after the first "-"
// at or behind "+-", so a hyphen in the name does no harm: "  Co-60  1332.492 +-0.004 keV" gives
// 1332.492 and 0.004. The energy may already be written when the uncertainty fails to parse, so
// out counts only when the result is true.
bool parse_gamma_line_text(const std::string& text, GammaLineChoice& out) {
  // "%7s %9.3lf +-%.3lf keV": the name is right-aligned in 7 characters.
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  at = text.find(' ', at);
  const std::size_t dash = text.find('-', text.find("+-") == std::string::npos ? at : text.find("+-"));
  if (at == std::string::npos || dash == std::string::npos) return false;
  char* end = nullptr;
  out.energy = std::strtod(text.c_str() + at, &end);
  if (end == text.c_str() + at) return false;
  const char* s = text.c_str() + dash + 1;
  out.energy_sigma = std::strtod(s, &end);
  return end != s;
}

std::optional<GammaLineChoice> select_gamma_line_dialog(const ReferenceDatabase& db, double energy, int help_topic) {
  std::vector<std::string> lines;
  if (!lines_near_energy(db, energy, gamma_line_window, lines)) {
    char text[64];
    std::snprintf(text, sizeof text, "Cannot find a gamma line within +-%g keV", gamma_line_window);
    platform::report_message(platform::message_error,
                          std::string(text) + "\n(Database: '" + platform::append_slash(db.location) + "Nuclid.std')");
    return std::nullopt;
  }
  ui::Dialog d(help_topic, 160, 80, 160 + 300 - 1, 80 + 260 - 1, "SELECT GAMMA LINE");
  ui::ListBox* list = d.add(ui::create_list_box(15, 28, 284, 210, 0, list_code));
  for (const std::string& l : lines) list->add_line(l);
  list->select(0);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 60, 225, 140, 242, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 160, 225, 240, 242, 1000));
  d.set_command_handler([](ui::Dialog& dialog, ui::Control& c, ui::Notice what) {
    if (c.code() != list_code || what != ui::Notice::double_clicked) return false;
    dialog.end(ui::dialog_accepted, 1000);
    return true;
  });
  d.set_focus(list);
  // A negative selection ends here, before the selected text is asked for.
  if (d.run() != ui::dialog_accepted || list->selected() < 0) return std::nullopt;
  GammaLineChoice choice;
  if (!parse_gamma_line_text(list->selected_text(), choice)) return std::nullopt;
  return choice;
}

}  // namespace qa
