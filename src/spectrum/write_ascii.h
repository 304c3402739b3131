// Writing the spectrum in memory as an ASCII spectrum (.ASC): the end channel of
// the display group, then the counts of channels 0 up to it (excluded), one
// number per line, CR LF line ends.
#pragma once

#include <string>

#include "model/spectrum.h"

namespace spectrum {

// The text for channels 0 .. end_channel - 1 of the selected half.
std::string ascii_spectrum_text(const model::Spectrum& s, int end_channel);

// Writes a complete ASCII file at `path`, or leaves `path` untouched.
bool write_ascii_file(const std::string& path, const model::Spectrum& s, int end_channel);

}  // namespace spectrum
