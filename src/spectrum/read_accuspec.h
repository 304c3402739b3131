// AccuSpec .DAT/.MCA files, written in the number formats of VAX computers: a
// 1024-byte header whose 32-bit integers are word-swapped (the 16-bit word at the
// lower address is the high word) and whose reals are VAX F-floating, then the
// counts from offset 1024, also word-swapped.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t accuspec_part_size = 512;  // file bytes 0-511, at block offset 128

// Offsets in the file (and in the format part) of the converted fields.
namespace accuspec {
constexpr std::size_t live_hundredths = 20, true_hundredths = 22;  // 16-bit
constexpr std::size_t tag = 32;                                    // signed 16-bit
constexpr std::size_t channels_a = 36, channels_b = 38;            // channels = a * b
constexpr std::size_t live_seconds = 48, true_seconds = 56;        // word-swapped 32-bit
constexpr std::size_t day_of_year = 80, year = 82;                 // 16-bit
constexpr std::size_t seconds_of_day = 84;                         // word-swapped 32-bit
constexpr std::size_t e0 = 108, e1 = 112, e2 = 116;                // keV, keV/ch, keV/ch^2
constexpr std::size_t width_a = 308, width_b = 312;                // FWHM = A + B*sqrt(E), keV
constexpr std::size_t title = 332;                                 // 64 characters
constexpr std::size_t counts = 1024;
}  // namespace accuspec

// Parses an AccuSpec file; the format part holds file bytes 0-511 with the
// word-swapped integers and VAX reals converted in place. A file its layout
// does not allow (read_checks.h) gives not_readable.
ReadStatus parse_accuspec(Bytes file, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
