// Spectra as comma-separated values (.CSV): one row per channel, channel 0
// first. The counts alone in one column, or two or more columns of which one
// holds the counts and the others the channel number or the energy. A first
// line with a field that is not a number is a header naming the columns: a name
// with "count", "data" or "cps" marks the counts, one with "energy" or "kev" the
// energies, "channel" or "chan" the channel numbers. Without a header the last
// column holds the counts, a first column of consecutive integers the channel
// numbers, and another column the energies. Fields may be separated by commas or
// semicolons; blanks around them are ignored.
//
// An energy column gives the energy calibration: E0, E1 and E2 of the quadratic
// fitted to the energies over the channel (least squares); E2 is dropped, and
// the straight line fitted instead, when it changes no energy of the spectrum
// by more than 1 eV (the rounding of printed energies alone makes a tiny E2).
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

// not_readable when the text has no row of numbers at all; malformed (with
// out.problem) when a row has a field that is not a number, rows have different
// numbers of fields, a count is negative, or there are more than 16384 rows.
ReadStatus parse_csv(Bytes text, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
