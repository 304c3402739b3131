// ASCII spectra (.ASC): the number of channels ("%i"), then that many counts
// ("%lu"), separated by blanks or line ends.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

// Parses an ASCII spectrum. A file that is not text, whose first item is not a
// channel count of at least 1, or that holds no count gives not_readable;
// counts that cannot be scanned end the reading (the channels left are 0). A
// DOS end-of-file byte ends the text.
ReadStatus parse_ascii(Bytes text, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
