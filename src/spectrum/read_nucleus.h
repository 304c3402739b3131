// Nucleus .SPM files: a header of which bytes 0-267 are kept (a 15-character
// title at 7, the number of channels as the word at 266), then the counts as
// unsigned 32-bit integers from offset 512. The file records no times and no
// calibration.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t nucleus_part_size = 268;
constexpr std::size_t nucleus_title = 7, nucleus_title_width = 15;

// Parses a Nucleus file; one its layout does not allow gives not_readable.
ReadStatus parse_nucleus(Bytes file, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
