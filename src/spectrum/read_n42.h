// ANSI N42.42 XML spectra (.N42, .XML), in the 2011 form (RadInstrumentData:
// RadMeasurement with StartDateTime and RealTimeDuration, Spectrum with
// LiveTimeDuration and ChannelData, EnergyCalibration and FWHMCalibration
// referenced by id) and the 2006 form (N42InstrumentData: Measurement,
// Spectrum with StartTime, LiveTime, RealTime, Calibration Type="Energy" /
// "FWHM" with Equation Coefficients, ChannelData). Element names are matched
// without their namespace prefix. ChannelData may be compressed as
// "CountedZeroes" (a 0 followed by how many zeros it stands for). Durations are
// ISO 8601 ("PT905.42S", "PT1H2M3S"). A file with several spectra offers them
// in the selection window, one line each.
#pragma once

#include <string>
#include <vector>

#include "spectrum/read_common.h"

namespace spectrum {

// One selection-window line per spectrum of the file (empty when the file is
// no N42 document).
std::vector<std::string> n42_record_lines(Bytes xml);

// Parses spectrum `record` (counted from 0) of an N42 document. not_readable
// when the bytes are not XML with an N42 root element; malformed (with
// out.problem) when the document holds no usable spectrum (no ChannelData, a
// count that is not a number, more than 16384 channels, a record that is not
// there).
ReadStatus parse_n42(Bytes xml, int record, const std::string& display_name, ParsedSpectrum& out);

// True when the bytes begin like an N42 document (an XML declaration or an
// element whose name ends in "RadInstrumentData" or "N42InstrumentData").
bool looks_like_n42(Bytes xml);

}  // namespace spectrum
