// The weighted least-squares problem of one fit region: the counts y(i) and
// weights sigma(i) of region channels i = 1..N (stored at index i - 1), the
// parameter layout, the model at the current parameters and the minimiser's
// state. The objective is F = 0.5*sum(((y - f)/sigma)^2), so that the minimiser's
// inverse Hessian estimates the covariance of the transformed parameters.
// A workspace is made once per fit command; every attempt reuses its storage.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "fit/fit_parameters.h"
#include "fit/fit_settings.h"
#include "fit/minimiser.h"
#include "fit/peak_model.h"
#include "model/spectrum.h"

namespace fit {

constexpr int max_fit_channels = 201;  // longest region the fit arrays hold
constexpr double weight_count_limit = 25.0;  // counts from which sigma^2 = y

struct FitWorkspace {
  // Reserves storage for the largest region and parameter count, so that no
  // attempt allocates. Copying a workspace into one made earlier (the driver's
  // undo copy) reuses that one's storage.
  FitWorkspace();

  int channels = 0;                 // N
  std::vector<double> counts;       // y(i)
  std::vector<double> sigma;        // sigma(i), at least 1
  std::vector<double> inverse_sigma;  // 1/sigma(i)
  std::vector<double> background;   // b(i) of the last evaluation
  std::vector<double> fit;          // f(i) of the last evaluation

  ParameterLayout layout;           // parameter order and transformations
  std::array<double, max_fit_peaks> reference_width{};  // W0 of each peak, channels
  RegionModel model;                // physical values at the last evaluated q
  DerivativeMap map;                // d(physical)/dq at the last evaluated q
  MinimiserState state;             // q, g, Hinv, acc, F and the counters

  std::vector<double> evaluated_q;       // q of the last evaluation (model, b(i) and f(i) belong to it)
  std::vector<double> row, row_scratch;  // one channel's df/dq (n) and working space
  ObjectiveScratch objective_scratch;    // working storage of the objective

  // Expected physical variance of each free parameter at the start of the
  // attempt (what the first inverse-Hessian diagonal holds, before the
  // transformation), for a restart of the minimiser.
  std::array<double, max_fit_parameters> start_variance{};
  // Each free parameter's q at the start of the attempt, for the refit from a
  // flat background polynomial.
  std::array<double, max_fit_parameters> start_q{};
  int restarts = 0;  // restarts of the last minimisation (at most max_restarts)
  int background_restarts = 0;  // fits again from a flat background polynomial (0 to 2)
};

constexpr int max_background_restarts = 2;  // refits from a flat polynomial while it stays clamped
constexpr int max_restarts = 2;  // fresh starts of the minimiser after an exit short of the minimum
constexpr double finish_tolerance = 1e-3;  // Gauss-Newton finish: stops below this predicted decrease of F
constexpr int finish_steps = 100;          // Gauss-Newton finish: at most this many accepted steps

// Weight sigma of spectrum channel c: sqrt(y) when y >= 25 counts; otherwise
// sqrt of the mean of channels c-1..c+1 (c clamped to [2, last channel - 1]) when
// that mean exceeds 1, else 1.
double channel_weight(const model::Spectrum& s, int c);

// Counts and weights of the spectrum channels il..ir into the workspace.
// Returns false (workspace unchanged) when il > ir.
bool load_region(FitWorkspace& ws, const model::Spectrum& s, int il, int ir);

// Counts and weights given directly (equal lengths, weights > 0).
bool load_region(FitWorkspace& ws, std::span<const double> counts, std::span<const double> sigma);

// F at q (the full vector, held parameters after the free ones) and its gradient
// g (n values) through the transformations. Updates the model, the derivative map
// and b(i), f(i) of the workspace. One sweep over channels and peaks.
double fit_objective(FitWorkspace& ws, std::span<const double> q, std::span<double> g);

// F, b(i) and f(i) at the minimiser's q (state.objective updated). Evaluates
// only when the last evaluation was made elsewhere: every exit of the
// minimiser leaves its last evaluation at q, so a fit does not pay for it twice.
void evaluate_at_state(FitWorkspace& ws);

// The Limit row as the minimiser's limits.
MinimiseLimits minimise_limits(const FitSettings& settings);

// One minimisation of the prepared attempt (see begin_attempt). An exit by
// step_back (no sufficient decrease late in the run, typically because the secant
// inverse Hessian has lost the scale of some parameters), by the iteration
// limit, by more line steps than parameters or by an uphill direction is not a
// minimum: the minimiser is then started again from the point it left, with a
// fresh diagonal inverse Hessian (the start variances expressed in q at that
// point), at most twice. A result whose background polynomial is below zero at
// some channel (clamped there, without gradient) is fitted again from a flat
// polynomial at the continuum level of the counts and, while the clamp stays,
// a second time with the skew and the long tail back at their starts and the
// level and step height fitted to the counts; the lowest F is kept. A result
// still short of its minimum after that (or out of evaluations) is finished by
// gauss_newton_finish.
// The summary has the exit and stop of the run kept (the minimiser's, also
// after a finish) and the iterations and evaluations of all of them.
MinimiseSummary minimise(FitWorkspace& ws, const MinimiseLimits& limits, const ProgressCallback& progress = {});

}  // namespace fit
