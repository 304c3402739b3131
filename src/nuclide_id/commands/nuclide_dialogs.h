// The dialogs of the Nuclide ID module: measurement parameters, the nuclide
// range, the analysis parameters, the report settings, the settings files and
// the library information. Each edits the module's settings only when accepted.
#pragma once

#include <string>

#include "nuclide_id/gamma_library.h"

namespace nuclide_id {

constexpr int measurement_help_topic = 253;
constexpr int nuclide_range_help_topic = 252;
constexpr int parameters_help_topic = 254;
constexpr int report_settings_help_topic = 255;
constexpr int library_info_help_topic = 227;

void measurement_command(int);
void nuclide_range_command(int);
void parameters_command(int);
void report_settings_command(int);
void load_settings_command(int);
void save_settings_command(int);

// "LIBRARY INFO": the three summary lines and the comment lines.
void library_info_dialog(const GammaLibrary& lib, const std::string& base_name);

// A nuclide name as the nuclide range lists show it: 3 - d leading blanks, d
// the number of its leading digits, so that the mass numbers line up.
std::string aligned_nuclide_name(const std::string& name);

}  // namespace nuclide_id
