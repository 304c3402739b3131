// Sampo90 .SPE files: 80 bytes of text (the sample description), fifty 16-bit
// words at 80, fifty single-precision reals at 180, and the counts as
// single-precision reals from offset 780. Word 100 is the number of channels;
// words 132..142 the start and 144..154 the end (year, month, day, hour, minute,
// second); reals 232 and 236 the live and real time in seconds.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t sampo_part_size = 188;  // file bytes 0-179, then live and real time x 100

namespace sampo {
constexpr std::size_t text = 0, text_width = 80;
constexpr std::size_t channels = 100;
constexpr std::size_t start = 132, end = 144;
constexpr std::size_t live = 232, real = 236;
constexpr std::size_t counts = 780;
// In the format part: the two times in hundredths, as single-precision reals.
constexpr std::size_t part_live = 180, part_real = 184;
}  // namespace sampo

// Parses a Sampo90 file. A real time of 0 is replaced by end - start. A file
// its layout does not allow gives not_readable.
ReadStatus parse_sampo(Bytes file, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
