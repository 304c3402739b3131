// Genie-PC .CNF files, read through the outside converter gutil: it is run with
// the spectrum path and a temporary file name, and writes the channel counts as
// little-endian unsigned 32-bit integers from the start of that file.
#pragma once

#include <string>

#include "spectrum/read_common.h"

namespace spectrum {

constexpr int genie_cleared_channels = 12;  // channels 0-11 are set to 0

// Takes the converter's output: one channel per 32-bit count it wrote (at most
// 16,384), channels 0-11 cleared, the common header of a Genie-PC spectrum.
ReadStatus parse_genie_output(Bytes converted, ParsedSpectrum& out);

// Runs `converter` on `path` into a temporary file "tmpNNNNN.TMP" in
// `temp_directory`, parses its output and deletes the file. On converter_failed,
// `message` holds the text for the user.
ReadStatus read_genie(const std::string& path, const std::string& converter, const std::string& temp_directory,
                      ParsedSpectrum& out, std::string& message);

// The converter the reader runs: gutil in the program directory (or the installed
// data directory); the program-directory path when it is in neither.
std::string default_converter_path();

}  // namespace spectrum
