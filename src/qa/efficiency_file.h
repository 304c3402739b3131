// The *.eff file: the fitted efficiency curve, followed by the module's data
// sets so that the module can reopen its work. Little-endian; the leading
// curve part (flags word, c0, c1, a, b, s, k, C) is all the evaluation reads.
//
//   u16 flags: degree n in bits 0-3, bit 4 set when the module data follow
//   f64 c0, c1; f64 a[1..n]; f64 b[2..n]; f64 s[0..n]; f64 k[0..n]; f64 C[n+1][n+1]
//   u16 M; f64 parameters[M]; u16 D; i32 matching accuracy; i32 chi-square limit
//   u16 point count of each set
//   per set: points (f64 x, f64 y, f64 variance, char nuclide[8]: 32 bytes each),
//            u16 kind (18 absolute, 12 relative), header (106 bytes)
//
// Header: char list[13], u16 points, char nuclide[8], f64 chi2, f64 t,
// char certificate[11], f64 activity, f64 its uncertainty, f64 half-life,
// f64 its uncertainty, f64 live, f64 true, i32 reference date, i32 acquisition
// start. Files without bit 4 hold only the first 39 bytes (up to t) of the
// header of a relative set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qa/efficiency.h"

namespace qa {

constexpr std::uint16_t eff_module_data_flag = 0x10;
constexpr std::size_t eff_header_size = 106;
constexpr std::size_t eff_old_relative_header_size = 39;
constexpr std::size_t eff_point_size = 32;

// The bytes of an *.eff file of a module holding a fit.
std::vector<std::uint8_t> efficiency_file_bytes(const EfficiencyModule& m);

// Writes the file (through a temporary file, so a failed write leaves any old
// file as it was). False when it cannot be written.
[[nodiscard]] bool write_efficiency_file(const EfficiencyModule& m, const std::string& path);

// Reads the curve part. False for a file that is short, has a degree outside
// 1..8 or a flags word of 32 or more, or holds a value that is not a number.
[[nodiscard]] bool parse_efficiency_curve(const std::vector<std::uint8_t>& bytes, EfficiencyCurve& curve);
[[nodiscard]] bool read_efficiency_curve(const std::string& path, EfficiencyCurve& curve);

// Reads a whole file as "Open" does: the module takes the file's data sets
// (points turned back to ln E and un-normalised y), degree, matching accuracy
// and chi-square limit; the fit is then run again by the caller. False (and
// `m` untouched) for an illegal file.
[[nodiscard]] bool parse_efficiency_file(const std::vector<std::uint8_t>& bytes, EfficiencyModule& m);
[[nodiscard]] bool read_efficiency_file(const std::string& path, EfficiencyModule& m);

}  // namespace qa
