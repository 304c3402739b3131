// Genie-PC .CNF files, read through the outside converter gutil: it is run with
// the spectrum path and two temporary file names, writes the channel counts as
// little-endian unsigned 32-bit integers from the start of the first, and what
// the file records beside them (times, start, calibration, title) into the
// second as the "key: value" lines of cnf_info_text.
#pragma once

#include <string>

#include "spectrum/cnf_file.h"
#include "spectrum/read_common.h"

namespace spectrum {

constexpr int genie_cleared_channels = 12;  // channels 0-11 are set to 0
constexpr std::size_t genie_part_size = 80;  // the whole title, at block offset 128

// Takes the converter's output: one channel per 32-bit count it wrote (at most
// 16,384), channels 0-11 cleared, the common header of a Genie-PC spectrum. With
// `info` (what the file records) the header takes its live and true time, start,
// energy calibration and title; without it (a converter that writes no header)
// they stay 0 and the title is "Genie-PC spectrum".
//
// Genie numbers the first count channel 1, so its calibration E(c) = A0 + A1*c +
// A2*c^2 (+ A3*c^3) is taken over for channel k = c - 1: E0 = A0+A1+A2+A3,
// E1 = A1+2*A2+3*A3, E2 = A2+3*A3 (the cubic term itself is dropped).
ReadStatus parse_genie_output(Bytes converted, const CnfSpectrum* info, ParsedSpectrum& out);

// Runs `converter` on `path` into a temporary file "tmpNNNNN.TMP" in
// `temp_directory`, parses its output and deletes the file. On converter_failed,
// `message` holds the text for the user.
ReadStatus read_genie(const std::string& path, const std::string& converter, const std::string& temp_directory,
                      ParsedSpectrum& out, std::string& message);

// The converter the reader runs: gutil in the program directory (or the installed
// data directory); the program-directory path when it is in neither.
std::string default_converter_path();

}  // namespace spectrum
