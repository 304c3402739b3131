// The two records of the fit log book: a fitted region (`FitRegion`, 556 bytes)
// and one fitted peak (`PeakResult`, 92 bytes). In the file a region block is
// one FitRegion followed by its peak-count PeakResults. Little-endian, integers
// two's complement, reals IEEE single (f32) or double (f64); every field is read
// and written at its own byte offset, never by copying a struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fit {

constexpr std::size_t fit_region_size = 556;  // bytes of a FitRegion record
constexpr std::size_t peak_result_size = 92;  // bytes of a PeakResult record
constexpr std::int32_t no_link = 0x7FFFFFFF;  // absent record
constexpr std::int32_t deleted_mark = -0x7FFFFFFF;  // at 552 of a deleted record (0x80000001)
constexpr int fit_parameter_slots = 41;        // q[0..40]; q[0] unused

// Byte offsets of the two version links inside a FitRegion record.
constexpr std::size_t previous_link_at = 548;
constexpr std::size_t next_link_at = 552;

struct FitRegion {
  std::int16_t il = 0;                 // 0: first channel of the region
  std::int16_t ir = 0;                 // 2: last channel
  std::int16_t attempts = 0;           // 4: fit attempts made
  std::uint16_t peak_count = 0;        // 6: PeakResult records that follow
  std::int16_t free_parameters = 0;    // 8: n
  std::int16_t curvature_index = 0;    // 10: parameter index of curv, 0 when absent
  std::int16_t width_parameters = 0;   // 12: Q
  std::int16_t q_plus_p = 0;           // 14: Q + P
  std::int16_t step_index = 0;         // 16: parameter index of the step, 0 when absent
  std::int16_t reserved_18 = 0;        // 18: 0
  std::int16_t tail_index = 0;         // 20: index of the long-tail amplitude (v at +1), 0 when absent
  std::int16_t variable_width = 0;     // 22: 1 when each peak has its own width
  float chi2_sigma = 0.0f;             // 24: k of the chi-square limit 1 + k*sqrt(2/ndf)
  float da_dq = 0.0f;                  // 28: dA/dq of the skew amplitude
  float sigma_a = 0.0f;                // 32: uncertainty of A
  float db_dq = 0.0f;                  // 36: dB/dq of the skew slope
  float sigma_b = 0.0f;                // 40: uncertainty of B
  float edge_factor = 0.0f;            // 44: 1, or r*dB/dq when the edge is tied to B
  float sigma_edge = 0.0f;             // 48: uncertainty of the edge ratio (0 unless tied)
  float bkg = 0.0f;                    // 52: b0, counts per channel
  float sigma_bkg = 0.0f;              // 56
  float slope = 0.0f;                  // 60: b1 per region channel
  float sigma_slope = 0.0f;            // 64
  float sigma_curv = 0.0f;             // 68
  float sigma_step = 0.0f;             // 72
  float sigma_tail = 0.0f;             // 76
  float sigma_v = 0.0f;                // 80
  float display_min = 0.0f;            // 84: smallest of data, fit and background (display scale)
  float display_max = 0.0f;            // 88: largest of data and fit
  std::array<double, fit_parameter_slots> q{};  // 92: transformed parameters, q[0] unused
  double reserved_420 = 0.0;           // 420: 1.0 whenever the model has a step; never read
  double w_min = 0.0;                  // 428: width minimum factor Wmin
  double w_half_range = 0.0;           // 436: (Wmax - Wmin)/2
  double width = 0.0;                  // 444: W, channels (FWHM = 1.66511*W)
  double skew_a = 0.0;                 // 452: A
  double skew_b = 0.0;                 // 460: B
  double skew_edge = 0.0;              // 468: s
  double step_edge = 0.0;              // 476: s2
  double tail_edge = 0.0;              // 484: s3
  double channel_offset = 0.0;         // 492: IL - 1
  double chi2r = 0.0;                  // 500: reduced chi-square
  double chi2_limit = 0.0;             // 508: chi-square limit
  double curv = 0.0;                   // 516: b2
  double step = 0.0;                   // 524: S
  double tail = 0.0;                   // 532: T2
  double v = 0.0;                      // 540: V, units of W
  std::int32_t previous = no_link;     // 548: offset of the previous version
  std::int32_t next = no_link;         // 552: offset of the next version; negated when inactive

  bool has_curvature() const { return curvature_index != 0; }
  bool has_step() const { return step_index != 0; }
  bool has_tail() const { return tail_index != 0; }
  // Active version: the value at 552 is positive (0x7FFFFFFF included).
  bool is_active() const { return next > 0; }
};

struct PeakResult {
  float energy = 0.0f;             // 0: keV, 0 without energy calibration
  float sigma_energy = 0.0f;       // 4
  float position = 0.0f;           // 8: absolute channel (Gaussian position or centroid)
  float sigma_position = 0.0f;     // 12
  float fwhm = 0.0f;               // 16: channels, 1.66511*W
  float sigma_fwhm = 0.0f;         // 20
  float amplitude = 0.0f;          // 24: Gaussian height, counts per channel
  float sigma_amplitude = 0.0f;    // 28
  float maximum = 0.0f;            // 32: maximum of the skewed shape
  float sigma_maximum = 0.0f;      // 36
  float fwidth = 0.0f;             // 40: FWHM of the skewed shape, channels
  float sigma_fwidth = 0.0f;       // 44
  float fwidth_kev = 0.0f;         // 48: Fwidth times the gain
  float sigma_fwidth_kev = 0.0f;   // 52
  float area = 0.0f;               // 56: counts; negative marks a peak the reports skip
  float sigma_area = 0.0f;         // 60
  float relative_position = 0.0f;  // 64: region channel
  double reference_width = 0.0;    // 68: W0 of this peak
  double window_start = 0.0;       // 76: start of the position window, region channels
  double window_half_length = 0.0; // 84: half-length of the position window
};

// One region block: the region and its peaks (the working copy of the evaluation).
struct RegionBlock {
  FitRegion region;
  std::vector<PeakResult> peaks;
};

// Record bytes <-> fields. `out` and `in` hold at least the record's size.
void encode_fit_region(const FitRegion& r, std::uint8_t* out);
FitRegion decode_fit_region(const std::uint8_t* in);
void encode_peak_result(const PeakResult& p, std::uint8_t* out);
PeakResult decode_peak_result(const std::uint8_t* in);

// The whole block as stored: the region record with its peak count set to the
// number of peaks, followed by the peak records.
std::vector<std::uint8_t> encode_region_block(const RegionBlock& block);

// Size in bytes of a block with `peak_count` peaks.
constexpr std::size_t region_block_size(std::size_t peak_count) {
  return fit_region_size + peak_count * peak_result_size;
}

}  // namespace fit
