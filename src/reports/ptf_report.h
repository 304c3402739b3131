// The binary peak table (PTF, 16,479 bytes, little-endian): at most 250 peaks of
// the selected half, as arrays of single-precision reals (positions, energies,
// areas, relative intensities and their uncertainties), the counts and the fixed
// header words. Written beside the spectrum in the Sampo90 format by the
// "Sampo PTF&SPE" report.
#pragma once

#include <cstdint>
#include <vector>

#include "reports/report_data.h"

namespace reports {

constexpr std::size_t ptf_size = 16479;  // bytes
constexpr int ptf_capacity = 250;        // peaks

struct PtfResult {
  int peaks = 0;           // peaks written
  bool truncated = false;  // the half held more than 250 peaks; the first 250 were written
};

// The table of the fitted peaks in the selected half: with the dual option and
// the uncorrected half selected, positions above the half length, stored with
// the half length subtracted; otherwise positions up to the half length.
ReportStatus format_peak_table(ReportInputs& in, std::vector<std::uint8_t>& out, PtfResult* result = nullptr);

}  // namespace reports
