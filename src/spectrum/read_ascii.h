// ASCII spectra (.ASC): the number of channels ("%i"), then that many counts
// ("%lu"), separated by blanks or line ends.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

// Parses an ASCII spectrum. A file whose first item is not a number gives
// not_readable; counts that cannot be scanned end the reading (the rest of the
// buffer keeps its values).
ReadStatus parse_ascii(Bytes text, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
