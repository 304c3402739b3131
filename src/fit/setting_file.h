// Setting files (*.set): the calibration section (width and energy points) and
// the experts section (the six rows of the fit settings). Also read from the
// configuration file, which may carry the same sections.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "model/calibration.h"
#include "fit/fit_settings.h"

namespace fit {

// What a setting file carried beside the values it set.
struct SettingFileRead {
  bool width_set = false;       // a "fwhm" key was read
  bool energy_set = false;      // an "energy" key was read
  std::string nonlinearity_file;  // "nonlinfile", to be loaded by the nonlinearity module
  std::string efficiency_file;    // "efficiencyfile", to be loaded by the efficiency module
};

// Reads the setting sections of the open text file `f` from its beginning.
// Values that do not parse keep their old values; the invariants are applied
// after every experts key. A "fwhm" key makes `label` the width calibration's
// source label, an "energy" key the energy calibration's.
// The curve files a setting file names ("nonlinfile", "efficiencyfile") are
// loaded at once by their modules: the interactive program installs this hook,
// which every setting-file read calls when it names one (the batch tool loads
// curves from its own options and installs none).
using CurveFilesHook = std::function<void(const SettingFileRead& read)>;
void set_curve_files_hook(CurveFilesHook hook);

SettingFileRead read_fit_settings(std::FILE* f, const std::string& label, FitSettings& settings,
                                  model::WidthCalibration& width, model::EnergyCalibration& energy);

// Opens `path` and reads it as above, labelled with its file name. Returns false,
// changing nothing, when the file cannot be opened.
bool load_setting_file(const std::string& path, FitSettings& settings, model::WidthCalibration& width,
                       model::EnergyCalibration& energy, SettingFileRead* read = nullptr);

// The text that "Save *.set" writes (LF line ends; the file gets CR LF).
std::string setting_file_text(const FitSettings& settings, const model::WidthCalibration& width,
                              const model::EnergyCalibration& energy);

// Writes the setting file through a temporary file renamed into place, so a
// failed write never leaves half a file. Returns false on any I/O error.
bool save_setting_file(const std::string& path, const FitSettings& settings, const model::WidthCalibration& width,
                       const model::EnergyCalibration& energy);

}  // namespace fit
