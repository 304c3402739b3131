// The fit objective F and its gradient over a whole region, peak by peak.
//
// Every term of a peak is non-zero only over a run of channels that its cut-off
// fixes: the Gaussian where |u| < 3.73, the skew tail where z < 4.7 and
// |x/(B*W)| < 13.82, the step where y < 4.7 and the long tail where zL < 4.7 and
// |x/(V*W)| < 13.82; each erfc factor is exactly 1 (derivative 0) where its
// argument is <= -4. The runs are found once per evaluation from the same
// expressions the channel-by-channel model tests, and each term is then
// evaluated only over its run, in a loop without cut-off tests, with its
// exponential carried from channel to channel. The value and the derivative
// terms of every channel are the same operations as those of the single-channel
// model (peak_model.cpp), done in the same order, so that the two agree to the
// last bit and a fit does not depend on which of them computed it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fit/gradient_rows.h"
#include "fit/half_erfc.h"
#include "fit/half_erfc_run.h"
#include "fit/peak_model.h"
#include "fit/region_channels.h"

namespace fit {

namespace {

constexpr int anchor_channels = 32;  // a carried exponential is computed afresh this often
constexpr double erfc_one_below = -4.0;  // F(z) = 1 and F'(z) = 0 for z <= -4

// Channels first..last (counted from 1); empty when first > last.
struct Run {
  int first = 1, last = 0;
  bool empty() const { return first > last; }
  bool contains(int i) const { return i >= first && i <= last; }
};

Run intersect(Run a, Run b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// Smallest run holding both (a run that is empty adds nothing).
Run hull(Run a, Run b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// floor(c) and ceil(c) kept inside [lo - 1, hi + 1] (lo >= 1), for a start of
// the boundary search: inside, c > 0 and the conversion to int, which cuts
// towards zero, is the floor (cheaper than std::floor without SSE4.1).
int floor_channel(double c, int lo, int hi) {
  if (!(c > lo - 1)) return lo - 1;  // also for NaN
  if (c > hi + 1) return hi + 1;
  return static_cast<int>(c);
}
int ceil_channel(double c, int lo, int hi) {
  if (!(c > lo - 1)) return lo - 1;
  if (c > hi + 1) return hi + 1;
  const int t = static_cast<int>(c);
  return t < c ? t + 1 : t;
}

// The argument a(i) = (i - p)*scale + shift of a term at channel i, computed as
// the model computes it; length = 1/scale (channels per unit of a) places the
// search for the channel where a reaches a limit.
struct Argument {
  double p, scale, shift, length;
  double at(int i) const { return (i - p) * scale + shift; }
  double channel_of(double a) const { return p + (a - shift) * length; }
};

// The channels of `within` at which a(i) lies strictly between `low` and
// `high`. With scale > 0, a(i) never falls as i rises, so these form one run;
// its ends are found by testing a(i) itself next to the channel where the
// real-valued a reaches each limit.
[[gnu::always_inline]] inline Run channels_between(Run within, const Argument& a, double low, double high) {
  if (within.empty()) return within;
  const int lo = within.first, hi = within.last;
  int first = lo;
  if (low > -std::numeric_limits<double>::infinity()) {
    first = std::clamp(ceil_channel(a.channel_of(low), lo, hi), lo, hi + 1);
    if (first > lo && a.at(first - 1) > low) {
      do --first;
      while (first > lo && a.at(first - 1) > low);
    } else {
      while (first <= hi && !(a.at(first) > low)) ++first;
    }
  }
  int last = std::clamp(floor_channel(a.channel_of(high), lo, hi), lo - 1, hi);
  if (last < hi && a.at(last + 1) < high) {
    do ++last;
    while (last < hi && a.at(last + 1) < high);
  } else {
    while (last >= lo && !(a.at(last) < high)) --last;
  }
  return {first, last};
}

// exp(-a(i)^2) for the channels first..last into out (index i - 1): from one
// channel to the next the value is multiplied by exp(-(2*a*alpha + alpha^2)),
// alpha = a.scale, which itself is multiplied by k = exp(-2*alpha^2); computed
// afresh at the first channel and every 32 channels so that rounding cannot grow.
void square_exps(const Argument& a, double k, int first, int last, double* out) {
  const double alpha = a.scale;
  for (int start = first; start <= last; start += anchor_channels) {
    const double at = a.at(start);
    double value = std::exp(-at * at);
    double ratio = std::exp(-(2.0 * at * alpha + alpha * alpha));
    out[start - 1] = value;
    const int end = std::min(last, start + anchor_channels - 1);
    for (int i = start + 1; i <= end; ++i) {
      value *= ratio;
      ratio *= k;
      out[i - 1] = value;
    }
  }
}

// exp(a(i)) for the channels first..last into out: multiplied by f = exp(a.scale)
// from one channel to the next, computed afresh as above.
void linear_exps(const Argument& a, double f, int first, int last, double* out) {
  for (int start = first; start <= last; start += anchor_channels) {
    double value = std::exp(a.at(start));
    out[start - 1] = value;
    const int end = std::min(last, start + anchor_channels - 1);
    for (int i = start + 1; i <= end; ++i) {
      value *= f;
      out[i - 1] = value;
    }
  }
}

// Shared shape values of the region.
struct Shape {
  double skew_a, inv_b, skew_offset;
  double step, tail, inv_v, tail_offset;
  bool tied, has_step, has_tail;
};

// Where the terms of one peak are non-zero, over the region's channels 1..N.
// Each erfc run is split where its argument passes -4: left of that the factor
// is exactly 1 and its derivative 0.
struct PeakRuns {
  Run reach;       // every channel left of the peak's right reach
  int quiet_last;  // 1..quiet_last: only the step at its full height H*S
  Run active;      // quiet_last + 1 .. reach.last: more than that
  Run tail_zone;   // start of `active` where only the step (at full height) and the long tail's exponential are left
  Run core;        // the rest of `active`: every term evaluated
  Run gauss;       // |x/W| < 3.73
  Run skew;        // z < 4.7 and |x/(B*W)| < 13.82
  int skew_edge;   // first channel of `skew` with z > -4
  Run peak_part;   // hull of `gauss` and `skew`: where the peak itself is non-zero
  Run step;        // y < 4.7, in `core` (right of it the step is 0 there)
  int step_edge;   // first channel of `step` with y > -4
  Run tail;        // zL < 4.7 and |x/(V*W)| < 13.82, in `active`
  int tail_edge;   // first channel of `tail` in `core` with zL > -4
};

// First channel of `within` whose argument exceeds -4 (past its end when none).
int erfc_edge(Run within, const Argument& a) {
  if (within.empty()) return within.last + 1;
  return channels_between(within, a, erfc_one_below, erfc_cutoff).first;
}

PeakRuns runs_of(const PreparedModel::Peak& pk, const Shape& sh, int channels) {
  constexpr double none = -std::numeric_limits<double>::infinity();
  const double p = pk.position;
  const Argument offset{p, 1.0, 0.0, 1.0};                              // x
  const Argument u{p, pk.inv_w, 0.0, pk.width};                         // x/W
  const Argument z{p, pk.inv_sw, sh.skew_offset, pk.skew_scale};        // x/(s*W) + c*s/B
  const Argument v{p, pk.inv_bw, 0.0, pk.skew_length};                  // x/(B*W)
  const Argument y{p, pk.inv_s2w, 0.0, pk.step_scale};                  // x/(s2*W)
  const Argument zl{p, pk.inv_s3w, sh.tail_offset, pk.tail_scale};      // x/(s3*W) + c*s3/V
  const Argument vl{p, pk.inv_vw, 0.0, pk.tail_length};                 // x/(V*W)
  PeakRuns r;
  r.reach = channels_between({1, channels}, offset, none, pk.right_reach);
  const Run quiet = channels_between(r.reach, offset, none, pk.left_quiet);
  r.quiet_last = quiet.empty() ? 0 : quiet.last;
  r.active = {r.quiet_last + 1, r.reach.last};
  r.tail_zone = channels_between(r.active, offset, none, pk.tail_only);
  r.core = {r.tail_zone.empty() ? r.active.first : r.tail_zone.last + 1, r.active.last};

  r.gauss = channels_between(r.core, u, -gaussian_cutoff, gaussian_cutoff);
  r.skew = intersect(channels_between(r.core, z, none, erfc_cutoff),
                     channels_between(r.core, v, -exponential_cutoff, exponential_cutoff));
  r.skew_edge = erfc_edge(r.skew, z);
  r.peak_part = hull(r.gauss, r.skew);

  r.step = Run{};
  r.step_edge = 1;
  r.tail = Run{};
  r.tail_edge = 1;
  if (sh.has_step) {
    r.step = channels_between(r.core, y, none, erfc_cutoff);
    r.step_edge = erfc_edge(r.step, y);
  }
  if (sh.has_tail) {
    r.tail = intersect(channels_between(r.active, zl, none, erfc_cutoff),
                       channels_between(r.active, vl, -exponential_cutoff, exponential_cutoff));
    const Run in_core = intersect(r.tail, r.core);
    r.tail_edge = in_core.empty() ? r.tail.last + 1 : erfc_edge(in_core, zl);
  }
  return r;
}

// The per-channel factors of one peak from which its values and derivative
// terms follow, each 0 where its term is cut (index i - 1 for channel i).
struct PeakFactors {
  double* gauss;      // G = exp(-u^2)
  double* skew;       // C = F(z)*exp(x/(B*W))
  double* skew_edge;  // D = H*A*exp(x/(B*W))*F'(z)/(s*W), boosted
  double* step;       // M = F(y)
  double* step_edge;  // F'(y)
  double* tail;       // CL = F(zL)*exp(x/(V*W))
  double* tail_edge;  // DL = H*T2*exp(x/(V*W))*F'(zL)/(s3*W), boosted
};
constexpr int factor_count = 7;
static_assert(factor_count <= ObjectiveScratch::terms_per_peak);

void fill(double* a, int first, int last, double v) {
  if (first <= last) std::fill(a + (first - 1), a + last, v);
}

// G, C and D over their runs. Left of the skew's erfc edge F(z) = 1 and
// F'(z) = 0: C is the exponential alone there. Each factor is made in passes:
// the exponentials carried from channel to channel, then F and F' from them
// (half_erfc_run, a loop the compiler vectorises).
void peak_factors(const PreparedModel::Peak& pk, const Shape& sh, const PeakRuns& r, const PeakFactors& f) {
  const double h = pk.amplitude;
  fill(f.gauss, r.peak_part.first, r.peak_part.last, 0.0);
  fill(f.skew, r.peak_part.first, r.peak_part.last, 0.0);
  fill(f.skew_edge, r.peak_part.first, r.peak_part.last, 0.0);
  const Argument u{pk.position, pk.inv_w, 0.0, pk.width};
  const Argument v{pk.position, pk.inv_bw, 0.0, pk.skew_length};
  const Argument z{pk.position, pk.inv_sw, sh.skew_offset, pk.skew_scale};
  square_exps(u, pk.gauss_k, r.gauss.first, r.gauss.last, f.gauss);
  linear_exps(v, pk.skew_f, r.skew.first, r.skew.last, f.skew);
  square_exps(z, pk.skew_k, r.skew_edge, r.skew.last, f.skew_edge);
  half_erfc_run_times({z.p, z.scale, z.shift, r.skew_edge, r.skew.last}, h * sh.skew_a, f.skew, f.skew_edge);
}

// M, F'(y), CL and DL over their runs, made as the peak's factors are.
void background_factors(const PreparedModel::Peak& pk, const Shape& sh, const PeakRuns& r, const PeakFactors& f) {
  const double h = pk.amplitude;
  // The step: at full height left of its erfc edge, 0 right of its run.
  const Argument y{pk.position, pk.inv_s2w, 0.0, pk.step_scale};
  fill(f.step, r.core.first, r.step_edge - 1, 1.0);
  fill(f.step_edge, r.core.first, r.core.last, 0.0);
  square_exps(y, pk.step_k, r.step_edge, r.step.last, f.step_edge);
  half_erfc_run({y.p, y.scale, y.shift, r.step_edge, r.step.last}, f.step, f.step_edge);
  fill(f.step, std::max(r.step.last + 1, r.core.first), r.core.last, 0.0);

  if (!sh.has_tail) return;
  // The long tail: left of its erfc edge (always so in the tail zone) CL is the
  // exponential alone and DL = 0.
  const Argument vl{pk.position, pk.inv_vw, 0.0, pk.tail_length};
  const Argument zl{pk.position, pk.inv_s3w, sh.tail_offset, pk.tail_scale};
  fill(f.tail, r.active.first, r.active.last, 0.0);
  fill(f.tail_edge, r.core.first, r.core.last, 0.0);
  linear_exps(vl, pk.tail_f, r.tail.first, r.tail.last, f.tail);
  square_exps(zl, pk.tail_k, r.tail_edge, r.tail.last, f.tail_edge);
  half_erfc_run_times({zl.p, zl.scale, zl.shift, r.tail_edge, r.tail.last}, h * sh.tail, f.tail, f.tail_edge);
}

// The peak's step and long tail into b(i), each channel clamped at 0 once its
// sum is made; `from` marks the channels whose background a clamp has cut.
// Returns true when a clamp did. All sums come first, then the clamps: each
// channel is on its own, so the values are those of clamping channel by
// channel. The channels summed are 1..reach.last (quiet, tail zone and core
// follow one another).
bool add_background(const PreparedModel::Peak& pk, const Shape& sh, const PeakRuns& r, const PeakFactors& f, int k,
                    double* b, int* from) {
  const double h = pk.amplitude;
  add_peak_background(h * sh.step, h * sh.tail, sh.has_tail, f.step, f.tail,
                      {r.quiet_last, r.tail_zone.first, r.tail_zone.last, r.core.first, r.core.last}, b);
  return clamp_background(r.reach.last, k + 1, b, from);
}

// Gradient sums of one peak (amplitude, position, width) and of the shared
// parameters, in the order of the channel-by-channel model.
struct GradientSums {
  double h = 0.0, p = 0.0, w = 0.0;  // this peak's
};
struct SharedSums {
  double a = 0.0, b = 0.0, step = 0.0, tail = 0.0, v = 0.0;
};

// Rows of the weighted derivative terms of one peak (gradient_rows.h): those of
// the step and long tail over the tail zone and the core (which do not
// overlap), those of the peak itself over its peak part.
struct PeakTermRows {
  TermRows background, peak;
};
constexpr int row_count = 11;

PeakTermRows term_rows(double* t, std::size_t nc) {
  return {{t, t + nc, t + 2 * nc, t + 3 * nc, t + 4 * nc, t + 5 * nc},
          {t + 6 * nc, t + 7 * nc, t + 8 * nc, t + 9 * nc, t + 10 * nc, nullptr}};
}

// The rows of one peak with weights pw (its own terms) and bw (its background terms).
void make_term_rows(const PreparedModel::Peak& pk, const Shape& sh, const PeakRuns& r, const PeakFactors& f,
                    const double* pw, const double* bw, const PeakTermRows& rows) {
  const PeakRowInput in{.h = pk.amplitude,
                        .position = pk.position,
                        .inv_w = pk.inv_w,
                        .skew_a = sh.skew_a,
                        .inv_bw = pk.inv_bw,
                        .inv_b = sh.inv_b,
                        .skew_offset = sh.skew_offset,
                        .skew_scale = pk.skew_scale,
                        .step = sh.step,
                        .inv_s2w = pk.inv_s2w,
                        .tail = sh.tail,
                        .inv_vw = pk.inv_vw,
                        .inv_v = sh.inv_v,
                        .tail_offset = sh.tail_offset,
                        .tail_scale = pk.tail_scale,
                        .gauss = f.gauss,
                        .skew = f.skew,
                        .skew_edge = f.skew_edge,
                        .step_factor = f.step,
                        .step_edge = f.step_edge,
                        .tail_factor = f.tail,
                        .tail_edge = f.tail_edge};
  if (sh.has_step) {
    tail_zone_rows(in, bw, r.tail_zone.first, r.tail_zone.last, rows.background);
    core_rows(in, sh.has_tail, bw, r.core.first, r.core.last, rows.background);
  }
  peak_rows(in, sh.tied, pw, r.peak_part.first, r.peak_part.last, rows.peak);
}

// The gradient sums of one peak from its rows: `quiet` (the sum of the
// background weights over 1..quiet_last, where the step is constant at H*S)
// first, then the tail zone, then the core, where at each channel the peak's
// own term comes before its background term: the order of the channel-by-
// channel model. The sums live in locals so that they stay in registers.
template <bool has_step, bool has_tail>
void peak_gradient(const PreparedModel::Peak& pk, const Shape& sh, const PeakRuns& r, const PeakTermRows& rows,
                   double quiet, GradientSums& own, SharedSums& shared) {
  const TermRows& b = rows.background;
  const TermRows& pr = rows.peak;
  double gh = 0.0, gp = 0.0, gw = 0.0;
  double sa = shared.a, sb = shared.b, s_step = shared.step, s_tail = shared.tail, sv = shared.v;
  const auto background = [&](std::size_t ii) __attribute__((always_inline)) {
    gh += b.h[ii];
    gp += b.p[ii];
    gw += b.w[ii];
    s_step += b.s1[ii];
    if constexpr (has_tail) {
      s_tail += b.s2[ii];
      sv += b.s3[ii];
    }
  };
  if constexpr (has_step) {
    gh += sh.step * quiet;
    s_step += pk.amplitude * quiet;
    for (int i = r.tail_zone.first; i <= r.tail_zone.last; ++i) background(static_cast<std::size_t>(i - 1));
  }
  const Run both = r.peak_part;
  const int before_last = both.empty() ? r.core.last : both.first - 1;
  if constexpr (has_step)
    for (int i = r.core.first; i <= before_last; ++i) background(static_cast<std::size_t>(i - 1));
  for (int i = both.first; i <= both.last; ++i) {
    const auto ii = static_cast<std::size_t>(i - 1);
    gh += pr.h[ii];
    gp += pr.p[ii];
    gw += pr.w[ii];
    sa += pr.s1[ii];
    sb += pr.s2[ii];
    if constexpr (has_step) background(ii);
  }
  if constexpr (has_step)
    if (!both.empty())
      for (int i = both.last + 1; i <= r.core.last; ++i) background(static_cast<std::size_t>(i - 1));

  own.h = gh;
  own.p = gp;
  own.w = gw;
  shared = {sa, sb, s_step, s_tail, sv};
}

using PeakGradient = void (*)(const PreparedModel::Peak&, const Shape&, const PeakRuns&, const PeakTermRows&, double,
                              GradientSums&, SharedSums&);

PeakGradient peak_gradient_for(const Shape& sh) {
  if (!sh.has_step) return peak_gradient<false, false>;
  return sh.has_tail ? peak_gradient<true, true> : peak_gradient<true, false>;
}

}  // namespace

void ObjectiveScratch::reserve(int channels) {
  const auto n = static_cast<std::size_t>(std::max(channels, 1));
  terms.reserve(n * static_cast<std::size_t>(max_fit_peaks * terms_per_peak));
  peak_sum.reserve(n);
  weight.reserve(n);
  inverse_sigma.reserve(n);
  background_from.reserve(n);
  peak_dropped.reserve(n);
  peak_weight.reserve(n);
  background_weight.reserve(n);
  rows.reserve(n * row_count);
  running_weight.reserve(n + 1);
  residual_square.reserve(n);
}

double region_objective(const PreparedModel& pm, const DerivativeMap& map, std::span<const double> y,
                        std::span<const double> sigma, std::span<double> fit, std::span<double> background,
                        std::span<double> g, ObjectiveScratch& scratch) {
  scratch.inverse_sigma.resize(sigma.size());
  for (std::size_t ii = 0; ii < sigma.size(); ++ii) scratch.inverse_sigma[ii] = 1.0 / sigma[ii];
  return region_objective_inverse_sigma(pm, map, y, scratch.inverse_sigma, fit, background, g, scratch);
}

double region_objective_inverse_sigma(const PreparedModel& pm, const DerivativeMap& map, std::span<const double> y,
                                      std::span<const double> inverse_sigma, std::span<double> fit,
                                      std::span<double> background, std::span<double> g, ObjectiveScratch& scratch) {
  const RegionModel& m = *pm.model;
  const Shape sh{m.skew_a, pm.inv_b, pm.skew_offset, m.step, m.tail, pm.inv_v, pm.tail_offset,
                 m.skew_edge_tied, m.has_step, m.has_step && m.has_tail};
  const int n_channels = static_cast<int>(y.size());
  const auto nc = static_cast<std::size_t>(n_channels);
  const int peaks = std::clamp(m.peaks, 0, max_fit_peaks);
  scratch.terms.resize(nc * static_cast<std::size_t>(peaks * factor_count));
  scratch.peak_sum.assign(nc, 0.0);
  scratch.weight.resize(nc);
  scratch.background_from.resize(nc);
  scratch.peak_dropped.resize(nc);
  double* const b = background.data();
  double* const p_sum = scratch.peak_sum.data();
  int* const from = scratch.background_from.data();

  // b(i) = b0 + b1*i (+ b2*i^2), never negative; a clamp drops its derivatives.
  polynomial_background(m.bkg, m.slope, m.has_curvature, m.curvature, n_channels, b, from);

  // Each peak over the channels it reaches, in peak order, so that the
  // background of every channel is summed (and clamped) in the same order as
  // channel by channel.
  // Only the first `peaks` entries are used, each set below: not cleared first.
  std::array<PeakRuns, max_fit_peaks> runs;
  std::array<PeakFactors, max_fit_peaks> factors;
  bool peak_clamps = false;  // a clamp after some peak cut a channel's background
  for (int k = 0; k < peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const PreparedModel::Peak& pk = pm.peak[kk];
    double* const t = scratch.terms.data() + static_cast<std::size_t>(k * factor_count) * nc;
    const PeakFactors f{t, t + nc, t + 2 * nc, t + 3 * nc, t + 4 * nc, t + 5 * nc, t + 6 * nc};
    factors[kk] = f;
    const PeakRuns& r = runs[kk] = runs_of(pk, sh, n_channels);
    peak_factors(pk, sh, r, f);
    const double h = pk.amplitude;
    add_peak_values(h, h * sh.skew_a, f.gauss, f.skew, r.peak_part.first, r.peak_part.last, p_sum);
    if (!sh.has_step) continue;
    background_factors(pk, sh, r, f);
    peak_clamps = add_background(pk, sh, r, f, k, b, from) || peak_clamps;
  }

  // Values, residuals and the weights -r/sigma of the gradient; F summed in
  // channel order.
  double* const w = scratch.weight.data();
  scratch.residual_square.resize(nc);
  double* const square = scratch.residual_square.data();
  const bool dropped = values_and_weights(n_channels, y.data(), inverse_sigma.data(), b, p_sum, fit.data(), square, w,
                                          scratch.peak_dropped.data());
  double sum = 0.0;
  for (std::size_t ii = 0; ii < nc; ++ii) sum += square[ii];
  // The weights of the peaks' own terms: none where the peak sum fell below
  // its floor. Those of a peak's background terms differ from w only where a
  // clamp after some peak cut the background (a negative step).
  const double* pw = w;
  if (dropped) {
    scratch.peak_weight.resize(nc);
    double* const own = scratch.peak_weight.data();
    for (std::size_t ii = 0; ii < nc; ++ii) own[ii] = scratch.peak_dropped[ii] ? 0.0 : w[ii];
    pw = own;
  }
  scratch.background_weight.resize(peak_clamps ? nc : 0);
  scratch.rows.resize(nc * row_count);

  const auto n = std::min(static_cast<std::size_t>(std::max(map.free_count, 0)), g.size());
  std::fill(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
  const auto put = [&](const DerivativeMap::Entry& e, double value) {
    if (e.index >= 0 && static_cast<std::size_t>(e.index) < n) g[static_cast<std::size_t>(e.index)] += value * e.scale;
  };

  // The polynomial, where it was not clamped.
  double g_bkg = 0.0, g_slope = 0.0, g_curv = 0.0;
  for (int i = 1; i <= n_channels; ++i) {
    const auto ii = static_cast<std::size_t>(i - 1);
    if (from[ii] != -1) continue;
    const double xi = i;
    g_bkg += w[ii];
    g_slope += w[ii] * xi;
    g_curv += w[ii] * xi * xi;
  }
  put(map.bkg, g_bkg);
  put(map.slope, g_slope);
  if (m.has_curvature) put(map.curvature, g_curv);

  // running_w[j] = w(1) + ... + w(j), summed from 0 in channel order, up to the
  // longest run of constant step.
  const double* running_w = nullptr;
  if (sh.has_step && !peak_clamps) {
    int longest = 0;
    for (int k = 0; k < peaks; ++k) longest = std::max(longest, runs[static_cast<std::size_t>(k)].quiet_last);
    scratch.running_weight.resize(static_cast<std::size_t>(longest) + 1);
    double* const sums = scratch.running_weight.data();
    double run_sum = 0.0;
    sums[0] = run_sum;
    for (int i = 1; i <= longest; ++i) sums[i] = run_sum += w[i - 1];
    running_w = sums;
  }

  SharedSums shared;
  const PeakGradient peak_sums = peak_gradient_for(sh);
  for (int k = 0; k < peaks; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const PeakRuns& r = runs[kk];
    // Weights of this peak's background terms: none where a clamp after one of
    // the peaks before it cut them.
    const double* bw = w;
    if (peak_clamps) {
      double* const own_bw = scratch.background_weight.data();
      for (std::size_t ii = 0; ii < nc; ++ii) own_bw[ii] = from[ii] <= k ? w[ii] : 0.0;
      bw = own_bw;
    }
    // The constant step left of the peak's reach: H*S. Without clamps every
    // peak has the same weights, and the sum over 1..quiet_last, made from 0 in
    // channel order, is the running sum of w there.
    double quiet = 0.0;
    if (sh.has_step) {
      if (peak_clamps) {
        for (int i = 1; i <= r.quiet_last; ++i) quiet += bw[i - 1];
      } else {
        quiet = running_w[static_cast<std::size_t>(r.quiet_last)];
      }
    }
    const PeakTermRows rows = term_rows(scratch.rows.data(), nc);
    make_term_rows(pm.peak[kk], sh, r, factors[kk], pw, bw, rows);
    GradientSums own;
    peak_sums(pm.peak[kk], sh, r, rows, quiet, own, shared);
    put(map.amplitude[kk], own.h);
    put(map.position[kk], own.p);
    put(map.width[kk], own.w);
  }
  put(map.skew_a, shared.a);
  put(map.skew_b, shared.b);
  if (sh.has_step) {
    put(map.step, shared.step);
    if (sh.has_tail) {
      put(map.tail, shared.tail);
      put(map.tail_v, shared.v);
    }
  }
  return 0.5 * sum;
}

}  // namespace fit
