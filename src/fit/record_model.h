// Between a finished fit attempt and the log book's region record: the record's
// fit fields from the workspace and its statistics, and the region's model back
// from a stored record and its peaks (for the display and the reports). The
// record counts parameters from 1 (q[0] unused, an index of 0 means absent); the
// workspace counts them from 0.
#pragma once

#include <vector>

#include "fit/log_records.h"
#include "fit/fit_settings.h"
#include "fit/fit_statistics.h"
#include "fit/least_squares.h"
#include "fit/peak_model.h"

namespace fit {

// Fills every field of `out` that the fit decides: channels il..il+N-1, the
// parameter counts and indices, q, the shape and background values with their
// uncertainties, chi-square figures and the display range. The attempt count
// and the version links are left as they are.
void record_region(const FitWorkspace& ws, const FitStatistics& stats, const FitSettings& settings, int il,
                   FitRegion& out);

// The model of a stored region (channels, switches and physical values), exact
// to the stored transformed parameters; `peaks` are the region's PeakResults.
RegionModel region_model_from_record(const FitRegion& region, const std::vector<PeakResult>& peaks);

}  // namespace fit
