// The program-wide list of peaks: fitted peaks entered from the log book, peaks
// added by hand and peaks loaded from peak-list files, kept sorted by position.
// Positions are channels (keV for the quality-assurance loads). Two entries are
// the same peak when their positions differ by at most
// t = min(4*sqrt(sigma_a^2 + sigma_b^2), 4.0).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace model {

constexpr std::int32_t preset_log_offset = 0x7FFFFFFF;  // entry not from the log book
constexpr double match_cap = 4.0;                        // channels: largest matching tolerance

struct PeakEntry {
  std::int32_t log_offset = preset_log_offset;  // offset of the FitRegion holding this peak
  float position = 0.0f;    // channel, or keV for module loads
  float sigma = 0.0f;       // uncertainty of position
  float area = 0.0f;        // counts, or FWHM (keV) for resolution loads; 0 when not carried
  float area_sigma = 0.0f;  // absolute uncertainty of area; 0 when not carried

  bool is_preset() const { return log_offset == preset_log_offset; }
};

// Matching tolerance of two entries: min(4*sqrt(sa^2 + sb^2), 4.0).
double match_tolerance(const PeakEntry& a, const PeakEntry& b);
// Same peak: positions within the matching tolerance.
bool same_peak(const PeakEntry& a, const PeakEntry& b);
// a comes before b: position a < position b - tolerance.
bool comes_before(const PeakEntry& a, const PeakEntry& b);

// What the last peak-list file loaded said about its measurement; cleared at the
// start of every load.
struct MeasurementData {
  std::time_t acquisition_time = 0;  // calendar time of the acquisition start; 0 none
  double live_time = 0.0;            // seconds
  double true_time = 0.0;            // seconds
  std::string nonlinearity_name;     // "Nonlinearity correction:" header, up to 80 characters
  std::string efficiency_name;       // "Efficiency correction:" header
  bool has_nonlinearity_name = false;
  bool has_efficiency_name = false;
  bool dual = false;                 // an "UNCORRECTED:" line ended the list
};

class PeakList {
 public:
  PeakList();

  // Enters `e` by the insert rule. Returns the index at which `e` now stands, or
  // -1 when it was rejected (negative area, or an area, position or sigma that is
  // not a finite number) or lost against the entry already in the list for that peak.
  int insert(const PeakEntry& e);
  // Removes the entry at `index` (no-op out of range).
  void remove(int index);
  // Removes every entry whose log offset is `offset`; returns how many went.
  int remove_log_offset(std::int32_t offset);
  // Removes every entry that came from the log book (keeps the preset ones).
  void remove_fitted();
  void clear();

  int count() const { return static_cast<int>(entries_.size()); }
  const PeakEntry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  const std::vector<PeakEntry>& entries() const { return entries_; }

  // Index of the entry whose position is closest to x, the earlier one on a tie;
  // 0 when the list holds one entry or none.
  int nearest(double x) const;

  MeasurementData measurement;

 private:
  std::vector<PeakEntry> entries_;
};

}  // namespace qa
