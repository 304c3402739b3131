#include "fit/minimiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using fit::MinimiseExit;
using fit::MinimiserState;
using fit::MinimiseStop;

// An objective given by a function, recording every point it is asked about.
class Recorded final : public fit::Objective {
 public:
  using Function = std::function<double(std::span<const double>, std::span<double>)>;
  explicit Recorded(Function f) : f_(std::move(f)) {}
  double evaluate(std::span<const double> q, std::span<double> g) override {
    points.emplace_back(q.begin(), q.end());
    return f_(q, g);
  }
  std::vector<std::vector<double>> points;

 private:
  Function f_;
};

MinimiserState state_at(std::vector<double> q, std::vector<double> hinv_diagonal, double acc = 0.0) {
  MinimiserState s;
  const int n = static_cast<int>(q.size());
  s.reserve(n, n);
  s.resize(n, n);
  s.q = std::move(q);
  for (int k = 0; k < n; ++k) {
    s.hinv[fit::packed_index(k, k)] = hinv_diagonal[static_cast<std::size_t>(k)];
    s.acc[static_cast<std::size_t>(k)] = acc;
  }
  return s;
}

// F = 10 + a*q0^2 - q0 + 0.5*q1^2 + 0.5*q2^2: the first coordinate carries the test.
Recorded::Function bowl(double a) {
  return [a](std::span<const double> q, std::span<double> g) {
    g[0] = 2.0 * a * q[0] - 1.0;
    g[1] = q[1];
    g[2] = q[2];
    return 10.0 + a * q[0] * q[0] - q[0] + 0.5 * q[1] * q[1] + 0.5 * q[2] * q[2];
  };
}

TEST(Minimise, StartBelowTheLowerEstimateStopsBeforeTheFirstIteration) {
  Recorded f([](std::span<const double> q, std::span<double> g) {
    g[0] = q[0];
    return 0.5 * q[0] * q[0];
  });
  MinimiserState s = state_at({0.3}, {1.0});
  int drawn = 0;
  const fit::MinimiseSummary r = fit::minimise(f, s, {}, [&](char) { ++drawn; });
  const MinimiseExit exit = r.exit;
  EXPECT_EQ(exit, MinimiseExit::converged);
  EXPECT_EQ(r.stop, MinimiseStop::start_below_minimum);
  EXPECT_EQ(s.q[0], 0.3);
  EXPECT_EQ(r.evaluations, 1);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_EQ(drawn, 0);
}

TEST(Minimise, DirectionThatIsNotDownhillEndsAtOnce) {
  // A negative inverse Hessian points uphill.
  Recorded f(bowl(1.0));
  MinimiserState s = state_at({0.0, 1.0, 1.0}, {-1.0, -1.0, -1.0});
  const fit::MinimiseSummary r = fit::minimise(f, s, {});
  EXPECT_EQ(r.exit, MinimiseExit::no_descent);
  EXPECT_EQ(r.stop, MinimiseStop::uphill_direction);
  EXPECT_EQ(s.q, (std::vector<double>{0.0, 1.0, 1.0}));
  EXPECT_EQ(r.evaluations, 1);
  EXPECT_DOUBLE_EQ(s.objective, 11.0);
}

TEST(Minimise, StepWithFallingSlopeIsFollowedByOneFourTimesAsLong) {
  // Along q0 the objective is a straight line: every trial decreases F enough
  // and the slope never rises, so each next step is four times the last.
  Recorded f([](std::span<const double> q, std::span<double> g) {
    g[0] = -1.0;
    g[1] = q[1];
    g[2] = q[2];
    return 100.0 - q[0] + 0.5 * q[1] * q[1] + 0.5 * q[2] * q[2];
  });
  MinimiserState s = state_at({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
  const fit::MinimiseSummary r = fit::minimise(f, s, {});
  EXPECT_EQ(r.exit, MinimiseExit::no_descent);
  EXPECT_EQ(r.stop, MinimiseStop::line_step_limit);  // n = 3 line steps in the first iteration
  ASSERT_EQ(f.points.size(), 4u);
  EXPECT_DOUBLE_EQ(f.points[1][0], 1.0);
  EXPECT_DOUBLE_EQ(f.points[2][0], 5.0);
  EXPECT_DOUBLE_EQ(f.points[3][0], 21.0);
  EXPECT_DOUBLE_EQ(s.q[0], 21.0);
  EXPECT_DOUBLE_EQ(s.objective, 79.0);
}

TEST(Minimise, InterpolatedStepFactorHasAFloorOfOneTenth) {
  struct Case {
    const char* name;
    double a;            // curvature of the first coordinate
    double second_trial; // q0 of the trial after the rejected full step
  };
  // On a parabola the cubic finds its minimum 1/(2a); far below 0.1 it is raised.
  const Case cases[] = {{"minimum at a quarter of the step", 2.0, 0.25},
                        {"minimum far inside the step", 1e6, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded f(bowl(c.a));
    MinimiserState s = state_at({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
    (void)fit::minimise(f, s, {});
    ASSERT_GE(f.points.size(), 3u);
    EXPECT_DOUBLE_EQ(f.points[1][0], 1.0);
    EXPECT_NEAR(f.points[2][0], c.second_trial, 1e-12);
  }
}

TEST(Minimise, LateStepWithoutEnoughDecreaseIsUndone) {
  // Values at q = 0, 1, 2 lead two iterations downhill; every other point is
  // higher yet still sloping down. In the third iteration (iterations > n = 1)
  // the trial is undone and F, g are evaluated at q = 2 again.
  Recorded f([](std::span<const double> q, std::span<double> g) {
    if (q[0] == 0.0) return g[0] = -1.0, 10.0;
    if (q[0] == 1.0) return g[0] = -0.5, 9.0;
    if (q[0] == 2.0) return g[0] = -0.25, 8.5;
    return g[0] = -0.1, 9.0;
  });
  MinimiserState s = state_at({0.0}, {1.0});
  const fit::MinimiseSummary r = fit::minimise(f, s, {});
  EXPECT_EQ(r.exit, MinimiseExit::step_back);
  EXPECT_EQ(r.stop, MinimiseStop::insufficient_decrease);
  EXPECT_EQ(r.iterations, 2);
  EXPECT_EQ(s.q[0], 2.0);
  EXPECT_EQ(s.objective, 8.5);
  EXPECT_EQ(s.g[0], -0.25);
  ASSERT_EQ(f.points.size(), 5u);
  EXPECT_GT(f.points[3][0], 2.0);
  EXPECT_EQ(f.points[4][0], 2.0);
}

// The sufficient-decrease rule accepts a trial whose F falls below
// F + 1e-4 * g.d: a decrease of a hundredth of the slope's promise is taken,
// one of a twentieth of 1e-4 is not. A constant of 1e-1 would refuse the first
// three below.
TEST(Minimise, SufficientDecreaseIsOneTenThousandthOfTheSlope) {
  struct Case {
    const char* name;
    double decrease;  // F(0) - F(1), with g.d = -1 for the full step
    bool accepted;
  };
  const Case cases[] = {
      {"a hundredth of the slope", 0.01, true},
      {"just under a tenth", 0.0999, true},
      {"twice the rule's share", 2e-4, true},
      {"half the rule's share", 5e-5, false},
      {"no decrease", 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From q = 0 (slope -1) the full step reaches q = 1, where F has fallen by
    // the case's decrease and the slope has turned; every other point is high.
    Recorded f([&c](std::span<const double> q, std::span<double> g) {
      if (q[0] == 0.0) return g[0] = -1.0, 10.0;
      if (q[0] == 1.0) return g[0] = 0.5, 10.0 - c.decrease;
      return g[0] = 1.0, 20.0;
    });
    MinimiserState s = state_at({0.0}, {1.0});
    (void)fit::minimise(f, s, {});
    ASSERT_GE(f.points.size(), 2u);
    EXPECT_EQ(f.points[1][0], 1.0);  // the full step is tried first
    EXPECT_EQ(s.q[0], c.accepted ? 1.0 : 0.0);
    EXPECT_EQ(s.objective, c.accepted ? 10.0 - c.decrease : 10.0);
  }
}

TEST(Minimise, ConvergesOnACoupledQuadratic) {
  // F = 0.5*(q - c)'A(q - c) + 1 with a coupled A; the inverse Hessian learns A^-1.
  const double a[3][3] = {{4.0, 1.0, 0.5}, {1.0, 3.0, -0.4}, {0.5, -0.4, 2.0}};
  const double c[3] = {1.0, -2.0, 0.5};
  Recorded f([&](std::span<const double> q, std::span<double> g) {
    double value = 1.0;
    for (int i = 0; i < 3; ++i) {
      g[static_cast<std::size_t>(i)] = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double t = a[i][j] * (q[static_cast<std::size_t>(j)] - c[j]);
        g[static_cast<std::size_t>(i)] += t;
        value += 0.5 * (q[static_cast<std::size_t>(i)] - c[i]) * t;
      }
    }
    return value;
  });
  MinimiserState s = state_at({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
  const fit::MinimiseSummary r = fit::minimise(f, s, {0.1, 1e-12, 150});
  const MinimiseExit exit = r.exit;
  EXPECT_EQ(exit, MinimiseExit::converged);
  EXPECT_EQ(r.stop, MinimiseStop::slope_above_epsilon);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.q[static_cast<std::size_t>(i)], c[i], 1e-5);
  EXPECT_NEAR(s.objective, 1.0, 1e-10);
  // Hinv*A is close to the identity.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double p = 0.0;
      for (int k = 0; k < 3; ++k) p += s.hinv[fit::packed_index(i, k)] * a[k][j];
      EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 0.05);
    }
  }
}

TEST(Minimise, StepTestCountsOnlyForNonNegativeAccuracies) {
  // At the minimum the direction is zero: an accuracy of 0 or more passes, a
  // negative one (accuracy mode 1 with a negative q) never does.
  struct Case {
    const char* name;
    double acc;
    MinimiseExit exit;
    MinimiseStop stop;
  };
  const Case cases[] = {
      {"positive accuracy", 1e-6, MinimiseExit::converged, MinimiseStop::steps_within_accuracy},
      {"zero accuracy", 0.0, MinimiseExit::converged, MinimiseStop::steps_within_accuracy},
      {"negative accuracy", -1e-6, MinimiseExit::no_descent, MinimiseStop::uphill_direction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded f(bowl(1.0));
    MinimiserState s = state_at({0.5, 0.0, 0.0}, {1.0, 1.0, 1.0}, 1e-6);
    s.acc[1] = c.acc;
    const fit::MinimiseSummary r = fit::minimise(f, s, {});
  EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.stop, c.stop);
  }
}

// F = 1e6 - log(1 + q): downhill everywhere, curved upwards, no minimum. Every
// iteration accepts its first trial and updates Hinv.
double endless_slope(std::span<const double> q, std::span<double> g) {
  g[0] = -1.0 / (1.0 + q[0]);
  return 1e6 - std::log(1.0 + q[0]);
}

TEST(Minimise, IterationAndEvaluationLimitsEndTheRun) {
  {
    Recorded f(endless_slope);
    MinimiserState s = state_at({0.0}, {1.0});
    const fit::MinimiseSummary r = fit::minimise(f, s, {0.1, 1e-6, 5});
  EXPECT_EQ(r.exit, MinimiseExit::no_descent);
    EXPECT_EQ(r.stop, MinimiseStop::iteration_limit);
    EXPECT_EQ(r.iterations, 5);
    EXPECT_EQ(r.evaluations, 6);
  }
  {
    // A flat objective that claims a downhill slope: every trial is rejected and
    // interpolated again, until the evaluation limit; the last trial's values stay.
    constexpr int n = 1000;
    Recorded f([](std::span<const double>, std::span<double> g) {
      std::fill(g.begin(), g.end(), 0.0);
      g[0] = -1.0;
      return 5.0;
    });
    MinimiserState s = state_at(std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
    const fit::MinimiseSummary r = fit::minimise(f, s, {});
  EXPECT_EQ(r.exit, MinimiseExit::no_descent);
    EXPECT_EQ(r.stop, MinimiseStop::evaluation_limit);
    EXPECT_EQ(r.evaluations, fit::max_evaluations);
    EXPECT_EQ(f.points.back(), s.q);
  }
}

TEST(Minimise, ProgressCyclesThroughFourCharactersAcrossRuns) {
  Recorded f(endless_slope);
  MinimiserState s = state_at({0.0}, {1.0});
  std::string drawn;
  const auto draw = [&](char c) { drawn += c; };
  (void)fit::minimise(f, s, {0.1, 1e-6, 3}, draw);
  EXPECT_EQ(drawn, "|/-");
  (void)fit::minimise(f, s, {0.1, 1e-6, 3}, draw);
  EXPECT_EQ(drawn, "|/-\\|/");
}

TEST(UpdateInverseHessian, NewMatrixMapsTheGradientChangeOntoTheStep) {
  // Both branches (BFGS when delta.gamma >= gamma.H.gamma, DFP otherwise) satisfy
  // the secant condition H_new*gamma = delta.
  struct Case {
    const char* name;
    std::vector<double> h;  // packed 3 x 3
    std::vector<double> delta, gamma;
  };
  const Case cases[] = {
      {"BFGS", {0.1, 0.02, 0.1, 0.0, -0.01, 0.1}, {0.3, -0.2, 0.5}, {1.5, -0.5, 1.2}},
      {"DFP", {3.0, 0.4, 2.0, 0.1, -0.2, 4.0}, {0.1, 0.05, 0.1}, {0.5, 0.3, 0.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> h = c.h, delta = c.delta, hg(3);
    double dgs = 0.0, ghg = 0.0;
    for (int i = 0; i < 3; ++i) {
      dgs += c.delta[static_cast<std::size_t>(i)] * c.gamma[static_cast<std::size_t>(i)];
      double row = 0.0;
      for (int j = 0; j < 3; ++j) row += c.h[fit::packed_index(i, j)] * c.gamma[static_cast<std::size_t>(j)];
      ghg += c.gamma[static_cast<std::size_t>(i)] * row;
    }
    ASSERT_GT(dgs, 0.0);
    EXPECT_EQ(std::string(c.name) == "BFGS", dgs >= ghg);
    fit::update_inverse_hessian(h, 3, delta, c.gamma, dgs, hg);
    for (int i = 0; i < 3; ++i) {
      double row = 0.0;
      for (int j = 0; j < 3; ++j) row += h[fit::packed_index(i, j)] * c.gamma[static_cast<std::size_t>(j)];
      EXPECT_NEAR(row, c.delta[static_cast<std::size_t>(i)], 1e-12);
    }
  }
}

}  // namespace
