// S100 .MCA files: a 128-byte header that is exactly the common SpectrumHeader,
// then the counts as unsigned 32-bit integers; the channel count is the header
// word at offset 126.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

// Parses an S100 file. The header is taken unchanged, except that a gain of 0
// becomes 1 (no calibration). A file its layout does not allow gives
// not_readable; the channels a short file lacks are 0.
ReadStatus parse_s100(Bytes file, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
