// Silena .DAT files: a 1670-byte header, mostly text fields, then the counts as
// unsigned 32-bit integers from offset 1670. The header also keeps up to 150
// regions of interest (count at 1068, starts from 1070, ends from 1370).
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t silena_part_size = 1670;

namespace silena {
constexpr std::size_t channels = 2;
constexpr std::size_t title = 4, title_width = 40;
constexpr std::size_t sample_date = 52, sample_time = 63;    // "%.10s", "%.8s"
constexpr std::size_t measure_date = 72, measure_time = 83;  // "DD?MM?YYYY", "HH?MM?SS"
constexpr std::size_t live_seconds = 122, live_hundredths = 134;  // 12 and 4 characters
constexpr std::size_t true_seconds = 138, true_hundredths = 150;
constexpr std::size_t e0 = 604, e1 = 620;                    // 16 characters each
constexpr std::size_t tag = 882;                             // 6 characters
constexpr std::size_t region_count = 1068, region_starts = 1070, region_ends = 1370;
constexpr int max_regions = 150;
}  // namespace silena

// Parses a Silena file; the stored regions go to out.stored_regions (the caller
// adds them to the ROI table when no ROI file gave any). A file its layout does
// not allow gives not_readable.
ReadStatus parse_silena(Bytes file, const std::string& display_name, ParsedSpectrum& out);

// E0 and E1 of a Silena format part (keV, keV per channel), read as "%lf".
double silena_e0(const std::vector<std::uint8_t>& part);
double silena_e1(const std::vector<std::uint8_t>& part);

}  // namespace spectrum
