#include "fit/least_squares.h"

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
  return {settings.f_min, settings.epsilon, settings.max_iterations};
}

MinimiseSummary minimise(FitWorkspace& ws, const MinimiseLimits& limits, const ProgressCallback& progress) {
  RegionObjective objective(ws);
  ws.restarts = 0;
  MinimiseSummary summary = minimise(objective, ws.state, limits, progress);
  while (summary.exit == MinimiseExit::step_back && ws.restarts < max_restarts) {
    ++ws.restarts;
    fresh_inverse_hessian(ws);
    const MinimiseSummary again = minimise(objective, ws.state, limits, progress);
    summary.exit = again.exit;
    summary.stop = again.stop;
    summary.objective = again.objective;
    summary.iterations += again.iterations;
    summary.evaluations += again.evaluations;
  }
  return summary;
}

}  // namespace fit
