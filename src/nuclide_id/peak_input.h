// The peaks of a peak-list file as the identification reads them: energy and
// its uncertainty (keV), area and its absolute uncertainty (counts), with the
// live and true time the list states.
#pragma once

#include <string>
#include <vector>

#include "nuclide_id/identification.h"
#include "model/peak_list.h"
#include "qa/peak_list_files.h"

namespace nuclide_id {

struct PeakListInput {
  std::vector<InputPeak> peaks;   // in the order of the loaded list
  model::MeasurementData measurement;
};

enum class PeakInputStatus {
  loaded,
  unreadable,  // the file could not be read (the loader said why)
  empty,       // "No peaks found in peak position file!" was shown
};

// Reads `path` of `kind` (PKL or SHO, also PTF and ASC) for use as efficiency
// data; `out` is left as it was unless peaks were read.
PeakInputStatus read_identification_peaks(const std::string& path, qa::PeakFileKind kind, PeakListInput& out);

// The peak-list kind of a file name by its extension (.pkl, .sho, .ptf, .asc);
// false for any other.
bool peak_kind_of(const std::string& path, qa::PeakFileKind& kind);

}  // namespace nuclide_id
