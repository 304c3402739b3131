/*
 * Reads a nonlinearity curve from a file, switches it on or off, and hands it to an energy
 * calibration owned elsewhere. The calibration holds only a pointer to the shared
 * nonlinearity_correction() object, so after a load or a switch apply_to_calibration() must run to
 * recompute the calibration, and update_entries() then refreshes the menu.
 */
#include "qa/commands/nonlinearity_correction_commands.h"

#include "platform/paths.h"
#include "platform/report_message.h"
#include "qa/commands/correction_entries.h"
#include "qa/commands/curve_module_commands.h"
#include "qa/nonlinearity.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"

namespace qa {

namespace {

struct CorrectionMenu {
  CorrectionEntries entries;
  model::EnergyCalibration* calibration = nullptr;
};

CorrectionMenu& menu() {
  static CorrectionMenu m;
  return m;
}

// The calibration takes the correction (or leaves it) and recomputes g and h.
void apply_to_calibration() {
  model::EnergyCalibration* e = menu().calibration;
  if (!e) return;
  // The test is loaded(), not is_on(), so a curve that is switched off stays attached;
  // set_energy_points() has to run after each switch as well as after a load.
  e->nonlinearity = nonlinearity_correction().loaded() ? &nonlinearity_correction() : nullptr;
  model::set_energy_points(*e);
}

void update_entries() {
  const LoadedNonlinearity& n = nonlinearity_correction();
  menu().entries.update(n.loaded(), n.is_on(), nonlinearity_correction_load_command,
                        nonlinearity_correction_on_command, nonlinearity_correction_off_command);
}

bool load_from(const std::string& path) {
  NonlinearityCurve curve;
  // An illegal file returns before the shared curve or the calibration is changed.
  if (!read_nonlinearity_curve(path, curve)) {
    platform::report_message(platform::message_error, "Illegal nonlinearity file!");
    return false;
  }
  nonlinearity_correction().load(curve, platform::file_name_of(path));
  apply_to_calibration();
  update_entries();
  return true;
}

}  // namespace

void attach_nonlinearity_correction_menu(ui::MenuItem* load, ui::MenuItem* on, ui::MenuItem* off) {
  menu().entries = {load, on, off};
  update_entries();
}

void set_nonlinearity_calibration(model::EnergyCalibration* calibration) {
  // Only the pointer is kept, so the calibration must outlive its use here or be replaced by null.
  // A curve loaded earlier is applied to the new calibration at once.
  menu().calibration = calibration;
  apply_to_calibration();
}

void nonlinearity_correction_load_command(int) {
  std::string path = "*.lin";
  if (ui::open_file_dialog("SELECT NONLINEARITY FILE", path, "*.lin", nonlinearity_help_topic) != 0) return;
  load_from(path);
}

void nonlinearity_correction_on_command(int) {
  if (!nonlinearity_correction().loaded()) return;
  nonlinearity_correction().set_on(true);
  apply_to_calibration();
  update_entries();
}

void nonlinearity_correction_off_command(int) {
  nonlinearity_correction().set_on(false);
  apply_to_calibration();
  update_entries();
}

bool reload_nonlinearity_correction(const std::string& path) { return load_from(path); }

void reset_nonlinearity_correction_commands() {
  // The calibration is detached before the curve is released, so it is not left pointing at a
  // released one; a calibration that uses some other correction is left alone. The menu state is
  // cleared last because it holds the calibration pointer needed here.
  if (menu().calibration && menu().calibration->nonlinearity == &nonlinearity_correction()) {
    menu().calibration->nonlinearity = nullptr;
    model::set_energy_points(*menu().calibration);
  }
  nonlinearity_correction().release();
  menu() = CorrectionMenu{};
}

}  // namespace qa
