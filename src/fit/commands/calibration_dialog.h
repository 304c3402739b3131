// The Calibration dialog ("KORVALIN-PC CALIBRATION"): the two width points, the
// two energy points with their uncertainties, the energy option, a check box
// beside each point that fills it from the fitted peak nearest to the cursor
// (only while a fitted region is shown), and a "Tip" button beside each energy
// point that offers the gamma lines of the reference source database within
// +-50 keV ("SELECT GAMMA LINE"). Channels are shown counted from 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/calibration.h"

namespace fit {

struct CalibrationValues {
  double c1 = 0, w1 = 0, c2 = 0, w2 = 0;  // width points: channel (from 1), FWHM in channels
  double ec1 = 0, e1 = 0, sc1 = 0, se1 = 0;  // energy point 1: channel (from 1), keV, uncertainties
  double ec2 = 0, e2 = 0, sc2 = 0, se2 = 0;
  int mode = 0;  // 0 "No energy", 1 "Fixed  position", 2 "Fitted position"
};

CalibrationValues calibration_values(const model::WidthCalibration& w, const model::EnergyCalibration& e);

// Takes the values over: the width points (refused with "Wrong WIDTH parameters",
// a and b kept, when c1 = c2 or the FWHM does not grow with the channel), the
// energy points and mode; both source labels become "Manual".
void apply_calibration(const CalibrationValues& v, model::WidthCalibration& w, model::EnergyCalibration& e);

// Runs the dialog; true when accepted (then `v` holds the entries).
bool calibration_dialog(CalibrationValues& v);

// Where the "Tip" buttons find gamma lines: the reference source database once
// it is loaded. `lines_near` gives the list lines of the lines within `half`
// keV of `energy` ("<nuclide> <energy>-<uncertainty>"); `status` is what the
// dialog shows while no database is loaded.
struct GammaLineSource {
  bool loaded = false;
  std::string status = "Reference database not loaded";
  std::string directory;  // where the database was looked for
  std::function<std::vector<std::string>(double energy, double half)> lines_near;
};
void set_gamma_line_source(GammaLineSource source);
// The program's source is the database loaded at start-up: a provider made when
// the dialog opens, so that it shows the database as it is then. Set, it takes
// the place of the fixed source.
void set_gamma_line_provider(std::function<GammaLineSource()> provider);
GammaLineSource gamma_line_source();

// Energy and uncertainty of a "SELECT GAMMA LINE" line, "%7s %9.3lf +-%.3lf keV"
// as the database writes it: the number after the nuclide's name, and the one
// after "+-" (or after the "-" that follows the energy). False when it does not parse.
bool parse_gamma_line(const std::string& line, double& energy, double& sigma);

}  // namespace fit
