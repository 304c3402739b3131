// The region fit driver: turns a request (fit a region, fit region after region
// to the end of the spectrum, fit the regions of interest, integrate one peak)
// into fit attempts. For each region it trims empty edges, searches the peaks,
// sizes the region around them, decides the background shape, runs the attempts
// (undoing one that makes chi-square worse, merging peaks the fit cannot part,
// adding a peak where the residuals show one), and stores the result in the log
// book, whose peaks enter the PeakList. Channels are counted from 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/calibration.h"
#include "fit/fit_outcome.h"
#include "fit/log_records.h"
#include "fit/fit_settings.h"
#include "fit/log_book.h"
#include "fit/minimiser.h"
#include "model/peak_list.h"
#include "model/spectrum.h"

namespace fit {

constexpr int fitted_region_limit = 160;  // channels of the largest automatically sized region
constexpr int fixed_region_limit = 201;   // channels of the largest fixed region
constexpr int region_peak_limit = 15;     // peaks that enter one fit
constexpr double search_peak_sigma = 0.5; // position uncertainty of a peak the search found, channels
constexpr double min_region_fwhm = 2.0;   // smallest FWHM estimate, channels

// What a request fits, from the check boxes of the REGION TO FIT dialog.
enum class RegionMode {
  single,     // the region IL..IR
  automatic,  // Auto: region after region up to the last channel
  roi,        // ROI: the regions of interest, from the first not left of IL (Advance: the next)
  roi_all,    // ROI with Auto: every region of interest from there on
  integrate,  // Peak Integration of IL..IR instead of a fit
};

// The mode the dialog's check boxes select (Peak Integration before ROI before Auto).
RegionMode region_mode(bool auto_box, bool roi_box, bool integrate_box);
constexpr bool uses_rois(RegionMode m) { return m == RegionMode::roi || m == RegionMode::roi_all; }
constexpr bool runs_on(RegionMode m) { return m == RegionMode::automatic || m == RegionMode::roi_all; }

// Options of a request, as the REGION TO FIT dialog gives them.
struct RegionOptions {
  int tries = 1;                       // Try: fit attempts at most (a merge may add one)
  RegionMode mode = RegionMode::single;
  bool fix = false;                    // Fix: the region keeps its boundaries (at most 201 channels)
};

// How the fit of one stored region went.
struct FitSummary {
  int attempts = 0;                          // attempts made, the undone one included
  MinimiseExit exit = MinimiseExit::converged;  // the minimiser's exit in the kept attempt
  double cpu_seconds = 0.0;                  // processor time of the region, both halves
};

// One stored region: the block as written and where it went.
struct StoredRegion {
  RegionBlock block;
  FitSummary summary;
  std::int32_t offset = no_link;
  bool paired = false;  // dual option: the second half follows
  RegionBlock second;
  std::int32_t second_offset = no_link;
};

// The program state a fit works on, and the hooks of the interactive program.
struct FitEnvironment {
  const model::Spectrum& spectrum;
  const FitSettings& settings;
  const model::WidthCalibration& width;
  model::EnergyCalibration& energy;  // updated after each stored fit in the "Fitted position" mode
  model::PeakList& peaks;
  LogBook& log;
  bool weightline = false;  // positions are centroids of the skewed shape; noughts scaled per region
  ProgressCallback progress = {};               // before every minimiser iteration
  std::function<bool()> stop_requested = {};    // tested between the regions of Auto (Esc)
  std::function<void(const StoredRegion&)> region_stored = {};  // after each stored region
};

// The flags and working values the driver keeps between commands.
struct DriverState {
  // Flags of the last fit.
  bool failed = false;
  bool fitted = false;
  bool advance_allowed = false;  // set after a stored fit, cleared when the ROI list ends
  bool left_fixed = false;       // the left boundary is kept; the width estimate is not taken at IL

  // The region of the next fit, and its options.
  int il = 0, ir = 0;
  double fwhm = 0.0;            // FWHM estimate, channels
  int hw = 0;                   // window width, channels
  int background_length = 0;    // m of the last fit (2*hw); 0 before the first
  RegionOptions options;

  // The last stored region.
  bool has_region = false;
  StoredRegion current;
  int last_ir = 0;              // its last channel
  double last_peak = 0.0;       // position of its last peak, channels

  // A run through the regions of interest.
  bool roi_running = false;
  int roi_index = -1;           // index in the ROI table of the ROI being fitted

  int regions_stored = 0;       // regions stored since the state was made
  int regions_not_stored = 0;   // fitted regions the log book refused since the state was made
  FitOutcome last_outcome = FitOutcome::nothing_to_advance;  // of the last step
  std::string last_message;     // its message text, "" for none (set with the outcome)
  // Last channel of a region whose peaks all fitted to nothing (nothing stored);
  // Auto goes on to the right of it. -1 when the last fit was not such a region.
  int empty_region_end = -1;
};

// The "Fit" command once its dialog is accepted: integrates, runs the ROI loop,
// or fits IL..IR (with Auto, IL to the last channel and then every next region
// until a fit fails or a stop is requested). `fwhm` is the FWHM estimate at IL
// (0 takes it from the width calibration).
// Returns the outcome of its last step (with Auto, the one that ended the run).
FitOutcome fit_region_command(FitEnvironment& env, DriverState& state, int il, int ir, double fwhm,
                              const RegionOptions& options);

// Fits the state's region and stores it (the pair of halves with the dual
// option).
FitOutcome fit_and_store_region(FitEnvironment& env, DriverState& state);

// The "Advance" command: the next region to the right of the last stored one
// (the next ROI in a ROI run).
FitOutcome advance_region(FitEnvironment& env, DriverState& state);

// Fits the first ROI whose end is not left of IL - 1, then the rest of it again
// and again until a fit fails. `stored` when a region of it was stored.
FitOutcome fit_roi_list(FitEnvironment& env, DriverState& state);

// Peak Integration of IL..IR (no model fit), stored as a region with one peak
// (both halves with the dual option).
FitOutcome integrate_peak(FitEnvironment& env, DriverState& state, int il, int ir);

// FWHM estimate at a channel: the width calibration, at least 2 channels.
double region_fwhm(const model::WidthCalibration& width, double channel);
// Window width: the integer nearest to FWHM + 0.5 (halves away from zero).
int window_width(double fwhm);

}  // namespace fit
