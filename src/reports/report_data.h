// What the result reports read: the fitted peaks of the open log book in
// PeakList order (ascending position), each with its region block, and the
// figures every layout derives the same way (energy after the dual-half
// reduction, relative area uncertainty, intensity). Positions are channels,
// energies keV.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "model/calibration.h"
#include "fit/log_records.h"
#include "fit/fit_settings.h"
#include "fit/log_book.h"
#include "qa/efficiency_correction.h"
#include "model/peak_list.h"
#include "model/spectrum.h"

namespace reports {

struct ReportInputs {
  const model::Spectrum& spectrum;
  fit::LogBook& log;
  const model::PeakList& peaks;
  const model::EnergyCalibration& energy;
  const fit::FitSettings& settings;
  const qa::EfficiencyCorrection& efficiency;
  std::string nonlinearity_name;  // bare name of the *.lin file while that correction is on
  std::string log_name;           // bare name of the log file
  bool weight_line = false;       // positions are centroids of the skewed shape
  std::time_t written_at = 0;     // date and time of writing
};

enum class [[nodiscard]] ReportStatus {
  written,            // the report went to its destination
  nothing_to_report,  // the log holds no region or no peak; nothing written
  io_error,           // a destination or the log could not be read or written; any old file kept
};

// One reported peak: its PeakList entry, its region and its own record.
struct ReportedPeak {
  model::PeakEntry entry;
  const fit::RegionBlock* block = nullptr;
  const fit::PeakResult* peak = nullptr;
};

// The fitted peaks of the PeakList whose region records are active, with their
// blocks read from the log (each block read once).
class ReportPeaks {
 public:
  ReportStatus collect(ReportInputs& in);
  const std::vector<ReportedPeak>& peaks() const { return peaks_; }

 private:
  std::map<std::int32_t, fit::RegionBlock> blocks_;
  std::vector<ReportedPeak> peaks_;
};

// Energies exist (calibration with a slope neither 0 nor 1, switched on).
bool has_calibration(const ReportInputs& in);
// Areas become intensities: calibrated and the efficiency correction on.
bool intensities_on(const ReportInputs& in);
// With the dual option, the position inside its half (a second-half position
// reduced by the half length).
double position_in_half(const ReportInputs& in, double position);
// Energy of a stored position, after the dual-half reduction.
model::EnergyValue energy_at(const ReportInputs& in, double position, double sigma);
// Fit quality of a region: chi2r over its chi-square limit (0 without a limit).
double fit_quality(const fit::FitRegion& r);

// Area in counts, or intensity (area / efficiency at the energy), with its
// relative uncertainty: sigma/area, combined with the efficiency's relative
// variance for intensities; 999.999 when the area is 0 as an integer.
struct ReportedArea {
  double value = 0.0;
  double relative = 0.0;
};
ReportedArea reported_area(const ReportInputs& in, const fit::PeakResult& p, double energy);

// The 24-character date of the C library's ctime(): "Wed Jun 30 21:49:08 1993".
std::string ctime_text(std::time_t t);

// Acquisition start of the spectrum header broken down in local time; false when
// the header records none.
bool acquisition_start(const model::Spectrum& s, std::tm& out);

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace reports
