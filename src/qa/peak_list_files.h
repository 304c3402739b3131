// Reading peak-list files into the PeakList: the text kinds PKL and SHO (fixed
// columns, as the report writer produces them), PTF (binary peak table) and ASC
// (free-form value/uncertainty lines). A load never empties the list: entries
// join it under the insert rule. Line errors are counted and summed up in one
// warning at the end; the messages go through report_message.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/calibration.h"
#include "model/peak_list.h"

namespace qa {

enum class PeakFileKind : int { pkl = 0, sho = 1, ptf = 2, asc = 3 };
constexpr int peak_file_kind_count = 4;

// Type texts of the file dialog, 27 characters each; the first three characters
// are the default extension.
const std::array<const char*, peak_file_kind_count>& peak_file_type_texts();

// What the four values of each new entry mean.
enum class LoadMode {
  positions,     // channel and its uncertainty as written; area 0
  energies,      // channel computed from the file's energy by the current calibration; area 0
  efficiency,    // energy (keV) and its uncertainty; area and its absolute uncertainty
  nonlinearity,  // channel on the straight line through the list's first and last peak; area 0
  resolution,    // energy (keV) and its uncertainty; FWHM (keV) and its uncertainty as the area
};

// Every mode but positions reads energies from the file.
bool is_energy_reading(LoadMode mode);

struct LoadOptions {
  // Channels of one half with the dual option, 0 without. Positions and energies
  // loads then also enter each peak shifted by this into the second half.
  int dual_half_channels = 0;
};

struct LoadResult {
  bool opened = false;  // the file could be read at all
  int entries = 0;      // entries the file produced (before the insert rule)
  int errors = 0;       // line errors counted
};

// Loads the file at `path`. Nonlinearity-mode loads, and SHO loads in resolution
// mode, replace `energy` by the list's two-point line. Shows "No energy data!"
// when a list without energies is read for energies, and the error summary.
LoadResult load_peak_list(const std::string& path, PeakFileKind kind, LoadMode mode, model::PeakList& list,
                          model::EnergyCalibration& energy, const LoadOptions& options = {});

// The same over the bytes of a file.
LoadResult load_peak_list_bytes(const std::vector<std::uint8_t>& bytes, PeakFileKind kind, LoadMode mode,
                                model::PeakList& list, model::EnergyCalibration& energy, const LoadOptions& options = {});

// --- choosing the file -----------------------------------------------------

struct PeakFileRequest {
  std::string title;                    // dialog title
  std::string mask = "*";               // file mask
  std::vector<std::string> type_texts;  // kinds offered, in kind order
};
struct PeakFileChoice {
  std::string path;
  PeakFileKind kind = PeakFileKind::pkl;
};
// The file dialog: the chosen file and kind, or nothing when cancelled.
using PeakFileChooser = std::function<std::optional<PeakFileChoice>(const PeakFileRequest&)>;

// Who asks for an energy load; the tag selects the load mode.
enum class ModuleTag {
  none,          // peak manipulation in unit keV: energies mode
  efficiency,    // efficiency module and nuclide identification
  nonlinearity,
  resolution,
};

enum class SelectStatus {
  loaded,          // a file was chosen and loaded (the list may still be unchanged)
  cancelled,       // the dialog was cancelled (Esc); nothing loaded
  no_calibration,  // energies asked for without an energy calibration; nothing loaded
};

// "SELECT PEAK POSITION FILE", all four kinds, positions mode.
SelectStatus select_and_load_positions(const PeakFileChooser& choose, model::PeakList& list, model::EnergyCalibration& energy,
                                       const LoadOptions& options = {});

// An energy load: without a module tag it first needs an energy calibration
// ("No energy calibration!"); the dialog offers the first min(kinds, 4) kinds,
// min(kinds, 3) with a tag. An empty title is "SELECT PEAK ENERGY FILE".
SelectStatus select_and_load_energies(const PeakFileChooser& choose, const std::string& title, ModuleTag tag,
                                      int kinds, model::PeakList& list, model::EnergyCalibration& energy,
                                      const LoadOptions& options = {});

}  // namespace qa
