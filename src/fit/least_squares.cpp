#include "fit/least_squares.h"

#include "fit/gauss_newton_finish.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fit {

namespace {

class RegionObjective final : public Objective {
 public:
  explicit RegionObjective(FitWorkspace& ws) : ws_(ws) {}
  double evaluate(std::span<const double> q, std::span<double> g) override { return fit_objective(ws_, q, g); }

 private:
  FitWorkspace& ws_;
};

void reserve_channels(FitWorkspace& ws, std::size_t n) {
  ws.counts.reserve(n);
  ws.sigma.reserve(n);
  ws.inverse_sigma.reserve(n);
  ws.background.reserve(n);
  ws.fit.reserve(n);
}

// 1/sigma for the objective; new counts also void the record of the last evaluation.
void set_inverse_sigma(FitWorkspace& ws) {
  ws.evaluated_q.clear();
  ws.inverse_sigma.resize(ws.sigma.size());
  for (std::size_t k = 0; k < ws.sigma.size(); ++k) ws.inverse_sigma[k] = 1.0 / ws.sigma[k];
}

constexpr double sine_restart_variance = 0.25;  // largest variance of a sine-form q at a restart (rad^2)

// Fresh diagonal inverse Hessian at the current q: each start variance divided
// by (d(physical)/dq)^2 there. Near a bound of a sine form that quotient grows
// without limit; it is kept to a quarter of a radian squared so that the
// parameter may leave the bound.
void fresh_inverse_hessian(FitWorkspace& ws) {
  MinimiserState& st = ws.state;
  std::fill(st.hinv.begin(), st.hinv.end(), 0.0);
  for (int k = 0; k < st.n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const Transform& t = ws.layout.slot[kk].transform;
    const double d = physical_derivative(t, st.q[kk]);
    const double v = ws.start_variance[kk];
    double q_variance = d != 0.0 ? v / (d * d) : v;
    if (t.form == Transform::Form::sine) q_variance = std::min(q_variance, sine_restart_variance);
    st.hinv[packed_index(k, k)] = q_variance;
  }
}

// Region channels where the background polynomial b0 + b1*i (+ b2*i^2) of the
// model at the workspace's last evaluation is below zero.
int negative_background_channels(const FitWorkspace& ws) {
  const RegionModel& m = ws.model;
  int count = 0;
  for (int i = 1; i <= ws.channels; ++i) {
    const double x = i;
    const double b = m.bkg + m.slope * x + (m.has_curvature ? m.curvature * x * x : 0.0);
    if (b < 0.0) ++count;
  }
  return count;
}

// Mean over the region of the counts less everything the model adds to its
// background polynomial (peaks, step, long tail) at the last evaluation: the
// level of a flat continuum under the fitted peaks; at least 1 count.
double continuum_level(const FitWorkspace& ws) {
  const RegionModel& m = ws.model;
  double sum = 0.0;
  for (int i = 1; i <= ws.channels; ++i) {
    const auto ii = static_cast<std::size_t>(i - 1);
    const double x = i;
    const double poly = std::max(m.bkg + m.slope * x + (m.has_curvature ? m.curvature * x * x : 0.0), 0.0);
    sum += ws.counts[ii] - (ws.fit[ii] - poly);
  }
  return std::max(sum / std::max(ws.channels, 1), 1.0);
}

// The start of the refit from a flat polynomial: its level b0 and, where the
// model has a step, the step height S that together describe the counts less
// the peaks and long tail of the workspace's model best (the fitted peaks with
// the shapes the refit starts from), by weighted linear least squares of
//   y(i) - peaks(i) - tail(i) = b0 + S*m(i),   m(i) = sum over peaks of H*M(i)
// (M the step's shape, 1 far left of a peak and 0 right of it). The continuum
// level alone would not do where the ramp had stood in for part of the step:
// a flat level between the two sides with the fitted (too small) step misses
// both, and the refit starts from an F thousands of times the minimum.
struct FlatStart {
  double level = 1.0;
  double step = 0.0;
  bool with_step = false;  // step re-derived (else the fitted one is kept)
};

FlatStart flat_background_start(const FitWorkspace& ws) {
  FlatStart out;
  out.level = continuum_level(ws);
  const RegionModel& fitted = ws.model;
  if (!fitted.has_step || ws.layout.step_index < 0 || ws.layout.step_index >= ws.state.n) return out;
  // m(i): the step's shape at unit height; t(i): the long tail alone.
  RegionModel unit = fitted;
  unit.bkg = 0.0;
  unit.slope = 0.0;
  unit.has_curvature = false;
  unit.curvature = 0.0;
  unit.step = 1.0;
  unit.tail = 0.0;
  RegionModel tail_only = unit;
  tail_only.step = 0.0;
  tail_only.tail = fitted.tail;
  double sw = 0.0, swm = 0.0, swmm = 0.0, swz = 0.0, swmz = 0.0;
  for (int i = 1; i <= ws.channels; ++i) {
    const auto ii = static_cast<std::size_t>(i - 1);
    const double m = evaluate_region_model(unit, i).background;
    const ChannelValue t = evaluate_region_model(tail_only, i);
    const double z = ws.counts[ii] - t.peaks - (fitted.has_tail ? t.background : 0.0);
    const double w = 1.0 / (ws.sigma[ii] * ws.sigma[ii]);
    sw += w;
    swm += w * m;
    swmm += w * m * m;
    swz += w * z;
    swmz += w * m * z;
  }
  const double det = sw * swmm - swm * swm;
  if (!(det > 1e-12 * sw * swmm)) return out;
  const double b0 = (swmm * swz - swm * swmz) / det;
  const double step = (sw * swmz - swm * swz) / det;
  // The step's sign is fixed by its transformation; a level of at least 1 count.
  const Transform& t = ws.layout.slot[static_cast<std::size_t>(ws.layout.step_index)].transform;
  if (t.form != Transform::Form::square || !(step * t.half > 0.0) || !(b0 >= 1.0)) return out;
  out.level = b0;
  out.step = step;
  out.with_step = true;
  return out;
}

}  // namespace

FitWorkspace::FitWorkspace() {
  reserve_channels(*this, max_fit_channels + 1);
  state.reserve(max_fit_parameters, max_fit_parameters);
  evaluated_q.reserve(max_fit_parameters);
  row.reserve(max_fit_parameters);
  row_scratch.reserve(max_fit_parameters);
  objective_scratch.reserve(max_fit_channels + 1);
}

double channel_weight(const model::Spectrum& s, int c) {
  const double y = model::channel_count(s, c);
  if (y >= weight_count_limit) return std::sqrt(y);
  const int last = s.channels - 1;
  const int cc = std::max(2, std::min(c, last - 1));
  const double mean = (static_cast<double>(model::channel_count(s, cc - 1)) + model::channel_count(s, cc) +
                       model::channel_count(s, cc + 1)) /
                      3.0;
  return mean > 1.0 ? std::sqrt(mean) : 1.0;
}

bool load_region(FitWorkspace& ws, const model::Spectrum& s, int il, int ir) {
  if (il > ir) return false;
  const auto n = static_cast<std::size_t>(ir - il + 1);
  reserve_channels(ws, n);
  ws.counts.resize(n);
  ws.sigma.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int c = il + static_cast<int>(k);
    ws.counts[k] = model::channel_count(s, c);
    ws.sigma[k] = channel_weight(s, c);
  }
  set_inverse_sigma(ws);
  ws.channels = static_cast<int>(n);
  ws.background.assign(n, 0.0);
  ws.fit.assign(n, 0.0);
  return true;
}

bool load_region(FitWorkspace& ws, std::span<const double> counts, std::span<const double> sigma) {
  if (counts.empty() || counts.size() != sigma.size()) return false;
  if (std::any_of(sigma.begin(), sigma.end(), [](double v) { return !(v > 0.0); })) return false;
  ws.counts.assign(counts.begin(), counts.end());
  ws.sigma.assign(sigma.begin(), sigma.end());
  set_inverse_sigma(ws);
  ws.channels = static_cast<int>(counts.size());
  ws.background.assign(counts.size(), 0.0);
  ws.fit.assign(counts.size(), 0.0);
  return true;
}

double fit_objective(FitWorkspace& ws, std::span<const double> q, std::span<double> g) {
  apply_parameters(ws.layout, q, ws.model, ws.map);
  ws.evaluated_q.assign(q.begin(), q.end());
  ws.model.channels = ws.channels;
  PreparedModel pm;
  prepare_model(ws.model, pm);
  return region_objective_inverse_sigma(pm, ws.map, ws.counts, ws.inverse_sigma, ws.fit, ws.background, g,
                                        ws.objective_scratch);
}

void evaluate_at_state(FitWorkspace& ws) {
  if (ws.evaluated_q == ws.state.q) return;
  std::array<double, max_fit_parameters> g{};
  ws.state.objective = fit_objective(ws, ws.state.q, std::span<double>(g.data(), static_cast<std::size_t>(ws.layout.free_count)));
}

MinimiseLimits minimise_limits(const FitSettings& settings) {
  return {settings.f_min, settings.epsilon, settings.max_iterations, settings.sigma_convergence};
}

MinimiseSummary minimise(FitWorkspace& ws, const MinimiseLimits& limits, const ProgressCallback& progress) {
  RegionObjective objective(ws);
  ws.restarts = 0;
  ws.background_restarts = 0;
  MinimiseSummary summary = minimise(objective, ws.state, limits, progress);
  const auto add = [&summary](const MinimiseSummary& again) {
    summary.exit = again.exit;
    summary.stop = again.stop;
    summary.objective = again.objective;
    summary.iterations += again.iterations;
    summary.evaluations += again.evaluations;
  };
  // Every exit but convergence and a trial below Fmin leaves the fit short of
  // its minimum: a late step back, the iteration limit, more line steps than
  // parameters or an uphill direction (the last two: the secant inverse Hessian
  // no longer describes F). The evaluation limit is final.
  const auto unfinished = [](const MinimiseSummary& r) {
    return r.exit == MinimiseExit::step_back || r.stop == MinimiseStop::iteration_limit ||
           r.stop == MinimiseStop::line_step_limit || r.stop == MinimiseStop::uphill_direction;
  };
  // A run still short of its minimum (or out of evaluations) is finished with
  // Gauss-Newton steps on J^T W J, which is exact for this objective where the
  // secant inverse Hessian is not.
  const auto finish_if_short = [&] {
    if (!unfinished(summary) && summary.stop != MinimiseStop::evaluation_limit) return;
    const FinishSummary finish = gauss_newton_finish(ws, finish_tolerance, finish_steps);
    summary.evaluations += finish.evaluations;
    summary.objective = ws.state.objective;
  };
  const auto run_to_end = [&] {
    while (unfinished(summary) && ws.restarts < max_restarts) {
      ++ws.restarts;
      fresh_inverse_hessian(ws);
      add(minimise(objective, ws.state, limits, progress));
    }
  };
  run_to_end();

  // A background polynomial below zero somewhere in the region is clamped to
  // zero there and has no gradient: the fit then rests in a false minimum in
  // which a ramp of the polynomial, cut off at zero, stands in for the step or
  // the long tail (the continuum under the peaks is never negative). Such a fit
  // is fitted again from a flat polynomial, and the better result is kept. This
  // is done for every fit that ends with the clamp in effect, not only for
  // those above their chi-square limit: under an intense line the ramp fits
  // within the limit and still takes counts from the area (at 10^6-10^7 counts
  // on a background of 1 per channel the area's spread doubled). Two refits,
  // the second only while the clamp is still in effect: the first keeps the
  // fitted shapes and starts the polynomial at the continuum level (the ramp
  // had taken over from a step or a long tail that the fit has found); the
  // second also starts the skew and the long tail again where the attempt
  // started them, with the level and the step height that the counts give for
  // those shapes (the ramp had led them astray as well: a long tail at its
  // shortest decay standing in for the step, the skew at the ends of its
  // ranges, where neither has a gradient to bring it back).
  for (int refit = 0; refit < max_background_restarts; ++refit) {
    if (!(negative_background_channels(ws) > 0 && ws.layout.bkg_index >= 0 && ws.layout.bkg_index < ws.state.n))
      break;
    const MinimiserState kept = ws.state;
    const MinimiseSummary kept_summary = summary;
    const int kept_restarts = ws.restarts;
    double level = continuum_level(ws);
    if (refit > 0) {
      for (int k = 0; k < ws.state.n; ++k) {
        const ParameterKind kind = ws.layout.slot[static_cast<std::size_t>(k)].kind;
        if (kind == ParameterKind::skew_a || kind == ParameterKind::skew_b || kind == ParameterKind::tail ||
            kind == ParameterKind::tail_v)
          ws.state.q[static_cast<std::size_t>(k)] = ws.start_q[static_cast<std::size_t>(k)];
      }
      apply_parameters(ws.layout, ws.state.q, ws.model, ws.map);
      const FlatStart flat = flat_background_start(ws);
      level = flat.level;
      if (flat.with_step) {
        const auto k = static_cast<std::size_t>(ws.layout.step_index);
        ws.state.q[k] = transformed_value(ws.layout.slot[k].transform, flat.step);
      }
    }
    ws.state.q[static_cast<std::size_t>(ws.layout.bkg_index)] = std::sqrt(level);
    if (ws.layout.slope_index >= 0 && ws.layout.slope_index < ws.state.n)
      ws.state.q[static_cast<std::size_t>(ws.layout.slope_index)] = 0.0;
    if (ws.layout.curvature_index >= 0 && ws.layout.curvature_index < ws.state.n)
      ws.state.q[static_cast<std::size_t>(ws.layout.curvature_index)] = 0.0;
    ++ws.background_restarts;
    ws.restarts = 0;
    if (refit > 0) {
      // First with the polynomial held flat, so that it cannot turn into the
      // ramp again before the step and the peaks have settled: the slope's and
      // the curvature's rows of the inverse Hessian are zero, so no step moves
      // them and the secant update keeps them zero. Then all free.
      fresh_inverse_hessian(ws);
      for (int index : {ws.layout.slope_index, ws.layout.curvature_index}) {
        if (index < 0 || index >= ws.state.n) continue;
        for (int k = 0; k < ws.state.n; ++k) ws.state.hinv[packed_index(index, k)] = 0.0;
      }
      add(minimise(objective, ws.state, limits, progress));
    }
    fresh_inverse_hessian(ws);
    add(minimise(objective, ws.state, limits, progress));
    run_to_end();
    // Finished before the two are compared: from such a start the secant
    // estimate can fail at once (more line steps than parameters), far above
    // the minimum it is on the way to.
    finish_if_short();
    if (!(ws.state.objective < kept.objective)) {
      const int iterations = summary.iterations, evaluations = summary.evaluations;
      ws.state = kept;
      summary = kept_summary;
      summary.iterations = iterations;
      summary.evaluations = evaluations;
      ws.restarts = kept_restarts;
      // The model values left behind belong to the kept point again.
      std::vector<double> g(static_cast<std::size_t>(ws.state.n));
      ws.state.objective = fit_objective(ws, ws.state.q, g);
    }
  }
  finish_if_short();
  return summary;
}

}  // namespace fit
