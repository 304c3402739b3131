/*
 * Builds a fixed-size binary table of fitted peaks in memory. Peaks collected from the inputs are
 * first narrowed to the selected part of the spectrum and to the table's capacity. A second pass
 * finds the largest area, which the relative intensities in the third pass need. Each quantity has
 * its own array block, and entry i of every block belongs to the same peak. Counts, settings and
 * dates follow at fixed offsets.
 */
#include "reports/ptf_report.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_order.h"

namespace reports {

namespace {

// Array blocks of 250 four-byte values.
constexpr std::size_t positions_at = 780;
constexpr std::size_t position_sigmas_at = 1780;
constexpr std::size_t energies_at = 2780;
constexpr std::size_t energy_sigmas_at = 3780;
constexpr std::size_t areas_at = 4780;
constexpr std::size_t area_percents_at = 5780;
constexpr std::size_t areas_again_at = 6780;
constexpr std::size_t area_percents_again_at = 7780;
constexpr std::size_t intensities_at = 8780;
constexpr std::size_t intensity_percents_at = 9780;
constexpr std::size_t ones_at = 10780;
// Bytes 11780 to 13779, between the block of ones and this one, are not written and stay 0.
constexpr std::size_t chi2_at = 13780;

// Entry 2 of the energies goes to byte 2780 + 8 = 2788. An index of 250 or more would land in the
// next block.
void put(std::vector<std::uint8_t>& b, std::size_t block, int i, double v) {
  platform::put_f32le(b.data(), block + 4 * static_cast<std::size_t>(i), static_cast<float>(v));
}

// Seven 16-bit values: year, month counted from 0, day, hour, minute, second, 0.
void put_date(std::vector<std::uint8_t>& b, std::size_t at, const std::tm& t, bool known) {
  // An unknown start is marked by year 0, where the plain sum would give 1900 for a zeroed time.
  const int values[7] = {known ? t.tm_year + 1900 : 0, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
  for (int k = 0; k < 7; ++k) platform::put_i16le(b.data(), at + 2 * static_cast<std::size_t>(k), static_cast<std::int16_t>(values[k]));
}

}  // namespace

ReportStatus format_peak_table(ReportInputs& in, std::vector<std::uint8_t>& out, PtfResult* result) {
  ReportPeaks peaks;
  if (ReportStatus s = peaks.collect(in); s != ReportStatus::written) return s;
  const int half = in.spectrum.channels;
  // In this case the peaks lie in the second half of a double-length position range. With 4096
  // channels, a peak at 5096 passes the window and is stored as position 1000.
  const bool uncorrected = in.spectrum.dual && in.spectrum.selected_half == 0;

  std::vector<const ReportedPeak*> chosen;
  bool truncated = false;
  for (const ReportedPeak& rp : peaks.peaks()) {
    const double p = rp.peak->position;
    const bool in_window = uncorrected ? (p > half && p <= 2.0 * half) : (p >= 0.0 && p <= half);
    if (!in_window) continue;
    // Tested before adding, so a table that is exactly full is not reported as truncated; one more
    // peak in the window is needed for that.
    if (static_cast<int>(chosen.size()) == ptf_capacity) {
      truncated = true;
      break;
    }
    chosen.push_back(&rp);
  }
  if (chosen.empty()) return ReportStatus::nothing_to_report;

  std::vector<std::uint8_t> b(ptf_size, 0);
  // The text area is blank-filled, then the title takes up to 80 bytes from 700 and the rest of
  // its field is zeroed. A title of 80 or more characters has no terminating zero.
  std::fill(b.begin(), b.begin() + positions_at, static_cast<std::uint8_t>(' '));
  const std::string& title = in.spectrum.title;
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 80), b.begin() + 700);
  for (std::size_t i = 700 + std::min<std::size_t>(title.size(), 80); i < positions_at; ++i) b[i] = 0;

  const bool calibrated = has_calibration(in);
  const int n = static_cast<int>(chosen.size());
  double largest = 0.0, largest_percent = 0.0;
  std::vector<double> percents(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The table holds counts: the relative uncertainty without any efficiency.
    const fit::PeakResult& p = *chosen[static_cast<std::size_t>(i)]->peak;
    // An area of 400 with sigma 20 gives 5 percent. Areas below one count in size get a fixed
    // 99999.9 instead of a division by nearly nothing.
    percents[static_cast<std::size_t>(i)] =
        100.0 * (std::fabs(p.area) < 1.0f ? 999.999 : static_cast<double>(p.sigma_area) / p.area);
    if (p.area > largest) {
      largest = p.area;
      largest_percent = percents[static_cast<std::size_t>(i)];
    }
  }
  const fit::FitRegion* last_region = nullptr;
  for (int i = 0; i < n; ++i) {
    const ReportedPeak& rp = *chosen[static_cast<std::size_t>(i)];
    const fit::PeakResult& p = *rp.peak;
    const double position = uncorrected ? p.position - half : p.position;
    // Uses the unshifted position, not the one stored in the table, so it must not be replaced by
    // the local variable above.
    const model::EnergyValue e = energy_at(in, p.position, p.sigma_position);
    const double percent = percents[static_cast<std::size_t>(i)];
    put(b, positions_at, i, position);
    put(b, position_sigmas_at, i, p.sigma_position);
    put(b, energies_at, i, calibrated ? e.energy : 0.0);
    put(b, energy_sigmas_at, i, calibrated ? e.sigma : 0.0);
    put(b, areas_at, i, p.area);
    put(b, area_percents_at, i, percent);
    put(b, areas_again_at, i, p.area);
    put(b, area_percents_again_at, i, percent);
    // Relative to the largest area: 500 against 2000 gives 25. If no area is positive, all
    // intensities are 0.
    put(b, intensities_at, i, largest > 0.0 ? 100.0 * p.area / largest : 0.0);
    // sqrt(largest peak's percent^2 + this peak's percent^2), the latter 0 without an area
    const double own = p.area > 0.0f ? percent : 0.0;
    put(b, intensity_percents_at, i, std::sqrt(largest_percent * largest_percent + own * own));
    put(b, chi2_at, i, rp.block->region.chi2r);
    last_region = &rp.block->region;
  }
  // Fills the whole block, not just the n entries in use.
  for (int i = 0; i < ptf_capacity; ++i) put(b, ones_at, i, 1.0);

  platform::put_i16le(b.data(), 16280, static_cast<std::int16_t>(n));
  platform::put_i16le(b.data(), 16282, ptf_capacity);
  // The number of energies is 0 without a calibration, matching the zeros in the energy blocks.
  platform::put_i16le(b.data(), 16284, static_cast<std::int16_t>(calibrated ? n : 0));
  platform::put_i16le(b.data(), 16286, ptf_capacity);
  platform::put_f32le(b.data(), 16288, in.settings.sigma_peak_search);
  // The last region's own copy of the chi-square sigma factor.
  platform::put_f32le(b.data(), 16292, last_region ? last_region->chi2_sigma : in.settings.sigma_convergence);
  const std::int16_t one_one_zero[3] = {1, 1, 0};
  for (int k = 0; k < 3; ++k) platform::put_i16le(b.data(), 16308 + 2 * static_cast<std::size_t>(k), one_one_zero[k]);
  std::tm t{};
  const bool known = acquisition_start(in.spectrum, t);
  // Each group holds the same start time twice, 28 bytes, so groups begin at 16314, 16344 and
  // 16374 and end at 16402, where the blank text begins.
  std::size_t at = 16314;
  for (int group = 0; group < 3; ++group) {
    put_date(b, at, t, known);
    put_date(b, at + 14, t, known);
    at += 28;
    if (group < 2) at += 2;  // a 16-bit 0 between the groups
  }
  std::fill(b.begin() + 16402, b.begin() + 16477, static_cast<std::uint8_t>(' '));

  // Handed over last, so the early returns leave the caller's buffer as it was.
  out = std::move(b);
  if (result) *result = {n, truncated};
  return ReportStatus::written;
}

}  // namespace reports
