/*
 * Loads a peak list through the qa loader and reduces each entry to the four numbers
 * identification uses; peak_kind_of derives from a file name the kind that the loader takes.
 */
#include "nuclide_id/peak_input.h"

#include <cctype>

#include "model/calibration.h"
#include "platform/paths.h"
#include "platform/report_message.h"

namespace nuclide_id {

PeakInputStatus read_identification_peaks(const std::string& path, qa::PeakFileKind kind, PeakListInput& out) {
  model::PeakList list;
  model::EnergyCalibration energy;  // energies are read from the file; the calibration is not used
  const qa::LoadResult r = qa::load_peak_list(path, kind, qa::LoadMode::efficiency, list, energy);
  if (!r.opened) return PeakInputStatus::unreadable;
  if (list.count() == 0) {
    platform::report_message(platform::message_error, "No peaks found in peak position file!");
    return PeakInputStatus::empty;
  }
  // Built aside and moved at the end, after both failure returns, so the caller's data keeps its
  // former content on failure.
  PeakListInput in;
  in.measurement = list.measurement;
  for (const model::PeakEntry& e : list.entries()) in.peaks.push_back({e.position, e.sigma, e.area, e.area_sigma});
  out = std::move(in);
  return PeakInputStatus::loaded;
}

bool peak_kind_of(const std::string& path, qa::PeakFileKind& kind) {
  std::string ext = platform::extension_of(path);
  // tolower needs a value in the unsigned char range; a plain char may be negative for a non-ASCII
  // letter.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext == "pkl") kind = qa::PeakFileKind::pkl;
  else if (ext == "sho") kind = qa::PeakFileKind::sho;
  else if (ext == "ptf") kind = qa::PeakFileKind::ptf;
  else if (ext == "asc") kind = qa::PeakFileKind::asc;
  else return false;
  return true;
}

}  // namespace nuclide_id
