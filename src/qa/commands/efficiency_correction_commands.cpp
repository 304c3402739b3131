/*
 * Reads an efficiency curve from a file, switches it on or off, and keeps three menu entries in
 * step with it. The curve and its on/off state live in the shared efficiency_correction() object,
 * while the entries and the calibration check live in the static behind menu(). A load, from the
 * dialog or by path, goes through load_from() and then switch_on(), so it meets the same
 * calibration check as the On command.
 */
#include "qa/commands/efficiency_correction_commands.h"

#include "platform/paths.h"
#include "qa/commands/correction_entries.h"
#include "qa/commands/efficiency_dialogs.h"
#include "qa/efficiency.h"
#include "qa/efficiency_file.h"
#include "platform/report_message.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"

namespace qa {

namespace {

struct CorrectionMenu {
  CorrectionEntries entries;
  std::function<bool()> has_energy_calibration;
};

CorrectionMenu& menu() {
  static CorrectionMenu m;
  return m;
}

void update_entries() {
  const LoadedEfficiency& e = efficiency_correction();
  menu().entries.update(e.loaded(), e.is_on(), efficiency_correction_load_command, efficiency_correction_on_command,
                        efficiency_correction_off_command);
}

// Switches a loaded curve on when the calibration allows it.
void switch_on() {
  LoadedEfficiency& e = efficiency_correction();
  // With no check installed the curve goes on unconditionally. A refused curve is switched off but
  // not released, so On can be tried again once a calibration exists.
  if (menu().has_energy_calibration && !menu().has_energy_calibration()) {
    platform::report_message(platform::message_error, "Efficiency: No energy calibration");
    e.set_on(false);
  } else {
    e.set_on(true);
  }
  update_entries();
}

bool load_from(const std::string& path) {
  EfficiencyCurve curve;
  // The file is read into a local curve, so an illegal file returns before the shared correction
  // is touched and an earlier curve stays in use.
  if (!read_efficiency_curve(path, curve)) {
    platform::report_message(platform::message_error, "Illegal efficiency file!");
    return false;
  }
  efficiency_correction().load(curve, platform::file_name_of(path));
  switch_on();
  return true;
}

}  // namespace

void attach_efficiency_correction_menu(ui::MenuItem* load, ui::MenuItem* on, ui::MenuItem* off) {
  menu().entries = {load, on, off};
  // The entries are refreshed at once because a curve may have been loaded before the menu was
  // attached.
  update_entries();
}

void set_efficiency_calibration_check(std::function<bool()> has_energy_calibration) {
  menu().has_energy_calibration = std::move(has_energy_calibration);
}

void efficiency_correction_load_command(int) {
  std::string path = "*.eff";
  if (ui::open_file_dialog("SELECT EFFICIENCY FILE", path, "*.eff", efficiency_help_topic) != 0) return;
  load_from(path);
}

void efficiency_correction_on_command(int) {
  if (efficiency_correction().loaded()) switch_on();
}

void efficiency_correction_off_command(int) {
  efficiency_correction().set_on(false);
  update_entries();
}

bool reload_efficiency_correction(const std::string& path) { return load_from(path); }

void reset_efficiency_correction_commands() {
  efficiency_correction().release();
  // This drops the calibration check along with the entries; until a new one is set, switching on
  // is unconditional.
  menu() = CorrectionMenu{};
}

}  // namespace qa
