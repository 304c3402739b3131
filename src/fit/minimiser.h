// Variable-metric (quasi-Newton) minimiser of a smooth objective F(q) of n free
// parameters, the fitter's own algorithm: the direction is -Hinv*g with Hinv an
// approximation of the inverse Hessian, the line search tries the full step,
// extrapolates by four while the slope keeps falling and otherwise interpolates
// with a cubic; Hinv is updated by the BFGS formula, or by the DFP formula when
// the curvature along the step is small (the switch of R. Fletcher, 1970, "A new
// approach to variable metric algorithms", Computer Journal 13, 317-322).
// Hinv is a symmetric n x n matrix kept as a packed lower triangle: the element
// (i, j), j <= i, 0-based, is at i*(i+1)/2 + j. At the end Hinv is the covariance
// of the transformed parameters when F is half the chi-square.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace fit {

constexpr int max_evaluations = 999;  // objective evaluations per minimisation

// How a minimisation ended. In every case q, F and g are consistent: F and g are
// the objective and gradient at q.
enum class [[nodiscard]] MinimiseExit {
  converged,      // F below Fmin at the start, every step within its accuracy, or slope above -epsilon; q kept
  below_minimum,  // a trial point fell below Fmin; q, F and g are those of that point
  no_descent,     // direction not downhill, or a limit reached (n line steps, 999 evaluations,
                  // the iteration limit); q is the current point
  step_back,      // no sufficient decrease late in the run; last step undone, F and g evaluated there again
};

// The exit's name for scripts: "converged", "below_minimum", "no_descent", "step_back".
const char* minimise_exit_name(MinimiseExit exit);

// The finer reason behind the exit code, for tests and diagnostics.
enum class MinimiseStop {
  start_below_minimum,    // converged: F < Fmin before the first iteration
  steps_within_accuracy,  // converged: |d(k)| <= acc(k) for every k
  slope_above_epsilon,    // converged: -epsilon < g.d < 0
  trial_below_minimum,    // below_minimum
  uphill_direction,       // no_descent: g.d >= 0
  line_step_limit,        // no_descent: more than n line steps in one iteration
  evaluation_limit,       // no_descent: 999 evaluations
  iteration_limit,        // no_descent: the maximum number of iterations
  insufficient_decrease,  // step_back
};

struct MinimiseLimits {
  double f_min = 0.1;        // lower estimate of F
  double epsilon = 1e-6;     // smallest useful directional derivative
  int max_iterations = 150;  // iterations per minimisation
  // k of the chi-square limit 1 + k*sqrt(2/ndf) of the region fit; a result
  // within it is taken as the minimum it is (the region fit's restarts use it).
  double chi2_sigma = 4.0;
};

// The objective: F at q, and its gradient (n values) into g.
class Objective {
 public:
  virtual ~Objective() = default;
  virtual double evaluate(std::span<const double> q, std::span<double> g) = 0;
};

// Called before every iteration with the next character of the cycle | / - \.
using ProgressCallback = std::function<void(char symbol)>;

// The character of the progress cycle for step number `step` (0, 1, 2, ...).
char progress_symbol(int step);

// Position of the element (i, j) of a packed symmetric matrix, 0-based, any order.
constexpr std::size_t packed_index(int i, int j) {
  return i >= j ? static_cast<std::size_t>(i) * static_cast<std::size_t>(i + 1) / 2 + static_cast<std::size_t>(j)
                : static_cast<std::size_t>(j) * static_cast<std::size_t>(j + 1) / 2 + static_cast<std::size_t>(i);
}

// Everything the minimiser reads and leaves behind. Sized once (reserve), resized
// within that capacity per attempt (resize), so that a run allocates nothing.
struct MinimiserState {
  int n = 0;                 // free parameters
  std::vector<double> q;     // transformed parameters: n free, then held ones
  std::vector<double> g;     // gradient at q (n)
  std::vector<double> hinv;  // packed inverse Hessian, n*(n+1)/2
  std::vector<double> acc;   // step accuracy of each free parameter (n)
  double objective = 0.0;    // F at q
  int progress_step = 0;     // position in the progress cycle, kept across runs

  // Working vectors (n each).
  std::vector<double> direction, trial_gradient, gamma, h_gamma;

  void reserve(int max_free, int max_total);
  void resize(int free, int total);
};

// How one minimisation went: its exit code, the finer reason, and the work done.
struct [[nodiscard]] MinimiseSummary {
  MinimiseExit exit = MinimiseExit::converged;
  MinimiseStop stop = MinimiseStop::start_below_minimum;
  int iterations = 0;   // completed iterations (updates of Hinv)
  int evaluations = 0;  // objective evaluations, the start included
  double objective = 0.0;  // F at the final q
};

// Runs the iteration from state.q with state.hinv and state.acc. Leaves q, F, g and
// Hinv at the final point in the state and returns how the run went.
MinimiseSummary minimise(Objective& objective, MinimiserState& state, const MinimiseLimits& limits,
                      const ProgressCallback& progress = {});

// Rank-two update of the packed inverse Hessian H for the step delta and the
// gradient change gamma, with dgs = delta.gamma > 0: BFGS when dgs >= gamma.H.gamma,
// else DFP. `delta` is overwritten; `h_gamma` (n values) is working space.
void update_inverse_hessian(std::span<double> hinv, int n, std::span<double> delta, std::span<const double> gamma,
                            double dgs, std::span<double> h_gamma);

}  // namespace fit
