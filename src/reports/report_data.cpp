/*
 * Joins the peak list to the log's region blocks and derives the figures that the report layouts
 * share. ReportPeaks::collect has to succeed first, because every line is built from the pointers
 * it stores into its own blocks. A layout then takes a peak's position through energy_at, which
 * reduces it to its half, and hands the resulting energy to reported_area for the efficiency. The
 * functions outside the class keep no state.
 */
#include "reports/report_data.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace reports {

ReportStatus ReportPeaks::collect(ReportInputs& in) {
  // The old peaks point into the old blocks, so both are emptied together; pointers taken from an
  // earlier collect end here.
  blocks_.clear();
  peaks_.clear();
  if (!in.log.is_open() || in.log.regions().empty()) return ReportStatus::nothing_to_report;
  for (const model::PeakEntry& e : in.peaks.entries()) {
    if (e.is_preset() || in.log.find_region(e.log_offset) < 0) continue;
    auto it = blocks_.find(e.log_offset);
    // Peaks of one region share a log offset and so one block. Inserting into a std::map does not
    // move its other elements, so the block and peak addresses stored below stay valid while
    // further regions are read.
    if (it == blocks_.end()) {
      fit::RegionBlock block;
      if (in.log.read_region(e.log_offset, block) != fit::LogStatus::ok) return ReportStatus::io_error;
      it = blocks_.emplace(e.log_offset, std::move(block)).first;
    }
    // The peak of the region that the entry stands for: the first one with a
    // non-negative area at the entry's position.
    const fit::RegionBlock& block = it->second;
    for (const fit::PeakResult& p : block.peaks) {
      // The positions must be exactly equal. An entry without such a peak is left out and raises
      // no error.
      if (p.area >= 0.0f && p.position == e.position) {
        peaks_.push_back({e, &block, &p});
        break;
      }
    }
  }
  return peaks_.empty() ? ReportStatus::nothing_to_report : ReportStatus::written;
}

bool has_calibration(const ReportInputs& in) { return model::has_energy(in.energy); }

bool intensities_on(const ReportInputs& in) { return has_calibration(in) && in.efficiency.is_on(); }

double position_in_half(const ReportInputs& in, double position) {
  // With 4096 channels per half, 5000 becomes 904, while 4096 itself still belongs to the first
  // half.
  if (in.spectrum.dual && position > in.spectrum.channels) return position - in.spectrum.channels;
  return position;
}

model::EnergyValue energy_at(const ReportInputs& in, double position, double sigma) {
  return model::energy_of(in.energy, position_in_half(in, position), sigma);
}

double fit_quality(const fit::FitRegion& r) { return r.chi2_limit > 0.0 ? r.chi2r / r.chi2_limit : 0.0; }

ReportedArea reported_area(const ReportInputs& in, const fit::PeakResult& p, double energy) {
  constexpr double no_figure = 999.999;  // relative uncertainty of a zero area
  ReportedArea a;
  a.value = p.area;
  // The limit is one count, not exact zero: an area of 0.6 also gets 999.999, which avoids a
  // division by zero or by a tiny area.
  const bool zero = std::fabs(p.area) < 1.0f;  // 0 as an integer
  a.relative = zero ? no_figure : static_cast<double>(p.sigma_area) / p.area;
  if (intensities_on(in)) {
    const double eff = in.efficiency.efficiency(energy);
    if (eff > 0.0) {
      a.value = p.area / eff;
      // Independent relative errors add in squares: 0.03 with a relative variance of 0.0016 gives
      // sqrt(0.0009 + 0.0016) = 0.05.
      if (!zero) a.relative = std::sqrt(a.relative * a.relative + in.efficiency.relative_variance(energy));
    } else {
      a.value = 0.0;
      a.relative = no_figure;
    }
  }
  return a;
}

std::string ctime_text(std::time_t t) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  // A time that cannot be converted prints as the zeroed structure, "Sun Jan   0 00:00:00 1900".
  if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
  return format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday % 7], months[tm.tm_mon % 12], tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

bool acquisition_start(const model::Spectrum& s, std::tm& out) {
  // Cleared before the early return, so a caller may print the fields as zeros when the result is
  // false.
  out = std::tm{};
  const std::time_t start = s.header.start_time();
  if (start == 0) return false;
  return localtime_r(&start, &out) != nullptr;
}

std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (n < 0) return std::string();
  // vsnprintf returns the full length without the terminator, so 511 characters still fit and 512
  // need the second pass. That pass must restart the argument list, which the first one used up.
  if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  va_start(args, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, args);
  va_end(args);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

}  // namespace reports
