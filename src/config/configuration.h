// Program-wide settings read once at start-up from qelt.ini. Every value has a
// built-in default; the file only overrides what parses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/calibration.h"
#include "fit/fit_state.h"
#include "fit/setting_file.h"

namespace config {

// One palette entry as a BMP colour table holds it.
struct PaletteEntry {
  std::uint8_t blue, green, red, reserved;
  bool operator==(const PaletteEntry&) const = default;
};

// The sixteen colour names of the [bmp colors] section, in palette order.
const std::array<const char*, 16>& colour_names();

// The standard 16-colour palette (BLACK .. WHITE).
std::array<PaletteEntry, 16> default_palette();

struct Configuration {
  // [qelt initial]
  std::string initial_path;      // last `initialpath` value given (the directory is entered)
  bool log_drawing = false;      // logarithmic vertical scale
  bool expand_drawing = false;   // expanded view switched on at the first event
  bool line_drawing = false;     // full view draws vertical lines instead of dots
  bool fit_residual = false;     // fit display adds the residual plot
  bool dual_option = false;      // two halves of 2048 channels
  double upper_log_adj = 5.0;    // upper-decade adjustment of the expanded log scale
  int spectrum_type = 0;         // default spectrum type (index)

  // [eval fit]
  int fit_try = 1;               // initial "Try:" of the region dialog
  bool fit_auto = false;
  bool fit_fix = false;
  bool fit_roi = false;
  float peak_add_error = 0.5f;   // threshold used when peaks are added
  bool weight_line = false;

  // [quality control]
  int degree_of_pol = 5;         // 3..8, else 5
  int qa_residual = 0;           // 0 none, 1 chi, 2 difference
  bool qa_grid = false;

  // [printing]
  int printer_port = 1;          // clamped to 1..4 after reading

  // [bmp colors]
  std::array<PaletteEntry, 16> palette = default_palette();

  // [technical]
  bool win3x = false;
};

// Result of reading the configuration file, beside the settings themselves.
struct ConfigurationRead {
  std::optional<std::string> config_path;   // the qelt.ini that was read, if any
  std::string setting_file_path;            // file named by `settingfile` that exists, or empty
  std::string setting_file_name = "qelt.ini";  // current setting-file name (no path)
  std::string deferred_message;             // the bad-initial-path text, shown after start-up
  fit::SettingFileRead settings;            // what the setting sections carried
};

constexpr const char* configuration_file_name = "qelt.ini";

// The configuration file to read: qelt.ini in the start-up directory, else in the
// program directory (then the installed data directory). Empty when there is none.
std::string find_configuration_file(const std::string& startup_dir, const std::string& program_dir);

// Reads the configuration file found as above, then the fit settings (from the
// file that `settingfile` names, else from the configuration file itself). A
// missing file changes nothing and reports nothing. The printer port is clamped
// to 1..4 in every case.
ConfigurationRead read_configuration(const std::string& startup_dir, const std::string& program_dir,
                                     Configuration& config, fit::FitState& fit);

// Reads `path` as the configuration file (as above, without the search).
ConfigurationRead read_configuration_file(const std::string& path, Configuration& config, fit::FitState& fit);

// On/off parse of a switch value: 1 on, 0 off, -1 leave unchanged.
int parse_switch(const std::string& value);

}  // namespace config
