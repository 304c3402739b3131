// ORTEC and SEIKO .CHN files: a 32-byte header, the counts as unsigned 32-bit
// integers from offset 32, then (ORTEC) a 512-byte trailer with the calibrations
// and descriptions, or (SEIKO) 63 bytes of sample description.
//
// Header: 8 real time and 12 live time in 20 ms ticks; 16..23 the start date as
// text ("05JUL96" and one more character), 24..27 the start time "HHMM", 30 the
// number of channels. Many writers put the seconds of the start time as two
// digits at 6 and a century digit at 23 ('0' for 19xx, '1' for 20xx).
#pragma once

#include <ctime>

#include "spectrum/read_common.h"

namespace spectrum {

enum class ChnVariant { ortec, seiko };

constexpr std::size_t chn_part_size = 416;   // file bytes 0-31, then 384 trailer bytes
constexpr std::size_t chn_trailer_at = 32;   // where the trailer starts in the format part

// Offsets in the trailer (and so at format part offset 32 + these).
namespace chn_trailer {
constexpr std::size_t type = 0;          // -102 (quadratic calibrations) or -101
constexpr std::size_t e0 = 4, e1 = 8, e2 = 12;  // keV, keV/ch, keV/ch^2 (e2: -102 only)
constexpr std::size_t width_a = 16, width_b = 20;  // FWHM = A + B*channel, channels
constexpr std::size_t detector_length = 256, detector_text = 257;  // up to 63 characters
constexpr std::size_t sample_length = 320, sample_text = 321;
}  // namespace chn_trailer

// Start time of a CHN header (its 32 bytes), in seconds since 1970, local time.
// The date and time are scanned as "%2u%3s%2u%2u%2u" from offset 16; the month
// name is matched without regard to case (an unknown name counts as the 13th
// month, January of the next year); the two-digit year counts from 1900, or from
// 2000 when a century digit '1' follows it (from 1900 with '0'), and after a
// century digit the hour and minute are still read. A character at offset 23
// other than a blank or a century digit ends the scan: the time is 00:00.
std::int32_t chn_start_time(Bytes header);

// Parses a CHN file of either variant; a file without the CHN signature or
// whose layout does not fit gives not_readable.
ReadStatus parse_chn(Bytes file, ChnVariant variant, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
