// The log-book records of a fitted region: the FitRegion with the model's
// parameters, their uncertainties and the chi-square figures, and one
// PeakResult per peak from the derived quantities.
#pragma once

#include <vector>

#include "fit/fit_records.h"
#include "fit/fit_settings.h"
#include "fit/fit_statistics.h"
#include "fit/least_squares.h"
#include "fit/peak_quantities.h"

namespace fit {

// The block of the workspace's last fit of channels il..ir after `attempts`
// attempts. Parameter indices in the record are 1-based (0: absent), as the
// log book keeps q(1..40).
RegionBlock make_region_block(const FitWorkspace& ws, const FitStatistics& stats,
                              const std::vector<PeakQuantities>& peaks, const FitSettings& settings, int il, int ir,
                              int attempts);

// A PeakResult from the derived quantities of one peak.
PeakResult make_peak_result(const PeakQuantities& q);

}  // namespace fit
