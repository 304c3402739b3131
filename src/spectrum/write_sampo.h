// Writing the spectrum in memory as a Sampo90 .SPE file (little-endian): the
// title (80 bytes), fifty 16-bit words (the channel count, the constant 95, the
// start date three times, the start time, the end date and time), fifty reals
// (1.0, twelve zeros, live and true time in seconds, zeros), six "DEFAULT ",
// "g       ", "BLANK   ", 42 blank fields of 8, and the counts from offset 780
// as single-precision reals. End = start + true time, both in local time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/spectrum.h"

namespace spectrum {

constexpr std::size_t sampo_header_size = 780;

// The file's bytes for the channel count of `s` (the selected half with the dual
// option), its title and the times of `header` (normally s.header).
std::vector<std::uint8_t> sampo_spectrum_bytes(const model::Spectrum& s, const model::SpectrumHeader& header);

// Writes the Sampo90 layout into a file opened for writing in byte mode; the
// caller closes it. Returns false when not everything could be written.
bool write_sampo_spectrum(std::FILE* file, const model::Spectrum& s, const model::SpectrumHeader& header);

// Writes a complete Sampo90 file at `path`, or leaves `path` untouched.
bool write_sampo_file(const std::string& path, const model::Spectrum& s, const model::SpectrumHeader& header);

}  // namespace spectrum
