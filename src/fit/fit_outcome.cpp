/*
 * Puts the outcome of a fit into words in two ways: as a message text and as a fixed name that
 * matches the enumerator. Both are plain switches over FitOutcome without shared state, so a new
 * outcome needs a case in each.
 */
#include "fit/fit_outcome.h"

namespace fit {

std::string fit_outcome_message(FitOutcome outcome, LogStatus log_status, const std::string& log_path) {
  switch (outcome) {
    // These two outcomes give an empty text, which tells the caller that there is nothing to
    // report.
    case FitOutcome::stored:
    case FitOutcome::nothing_to_advance: return {};
    case FitOutcome::channels_below_background: return "Num. of channnels < 2*FWHM";
    case FitOutcome::empty_region: return "IL >= IR";
    case FitOutcome::mostly_zeroes: return "Region skipped, mostly zeroes";
    case FitOutcome::no_peaks: return "No (more) peaks found";
    case FitOutcome::too_short: return "Region is too short";
    case FitOutcome::bad_settings: return "Cannot fit: the width, B0 or an edge ratio of the settings is not above 0!";
    case FitOutcome::start_failed: return "Internal error 'frstart'";
    case FitOutcome::no_roi: return "No ROI found!";
    case FitOutcome::no_more_roi: return "No more ROI found!";
    case FitOutcome::no_roi_peaks: return "No peaks found!";
    case FitOutcome::no_net_counts: return "No net counts above the background!";
    // The one case that uses the other two parameters; elsewhere log_status and log_path are
    // ignored.
    case FitOutcome::log_failed: return log_status_message(log_status, log_path);
  }
  // Reached only by a value outside the enumerators. Without a default label a compiler can warn
  // about an outcome left out above.
  return {};
}

const char* fit_outcome_name(FitOutcome outcome) {
  switch (outcome) {
    case FitOutcome::stored: return "stored";
    case FitOutcome::nothing_to_advance: return "nothing_to_advance";
    case FitOutcome::channels_below_background: return "channels_below_background";
    case FitOutcome::empty_region: return "empty_region";
    case FitOutcome::mostly_zeroes: return "mostly_zeroes";
    case FitOutcome::no_peaks: return "no_peaks";
    case FitOutcome::too_short: return "too_short";
    case FitOutcome::bad_settings: return "bad_settings";
    case FitOutcome::start_failed: return "start_failed";
    case FitOutcome::no_roi: return "no_roi";
    case FitOutcome::no_more_roi: return "no_more_roi";
    case FitOutcome::no_roi_peaks: return "no_roi_peaks";
    case FitOutcome::no_net_counts: return "no_net_counts";
    case FitOutcome::log_failed: return "log_failed";
  }
  return "unknown";
}

}  // namespace fit
