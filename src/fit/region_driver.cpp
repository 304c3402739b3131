#include "fit/region_driver.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include "fit/parameter_start.h"
#include "fit/fit_statistics.h"
#include "fit/least_squares.h"
#include "fit/peak_integration.h"
#include "fit/peak_quantities.h"
#include "fit/peak_search.h"
#include "fit/record_model.h"
#include "fit/region_refine.h"
#include "fit/start_estimates.h"
#include "platform/report_message.h"

namespace fit {

namespace {

constexpr int lowest_start_channel = 2;    // regions never start below this channel
constexpr int trimming_zone = 30;          // channels from the spectrum start where empty edges are trimmed
constexpr int trim_shift_windows = 5;      // after trimming IL moves this many windows further...
constexpr int trim_room_windows = 7;       // ...when the region is longer than this many windows
constexpr int fixed_region_span = 200;     // IR - IL of the largest fixed region
constexpr int residual_peak_limit = 9;     // a residual peak is added only while there are at most this many
constexpr double level_for_lowest = 100.0; // counts at a boundary from which it moves to the lowest count
constexpr double weightline_factor = 1.772;  // noughts scaled by 1.772*W0 with weightline
constexpr double resolution_limit = 0.7;  // FWHM: an added peak drawn closer to a neighbour is a shape, not a line
constexpr double dead_peak_fraction = 0.01;  // an amplitude below this part of its uncertainty is none

// Where a peak of the region came from: the search, the PeakList's preset
// entries (returned to the list when the peak is not used), or an earlier fit.
enum class PeakOrigin { search, preset, fitted, residual };

struct RegionPeak {
  double position = 0.0;         // region channel
  double amplitude = 0.0;        // counts per channel; 0 before the first attempt
  double sigma = 0.0;            // position uncertainty of the last attempt
  double reference_width = 0.0;  // W0 of the peak for the variable-width mode
  PeakOrigin origin = PeakOrigin::search;
  model::PeakEntry entry;           // the PeakList entry of a preset peak
};

// The region being fitted.
struct Region {
  int il = 0, ir = 0;
  double fwhm = 2.0;
  int hw = 3;
  double w0 = 1.2;
  int reach = 0;        // J, channels the search reaches left of the first peak
  int left_reach = 0;   // room kept for a tail left of the first peak
  int right_reach = 0;  // room kept right of the last peak
  bool fix = false;
  std::vector<RegionPeak> peaks;

  int channels() const { return ir - il + 1; }
};

// The results of one accepted attempt, kept so that a worse one can be undone.
struct Attempt {
  int il = 0, ir = 0;
  FitWorkspace ws;
  FitStatistics stats;
  std::vector<RegionPeak> peaks;
  MinimiseExit exit = MinimiseExit::converged;  // how its minimisation ended
};

// One fit in progress: its environment, its copy of the settings and the half
// of the spectrum it reads.
struct FitContext {
  FitEnvironment& env;
  DriverState& state;
  FitSettings settings;              // this region's copy (weightline scales two noughts)
  const model::Spectrum& counts;  // the half fitted
  const model::Spectrum& weights; // the half whose counts give the weights
  bool second_half = false;
  int last = 0;                      // last channel of the half
  std::vector<model::PeakEntry> taken;  // preset entries taken out of the PeakList
};

int last_channel(const model::Spectrum& s) { return s.channels - 1; }

// The one place where a step's outcome is recorded and told: the outcome and its
// message go into the state, and the message is shown when `show` says so.
FitOutcome conclude(DriverState& st, FitOutcome outcome, bool show, LogStatus log_status = LogStatus::ok,
                    const std::string& log_path = {}) {
  st.last_outcome = outcome;
  st.last_message = fit_outcome_message(outcome, log_status, log_path);
  if (show && !st.last_message.empty()) platform::report_message(platform::message_error, st.last_message);
  return outcome;
}

// A step that stored nothing: the flags of a failed fit, and the outcome.
FitOutcome refuse(DriverState& st, FitOutcome outcome, bool show, LogStatus log_status = LogStatus::ok,
                  const std::string& log_path = {}) {
  st.failed = true;
  st.fitted = false;
  if (outcome == FitOutcome::log_failed) ++st.regions_not_stored;
  return conclude(st, outcome, show, log_status, log_path);
}

// A failed fit of a region: shown unless in a ROI run, which goes on quietly to
// its next region (a skipped region is shown in any case).
bool fail(FitContext& c, FitOutcome outcome, bool also_in_roi = false) {
  (void)refuse(c.state, outcome, !uses_rois(c.state.options.mode) || also_in_roi);
  return false;
}

// Returns the preset entries of unused peaks to the PeakList.
void give_back(FitContext& c, const RegionPeak& p) {
  if (p.origin == PeakOrigin::preset) {
    c.env.peaks.insert(p.entry);
    std::erase_if(c.taken, [&](const model::PeakEntry& e) {
      return e.position == p.entry.position && e.sigma == p.entry.sigma && e.log_offset == p.entry.log_offset;
    });
  }
}
void give_back_all(FitContext& c) {
  for (const model::PeakEntry& e : c.taken) c.env.peaks.insert(e);
  c.taken.clear();
}

void shift_region(Region& g, int new_il) {
  const int d = g.il - new_il;
  for (RegionPeak& p : g.peaks) p.position += d;
  g.il = new_il;
}

int lowest_count_channel(const model::Spectrum& s, int a, int b) {
  if (b < a) std::swap(a, b);
  int best = a;
  for (int ch = a + 1; ch <= b; ++ch)
    if (model::channel_count(s, ch) < model::channel_count(s, best)) best = ch;
  return best;
}

double absolute(const Region& g, double position) { return g.il + position - 1.0; }

// Peak search and take-over of the starting peaks from the PeakList: the peaks
// found are entered as preset entries, then every entry from IL to the end of
// the search is taken (at most 15). Preset entries leave the list; those of
// earlier fits stay.
bool find_peaks(FitContext& c, Region& g) {
  SearchRequest request;
  request.il = g.il;
  request.ir = g.ir;
  request.hw = g.hw;
  request.sigma = c.settings.sigma_peak_search;
  request.reach = std::abs(g.reach);
  request.fix = g.fix;
  const SearchResult found = search_peaks(c.counts, c.env.width, request);

  // The PeakList with the peaks of the search, to see what the insert rule keeps.
  model::PeakList pool = c.env.peaks;
  for (int ch : found.channels) {
    model::PeakEntry e;
    e.position = static_cast<float>(ch);
    e.sigma = static_cast<float>(search_peak_sigma);
    pool.insert(e);
  }
  std::vector<model::PeakEntry> start;
  double right_end = found.right_end;
  for (const model::PeakEntry& e : pool.entries()) {
    if (e.position < g.il || e.position > right_end) continue;
    if (start.empty() && !g.fix)
      right_end = std::min(right_end, std::floor(static_cast<double>(e.position)) - std::abs(g.reach) +
                                          fitted_region_limit);
    if (e.position > right_end) break;
    start.push_back(e);
    if (static_cast<int>(start.size()) == region_peak_limit) break;
  }
  if (start.empty()) return false;

  const auto is_search_peak = [&](const model::PeakEntry& e) {
    return e.is_preset() && e.sigma == static_cast<float>(search_peak_sigma) &&
           std::find(found.channels.begin(), found.channels.end(), static_cast<int>(e.position)) !=
               found.channels.end() &&
           e.position == std::floor(e.position);
  };
  g.peaks.clear();
  for (const model::PeakEntry& e : start) {
    RegionPeak p;
    p.position = e.position - g.il + 1.0;
    p.reference_width = region_fwhm(c.env.width, e.position) / fwhm_per_width;
    if (!e.is_preset()) {
      p.origin = PeakOrigin::fitted;
    } else if (is_search_peak(e)) {
      p.origin = PeakOrigin::search;
    } else {
      // A preset entry of the list: it leaves the list while the region uses it.
      p.origin = PeakOrigin::preset;
      p.entry = e;
      const auto& list = c.env.peaks.entries();
      for (std::size_t i = 0; i < list.size(); ++i) {
        const model::PeakEntry& x = list[i];
        if (x.position == e.position && x.sigma == e.sigma && x.log_offset == e.log_offset) {
          c.env.peaks.remove(static_cast<int>(i));
          c.taken.push_back(e);
          break;
        }
      }
    }
    g.peaks.push_back(p);
  }

  // The region around the peaks found (not for a fixed region).
  if (!g.fix) {
    const int first = static_cast<int>(std::floor(absolute(g, g.peaks.front().position)));
    int il = g.il;
    if (c.state.left_fixed) {
      il = std::max(g.il, first - std::abs(g.reach));
    } else if (first - 2 * g.hw >= g.il) {
      // At the lowest count between 3*hw (where there is room) and 2*hw left of
      // the first peak, so that the region starts on the background.
      il = lowest_count_channel(c.counts, std::max(g.il, first - 3 * g.hw), first - 2 * g.hw);
    }
    shift_region(g, il);
    if (!found.cut) g.ir = std::min({static_cast<int>(right_end), g.il + fitted_region_limit - 1, c.last});
  }
  return true;
}

// Boundaries fitted to the peaks: room for the first peak's tail on the left
// (never into the previous region), room on the right, at most 160 channels; a
// boundary on a high count moves to the lowest count nearby.
void adjust_boundaries(FitContext& c, Region& g) {
  const model::Spectrum& s = c.counts;
  int floor_il = lowest_start_channel;
  if (c.state.has_region && !c.second_half && c.state.last_ir < g.il) floor_il = std::max(floor_il, c.state.last_ir);
  const int old_il = g.il;
  int il = static_cast<int>(std::floor(absolute(g, g.peaks.front().position))) - g.left_reach;
  if (il < old_il && !c.state.left_fixed) {
    il = std::max(il, floor_il);
    if (il < old_il && model::channel_count(s, il) >= level_for_lowest) il = lowest_count_channel(s, il, old_il);
    if (il < old_il) shift_region(g, il);
  }

  // Peaks that do not fit into the largest region go, the last first.
  const auto needed_end = [&] {
    return static_cast<int>(std::ceil(absolute(g, g.peaks.back().position))) + g.right_reach;
  };
  while (g.peaks.size() > 1 && needed_end() > g.il + fitted_region_limit - 1) {
    give_back(c, g.peaks.back());
    g.peaks.pop_back();
  }
  if (g.peaks.size() == 1 && needed_end() > g.il + fitted_region_limit - 1) {
    const int centre = static_cast<int>(std::lround(absolute(g, g.peaks.front().position)));
    shift_region(g, std::max(centre - fitted_region_limit / 2, lowest_start_channel));
  }

  const int last_peak = static_cast<int>(std::ceil(absolute(g, g.peaks.back().position)));
  int ir = std::min({needed_end(), g.il + fitted_region_limit - 1, c.last});
  if (model::channel_count(s, ir) >= level_for_lowest)
    ir = lowest_count_channel(s, std::min(last_peak + 2 * g.hw, ir), ir);
  g.ir = std::max(ir, g.il + 1);
}

// Counts and weights of the region into the workspace.
void load_counts(FitContext& c, const Region& g, FitWorkspace& ws) {
  if (!c.second_half) {
    (void)load_region(ws, c.counts, g.il, g.ir);
    return;
  }
  std::vector<double> y, sigma;
  for (int ch = g.il; ch <= g.ir; ++ch) {
    y.push_back(model::channel_count(c.counts, ch));
    sigma.push_back(channel_weight(c.weights, ch));
  }
  (void)load_region(ws, y, sigma);
}

// One channel more on each side, for a region with fewer channels than parameters.
bool widen(FitContext& c, Region& g) {
  if (g.channels() + 2 > max_fit_channels) return false;
  const int il = std::max(g.il - 1, lowest_start_channel);
  const int ir = std::min(g.ir + 1, c.last);
  if (il == g.il && ir == g.ir) return false;
  shift_region(g, il);
  g.ir = ir;
  return true;
}

std::vector<StartPeak> start_peaks(const FitContext& c, const Region& g) {
  std::vector<StartPeak> out;
  for (const RegionPeak& p : g.peaks) {
    StartPeak s;
    s.position = p.position;
    s.amplitude = 0.0;  // every attempt derives the amplitudes from the counts again
    s.reference_width = c.settings.width_mode == 1 ? p.reference_width : 0.0;
    out.push_back(s);
  }
  return out;
}

// Uncertainty of the distance between the positions of peaks k and k + 1 from the
// covariance of the fit; 0 when either position is held or the variance is not
// positive.
double distance_sigma(const FitStatistics& stats, const ParameterLayout& layout, std::size_t k) {
  const int a = layout.position_index[k], b = layout.position_index[k + 1];
  if (a < 0 || b < 0 || a >= layout.free_count || b >= layout.free_count) return 0.0;
  const double v = (stats.covariance[packed_index(a, a)] + stats.covariance[packed_index(b, b)] -
                    2.0 * stats.covariance[packed_index(a, b)]) *
                   stats.chi2r;
  return v > 0.0 ? std::sqrt(v) : 0.0;
}

// Removes the peaks that the fit ran to nothing: an area that is not positive,
// an amplitude next to zero (below dead_peak_fraction of its own uncertainty:
// H = q^2 has no gradient at 0, so a peak that ran there stays there and would
// be stored as "0 +- x"), or, beside other peaks, an area smaller than its own
// uncertainty. Such a component is not supported by the counts (dropping it
// raises chi-square by less than one, for two or three parameters fewer) and,
// left in, it takes counts and position freedom from its neighbours. A region's
// only peak is kept down to the first two rules (a known line may be weak).
// Returns true when a peak went.
bool drop_dead_peaks(FitContext& c, Region& g, const FitWorkspace& ws, const FitStatistics& stats) {
  const RegionModel& m = stats.values;
  const std::vector<PeakResult> results = derive_peak_quantities(ws, stats, g.il, false, model::EnergyCalibration{});
  const std::size_t count = g.peaks.size();
  std::vector<bool> dead(count, false);
  std::size_t strongest = 0;
  bool strongest_alive = false;
  for (std::size_t k = 0; k < count; ++k) {
    const double area = peak_area(m, static_cast<int>(k));
    const bool nothing = !(area > 0.0) || !std::isfinite(area) || m.amplitude[k] < dead_peak_fraction * stats.amplitude_sigma[k];
    dead[k] = nothing || (count > 1 && k < results.size() && area < results[k].sigma_area);
    if (!nothing && (!strongest_alive || area > peak_area(m, static_cast<int>(strongest)))) {
      strongest = k;
      strongest_alive = true;
    }
  }
  // When every one of several went by the last rule, the strongest one stays.
  if (strongest_alive && std::all_of(dead.begin(), dead.end(), [](bool d) { return d; })) dead[strongest] = false;
  if (std::none_of(dead.begin(), dead.end(), [](bool d) { return d; })) return false;
  std::vector<RegionPeak> alive;
  for (std::size_t k = 0; k < count; ++k) {
    if (dead[k]) {
      give_back(c, g.peaks[k]);
      continue;
    }
    RegionPeak p = g.peaks[k];
    p.position = m.position[k];
    alive.push_back(p);
  }
  g.peaks = std::move(alive);
  return true;
}

// True when the peak `added` of a fit lies closer to a neighbour than
// resolution_limit of their mean FWHM. Two lines that close sum to one
// bell-shaped line a little wider than either (Sparrow's limit, where the dip
// vanishes for equal lines, is 0.85 FWHM), so a peak that the residual search
// put further off and the fit drew that close is taken for a shape the model
// lacks — the high-energy side of an intense line, a Doppler-broadened
// annihilation line — not for a second line: on real NAA spectra such
// components sat 0.4-0.65 FWHM beside lines of 1e5 counts and took a tenth of
// their areas. Lines that close are still kept when the search finds both.
bool unresolved_addition(const RegionModel& m, int added) {
  const double limit = resolution_limit;
  if (added < 0 || added >= m.peaks) return false;
  const auto a = static_cast<std::size_t>(added);
  for (int j : {added - 1, added + 1}) {
    if (j < 0 || j >= m.peaks) continue;
    const auto b = static_cast<std::size_t>(j);
    if (std::fabs(m.position[a] - m.position[b]) < limit * fwhm_per_width * 0.5 * (m.width[a] + m.width[b])) return true;
  }
  return false;
}

// The attempts of a region. On success `out` holds the accepted attempt and
// `attempts` the number made.
bool run_attempts(FitContext& c, Region& g, bool single_attempt, Attempt& out, int& attempts) {
  const bool auto_mode = runs_on(c.state.options.mode);
  const int tries = single_attempt ? 1 : std::max(c.state.options.tries, 1);
  const MinimiseLimits limits = minimise_limits(c.settings);
  BackgroundShape shape;
  int added = -1;  // index of the peak the residual search added for this attempt
  std::optional<Attempt> saved;
  Attempt current;
  FitWorkspace& ws = current.ws;
  int t = 0;
  for (;;) {
    ++t;
    // Initialise; a region with fewer channels than parameters is widened.
    for (;;) {
      load_counts(c, g, ws);
      const std::vector<StartPeak> peaks = start_peaks(c, g);
      BackgroundShape trial = shape;
      const FitStart start = make_fit_start(ws, c.settings, {g.hw, g.fwhm, g.w0}, peaks, trial);
      const StartStatus status = begin_attempt(ws, c.settings, start);
      if (status == StartStatus::ready) {
        shape = trial;
        break;
      }
      if (status == StartStatus::too_many_parameters && g.peaks.size() > 1) {
        give_back(c, g.peaks.back());
        g.peaks.pop_back();
        continue;
      }
      if (status == StartStatus::too_few_channels) {
        if ((g.fix && !auto_mode) || !widen(c, g)) return fail(c, FitOutcome::too_short);
        continue;
      }
      if (status == StartStatus::bad_shape)
        return fail(c, FitOutcome::bad_settings);
      return fail(c, FitOutcome::start_failed);
    }

    current.exit = minimise(ws, limits, c.env.progress).exit;
    evaluate_at_state(ws);  // the minimiser's last evaluation may have been a trial point
    current.stats = fit_statistics(ws, c.settings);
    current.il = g.il;
    current.ir = g.ir;

    // Peaks that the fit ran to nothing are dropped and the region fitted again
    // without them (an attempt that is neither kept nor compared).
    if (drop_dead_peaks(c, g, ws, current.stats)) {
      added = -1;
      if (g.peaks.empty()) {
        c.state.empty_region_end = g.ir;
        // Quietly in Auto, which goes on right of the region.
        (void)refuse(c.state, FitOutcome::no_peaks, !runs_on(c.state.options.mode) && !uses_rois(c.state.options.mode));
        return false;
      }
      continue;
    }

    // A worse attempt is undone and ends the fit.
    // So is one whose added peak the fit drew closer to a neighbour than two
    // lines can be told apart.
    if (t > 1 && saved && (current.stats.chi2r > saved->stats.chi2r || unresolved_addition(current.stats.values, added))) {
      g.il = saved->il;
      g.ir = saved->ir;
      g.peaks = saved->peaks;
      break;
    }
    const RegionModel& m = current.stats.values;
    for (std::size_t k = 0; k < g.peaks.size(); ++k) {
      g.peaks[k].position = m.position[k];
      g.peaks[k].amplitude = m.amplitude[k];
      g.peaks[k].sigma = current.stats.position_sigma[k];
    }
    current.peaks = g.peaks;
    saved = current;

    // Peaks closer than the uncertainty of their distance become one.
    if (g.peaks.size() > 1) {
      std::vector<RefinePeak> refine;
      for (const RegionPeak& p : g.peaks) refine.push_back({p.position, p.sigma, p.amplitude});
      for (std::size_t k = 0; k + 1 < refine.size(); ++k)
        refine[k].next_distance_sigma = distance_sigma(current.stats, ws.layout, k);
      if (merge_unseparated_peaks(refine)) {
        std::vector<RegionPeak> merged;
        for (const RefinePeak& r : refine) {
          const auto same = std::find_if(g.peaks.begin(), g.peaks.end(),
                                         [&](const RegionPeak& p) { return p.position == r.position; });
          RegionPeak p = same != g.peaks.end() ? *same : RegionPeak{};
          p.amplitude = r.amplitude;
          merged.push_back(p);
        }
        g.peaks = std::move(merged);
        continue;
      }
    }

    if (is_within_limit(current.stats) || t >= tries || static_cast<int>(g.peaks.size()) > residual_peak_limit) break;

    // A peak where the residuals show one.
    std::vector<RefinePeak> refine;
    for (const RegionPeak& p : g.peaks) refine.push_back({p.position, p.sigma, p.amplitude});
    const ResidualPeak extra = residual_search(ws, refine, g.hw, c.settings.sigma_residual_search);
    if (!extra.found) break;
    RegionPeak p;
    p.position = extra.position;
    p.amplitude = extra.amplitude;
    p.reference_width = g.w0;
    p.origin = PeakOrigin::residual;
    const auto at = std::lower_bound(g.peaks.begin(), g.peaks.end(), p.position,
                                     [](const RegionPeak& a, double x) { return a.position < x; });
    const bool first = at == g.peaks.begin();
    added = static_cast<int>(at - g.peaks.begin());
    g.peaks.insert(at, p);
    if (first && !g.fix && !c.state.left_fixed && g.channels() < fitted_region_limit) {
      // Room for the new first peak's tail.
      const int wanted = g.left_reach + 1 - static_cast<int>(std::ceil(p.position));
      int floor_il = lowest_start_channel;
      if (c.state.has_region && !c.second_half && c.state.last_ir < g.il) floor_il = std::max(floor_il, c.state.last_ir);
      const int move = std::min({wanted, fitted_region_limit - g.channels(), g.il - floor_il});
      if (move > 0) shift_region(g, g.il - move);
    }
  }
  out = std::move(*saved);
  g.il = out.il;
  g.ir = out.ir;
  g.peaks = out.peaks;
  attempts = t;
  return true;
}

// Sizing, search, boundaries and attempts of the state's region (first half).
bool fit_region(FitContext& c, Region& g, Attempt& result, int& attempts) {
  DriverState& st = c.state;
  const bool fix = st.options.fix;
  g.fix = fix;
  g.il = std::max(st.il, lowest_start_channel);
  g.ir = st.ir;
  if (g.ir - g.il <= st.background_length) return fail(c, FitOutcome::channels_below_background);
  if (!st.left_fixed) st.fwhm = region_fwhm(c.env.width, g.il);
  g.fwhm = st.fwhm;
  g.hw = window_width(g.fwhm);
  g.ir = std::min(g.ir, c.last);
  if (g.ir <= g.il) return fail(c, FitOutcome::empty_region);

  if (!fix && g.il <= trimming_zone) {
    const TrimmedRegion t = trim_empty_edges(c.counts, g.il, g.ir, g.hw);
    if (t.il >= t.ir) return fail(c, FitOutcome::mostly_zeroes, true);
    const bool moved = t.il != g.il;
    g.il = t.il;
    g.ir = t.ir;
    if (moved && g.il + trim_room_windows * g.hw < g.ir) {
      g.il += trim_shift_windows * g.hw;
      st.left_fixed = true;
    }
  }
  if (fix) {
    g.reach = -(g.channels());
    if (g.ir - g.il > fixed_region_span) g.ir = g.il + fixed_region_span;
  } else {
    g.reach = static_cast<int>(2.0 * g.fwhm * (c.settings.max_c + c.settings.b0));
  }

  if (!find_peaks(c, g)) return fail(c, FitOutcome::no_peaks);

  g.fwhm = st.fwhm = region_fwhm(c.env.width, 0.5 * (g.il + g.ir));
  g.hw = window_width(g.fwhm);
  g.w0 = g.fwhm / fwhm_per_width;
  st.background_length = 2 * g.hw;
  g.left_reach = static_cast<int>(std::lround((2.0 + c.settings.b0) * 2.0 * g.hw + 0.5));
  g.right_reach = static_cast<int>(std::lround(2.0 * 2.0 * g.hw + 0.5));
  if (!fix) adjust_boundaries(c, g);

  if (c.env.weightline) {
    const double scale = weightline_factor * g.w0;
    c.settings.a0 = static_cast<float>(c.settings.a0 * scale);
    c.settings.step_nought = static_cast<float>(c.settings.step_nought * scale);
  }
  if (!run_attempts(c, g, false, result, attempts)) return false;

  const RegionModel& m = result.stats.values;
  if (!st.left_fixed && m.peaks > 0) {
    double w = 0.0;
    for (int k = 0; k < m.peaks; ++k) w += m.width[static_cast<std::size_t>(k)];
    st.fwhm = fwhm_per_width * w / m.peaks;
  }
  st.left_fixed = false;
  st.hw = g.hw;
  st.il = g.il;
  st.ir = g.ir;
  st.failed = false;
  st.fitted = true;
  return true;
}

// The second half of a dual spectrum: the same region with the first half's
// peaks and weights, one attempt, boundaries kept. The flags and the message of
// the first half stay.
bool fit_second_half(FitContext& first, const Region& g1, Attempt& result) {
  model::Spectrum other = first.env.spectrum;
  other.selected_half = 0;
  FitContext second{first.env, first.state, first.settings, other, first.counts, true, first.last, {}};
  Region g = g1;
  g.fix = true;
  for (RegionPeak& p : g.peaks) {
    p.amplitude = 0.0;
    p.origin = PeakOrigin::fitted;
  }
  int attempts = 0;
  const DriverState kept = first.state;
  const bool ok = run_attempts(second, g, true, result, attempts);
  first.state.failed = kept.failed;
  first.state.fitted = kept.fitted;
  first.state.last_outcome = kept.last_outcome;
  first.state.last_message = kept.last_message;
  return ok;
}

RegionBlock block_of(const FitContext& c, const Attempt& a, int attempts, int channel_shift) {
  RegionBlock block;
  block.peaks = derive_peak_quantities(a.ws, a.stats, a.il, c.env.weightline, c.env.energy);
  for (PeakResult& p : block.peaks) p.position += static_cast<float>(channel_shift);
  record_region(a.ws, a.stats, c.settings, a.il + channel_shift, block.region);
  block.region.attempts = static_cast<std::int16_t>(attempts);
  return block;
}

void after_store(FitEnvironment& env, DriverState& st, const StoredRegion& stored) {
  st.has_region = true;
  st.current = stored;
  st.advance_allowed = true;
  st.last_ir = stored.block.region.ir;
  st.last_peak = stored.block.peaks.empty() ? stored.block.region.ir : stored.block.peaks.back().position;
  ++st.regions_stored;
  if (env.energy.mode == model::energy_fitted) {
    std::vector<model::FittedPosition> fitted;
    for (const model::PeakEntry& e : env.peaks.entries())
      if (!e.is_preset()) fitted.push_back({e.position, e.sigma});
    (void)update_fitted_energy_points(env.energy, env.width, fitted);
  }
  if (env.region_stored) env.region_stored(stored);
}

// The first half of the spectrum as the fit reads it.
// The copy is made only for a dual spectrum whose other half is selected, so that
// a region of an ordinary spectrum does not allocate and clear a channel buffer.
const model::Spectrum& first_half(const model::Spectrum& s, std::optional<model::Spectrum>& copy) {
  if (!s.dual || s.selected_half == 1) return s;
  copy = s;
  copy->selected_half = 1;
  return *copy;
}

}  // namespace

RegionMode region_mode(bool auto_box, bool roi_box, bool integrate_box) {
  if (integrate_box) return RegionMode::integrate;
  if (roi_box) return auto_box ? RegionMode::roi_all : RegionMode::roi;
  return auto_box ? RegionMode::automatic : RegionMode::single;
}

double region_fwhm(const model::WidthCalibration& width, double channel) {
  return std::max(fwhm_at(width, channel), min_region_fwhm);
}

int window_width(double fwhm) { return static_cast<int>(std::lround(fwhm + 0.5)); }

FitOutcome fit_and_store_region(FitEnvironment& env, DriverState& state) {
  const std::clock_t started = std::clock();
  std::optional<model::Spectrum> copy;
  const model::Spectrum& half = first_half(env.spectrum, copy);
  state.empty_region_end = -1;
  FitContext c{env, state, env.settings, half, half, false, last_channel(half), {}};
  Region g;
  Attempt result;
  int attempts = 0;
  if (!fit_region(c, g, result, attempts)) {
    give_back_all(c);
    return state.last_outcome;
  }

  StoredRegion stored;
  stored.block = block_of(c, result, attempts, 0);
  stored.summary.attempts = attempts;
  stored.summary.exit = result.exit;
  LogStatus status = LogStatus::ok;
  Attempt second;
  if (env.spectrum.dual && fit_second_half(c, g, second)) {
    // Positions over both halves; energies from the position within the half.
    stored.paired = true;
    stored.second = block_of(c, second, 1, half.channels);
    status = env.log.append_region_pair(stored.block, stored.second, env.peaks, &stored.offset,
                                        &stored.second_offset);
  } else {
    status = env.log.append_region(stored.block, env.peaks, &stored.offset);
  }
  if (status != LogStatus::ok) {
    give_back_all(c);
    return refuse(state, FitOutcome::log_failed, true, status, env.log.path());
  }
  c.taken.clear();
  stored.summary.cpu_seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
  after_store(env, state, stored);
  return conclude(state, FitOutcome::stored, false);
}

FitOutcome advance_region(FitEnvironment& env, DriverState& state) {
  if (!state.advance_allowed) return FitOutcome::nothing_to_advance;
  if (uses_rois(state.options.mode)) {
    if (state.roi_index >= 0 && state.roi_index < model::roi_capacity)
      state.il = env.spectrum.rois.entries[static_cast<std::size_t>(state.roi_index)].end + 2;
    return fit_roi_list(env, state);
  }
  if (!state.has_region) return FitOutcome::nothing_to_advance;
  state.options.fix = false;
  const int previous_il = state.current.block.region.il;
  int il = state.last_ir - state.hw + 1;
  il = std::max(il, static_cast<int>(std::ceil(state.last_peak + 2.0 * state.hw)));
  if (il <= previous_il) return FitOutcome::nothing_to_advance;
  state.il = il;
  state.ir = last_channel(env.spectrum);
  state.left_fixed = false;
  state.fwhm = region_fwhm(env.width, il);
  state.hw = window_width(state.fwhm);
  return fit_and_store_region(env, state);
}

FitOutcome fit_roi_list(FitEnvironment& env, DriverState& state) {
  const model::RoiTable& table = env.spectrum.rois;
  const int last = last_channel(env.spectrum);
  int count = 0;
  while (count < model::roi_capacity && table.entries[static_cast<std::size_t>(count)].used() &&
         table.entries[static_cast<std::size_t>(count)].start < last)
    ++count;
  if (count == 0) {
    state.roi_running = false;
    state.advance_allowed = false;
    return conclude(state, FitOutcome::no_roi, true);
  }
  int index = 0;
  while (index < count && table.entries[static_cast<std::size_t>(index)].end < state.il - 1) ++index;
  if (index == count) {
    state.roi_running = false;
    state.advance_allowed = false;
    return conclude(state, FitOutcome::no_more_roi, true);
  }
  const model::RoiEntry roi = table.entries[static_cast<std::size_t>(index)];
  state.roi_running = true;
  state.roi_index = index;
  state.il = roi.start;
  state.ir = std::min<int>(roi.end, last);
  state.fwhm = region_fwhm(env.width, roi.start);
  bool any = false;
  for (;;) {
    state.left_fixed = true;
    if (fit_and_store_region(env, state) != FitOutcome::stored) break;
    any = true;
    const int next = state.last_ir - state.hw + 1;
    if (next <= state.il || next >= roi.end) break;
    state.il = next;
    state.ir = std::min<int>(roi.end, last);
  }
  state.left_fixed = false;
  state.advance_allowed = true;
  state.roi_index = index;
  // The outcome of the region fit that ended the ROI stays in the state.
  if (!any) return conclude(state, FitOutcome::no_roi_peaks, true);
  return FitOutcome::stored;
}

FitOutcome integrate_peak(FitEnvironment& env, DriverState& state, int il, int ir) {
  const std::clock_t started = std::clock();
  std::optional<model::Spectrum> copy;
  const model::Spectrum& half = first_half(env.spectrum, copy);
  il = std::max(il, 0);
  ir = std::min(ir, last_channel(half));
  PeakIntegral integral;
  const IntegrationStatus status = integrate_counts(half, il, ir, integral);
  if (status == IntegrationStatus::too_short) return refuse(state, FitOutcome::too_short, true);
  if (status == IntegrationStatus::no_net) return refuse(state, FitOutcome::no_net_counts, true);

  StoredRegion stored;
  stored.block = integral_block(integral, il, ir, env.energy);
  LogStatus log_status = LogStatus::ok;
  PeakIntegral other;
  model::Spectrum second = env.spectrum;
  second.selected_half = 0;
  if (env.spectrum.dual && integrate_counts(second, il, ir, other) == IntegrationStatus::done) {
    stored.paired = true;
    stored.second = integral_block(other, il, ir, env.energy, half.channels);
    log_status = env.log.append_region_pair(stored.block, stored.second, env.peaks, &stored.offset,
                                            &stored.second_offset);
  } else {
    log_status = env.log.append_region(stored.block, env.peaks, &stored.offset);
  }
  if (log_status != LogStatus::ok) return refuse(state, FitOutcome::log_failed, true, log_status, env.log.path());
  state.failed = false;
  state.fitted = true;
  state.hw = window_width(integral.fwhm);
  stored.summary.cpu_seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
  after_store(env, state, stored);
  return conclude(state, FitOutcome::stored, false);
}

FitOutcome fit_region_command(FitEnvironment& env, DriverState& state, int il, int ir, double fwhm,
                              const RegionOptions& options) {
  if (options.mode == RegionMode::integrate) {
    state.options = options;
    return integrate_peak(env, state, il, ir);
  }
  if (uses_rois(options.mode) && state.roi_running && state.advance_allowed) {
    platform::report_message(platform::message_information, "ROI switch is ON!");
    state.last_message = "ROI switch is ON!";
    return advance_region(env, state);
  }
  state.options = options;
  state.roi_running = false;
  state.il = il;
  state.ir = runs_on(options.mode) ? last_channel(env.spectrum) : ir;
  state.fwhm = fwhm > 0.0 ? fwhm : region_fwhm(env.width, std::max(il, 0));
  state.hw = window_width(state.fwhm);
  state.failed = true;
  state.fitted = false;
  state.left_fixed = true;

  FitOutcome outcome = uses_rois(options.mode) ? fit_roi_list(env, state) : fit_and_store_region(env, state);
  if (!runs_on(options.mode)) return outcome;
  for (;;) {
    const bool skip = !uses_rois(options.mode) && outcome != FitOutcome::stored && state.empty_region_end >= 0;
    if (!skip && (uses_rois(options.mode) ? !state.advance_allowed : outcome != FitOutcome::stored)) break;
    if (env.stop_requested && env.stop_requested()) break;
    if (skip) {
      // A region whose only peaks fitted to nothing: the next region starts
      // right of it, as after a stored one.
      const int next = state.empty_region_end - state.hw + 1;
      if (next <= state.il) break;
      state.il = next;
      state.ir = last_channel(env.spectrum);
      state.left_fixed = false;
      state.fwhm = region_fwhm(env.width, next);
      state.hw = window_width(state.fwhm);
      outcome = fit_and_store_region(env, state);
      continue;
    }
    outcome = advance_region(env, state);
  }
  return outcome;
}

}  // namespace fit
