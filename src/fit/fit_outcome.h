// What a request to the region driver came to, and the user's message for it.
#pragma once

#include <string>

#include "fit/log_book.h"

namespace fit {

enum class [[nodiscard]] FitOutcome {
  stored,                 // a region (or both halves) went into the log book
  nothing_to_advance,     // Advance without a stored region, or past the last one (no message)
  channels_below_background,  // "Num. of channnels < 2*FWHM"
  empty_region,           // "IL >= IR"
  mostly_zeroes,          // "Region skipped, mostly zeroes"
  no_peaks,               // "No (more) peaks found"
  too_short,              // "Region is too short"
  bad_settings,           // the width, B0 or an edge ratio of the settings is not above 0
  start_failed,           // "Internal error 'frstart'"
  no_roi,                 // "No ROI found!"
  no_more_roi,            // "No more ROI found!"
  no_roi_peaks,           // "No peaks found!" (no region of the ROI was stored)
  no_net_counts,          // "No net counts above the background!"
  log_failed,             // the log book refused the region (text from its LogStatus)
};

// The message text of an outcome; empty for `stored` and `nothing_to_advance`.
// A log failure's text names the log file: pass its status and path.
std::string fit_outcome_message(FitOutcome outcome, LogStatus log_status = LogStatus::ok,
                                const std::string& log_path = {});

// The outcome's name for scripts ("stored", "no_peaks", ...).
const char* fit_outcome_name(FitOutcome outcome);

}  // namespace fit
