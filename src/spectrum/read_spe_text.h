// IAEA / ORTEC text spectra (.SPE): sections that begin with a line "$NAME:".
// Read: $SPEC_ID (title), $SPEC_REM (remark), $DATE_MEA (start), $MEAS_TIM
// ("live real", seconds), $DATA ("first last" channel, then the counts, one or
// several to a line), $ROI (count, then "start end" pairs), $ENER_FIT ("offset
// gain"), $MCA_CAL (coefficient count, possibly written "%2", then E0 E1 [E2]
// [unit]; preferred to $ENER_FIT), $SHAPE_CAL (FWHM in channels over the
// channel). Every other section ($PRESETS, $ENER_DATA, $SPEC_INFO, ...) is
// skipped.
#pragma once

#include "spectrum/read_common.h"

namespace spectrum {

// Parses a text SPE file. not_readable when it does not begin with a "$NAME:"
// line; malformed (with out.problem saying why) when $DATA is missing, its
// channel range is not usable, a count is not a number, or fewer counts are
// given than the range states. Nothing of the result is valid then.
ReadStatus parse_spe_text(Bytes text, const std::string& display_name, ParsedSpectrum& out);

// True when the bytes look like a text SPE file (the first line is "$NAME:").
bool looks_like_spe_text(Bytes text);

}  // namespace spectrum
