// "SELECT GAMMA LINE": the reference database's gamma lines within +-50 keV of
// an energy, for the energy points of the calibration dialog.
#pragma once

#include <optional>

#include "qa/reference_database.h"

namespace qa {

constexpr double gamma_line_window = 50.0;  // keV, half-width of the list

struct GammaLineChoice {
  double energy = 0.0;        // keV
  double energy_sigma = 0.0;  // keV
};

// The list of the lines near `energy`, nearest first; the chosen line's energy
// and uncertainty. With no line in the window the error box "Cannot find a
// gamma line within +-50 keV\n(Database: '<dir>/Nuclid.std')" and nothing.
std::optional<GammaLineChoice> select_gamma_line_dialog(const ReferenceDatabase& db, double energy, int help_topic);

// Energy and uncertainty from a line of that list: the number after the first
// blank that follows the name, and the number after "-".
bool parse_gamma_line_text(const std::string& text, GammaLineChoice& out);

}  // namespace qa
