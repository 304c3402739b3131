/*
 * Checks how a fit attempt is set up from a region's counts, the settings and a set of start
 * values. The counts must be loaded into the workspace first; begin_attempt then fills the model
 * with physical values, the layout with the free parameters, and the minimiser state with q, its
 * inverse Hessian and its step accuracies. The tests read these back from the same workspace and
 * compare them with formulas written out here. Position windows are tested apart, as they need no
 * workspace.
 */
#include "fit/parameter_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/fit_parameters.h"
#include "fit/minimiser.h"

namespace {

using fit::FitSettings;
using fit::FitStart;
using fit::FitWorkspace;
using fit::ParameterKind;

constexpr int channels = 60;

// Counts rising by one per channel so that the amplitude variance shows which
// channel it was read from.
void load_ramp(FitWorkspace& ws, int n = channels) {
  // Index 0 holds channel 1, so y[19] = 120 belongs to channel 20. The uncertainties are all 1, so
  // a variance of 120 can be traced to the counts and not to s.
  std::vector<double> y(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n), 1.0);
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 100.0 + i + 1;  // y(i) = 100 + i
  ASSERT_TRUE(fit::load_region(ws, y, s));
}

// Curvature, step and tail are switched on together so that one start reaches the optional
// parameters too. The common width 1.8 differs from 1.7 and 1.9, which exposes a width taken from
// the wrong field. The line falls to 40 - 0.2 * 60 = 28 at the last channel, so this slope needs
// no raising.
FitStart full_start() {
  FitStart s;
  s.peaks = 2;
  s.position = {20.4, 35.0};
  s.amplitude = {900.0, 250.0};
  s.reference_width = 1.8;
  s.peak_reference_width = {1.7, 1.9};
  s.bkg = 40.0;
  s.slope = -0.2;
  s.background_left = 41.0;
  s.background_right = 29.0;
  s.background_channels = 6;
  s.curvature = true;
  s.step = true;
  s.step_height = -0.03;
  s.step_variance = 2e-5;
  s.tail = true;
  s.tail_height = 0.02;
  s.tail_v = 5.0;
  return s;
}

TEST(BeginAttempt, StartsEveryParameterAtItsNoughtOrStartValue) {
  struct Case {
    const char* name;
    int width_mode, hold_width, hold_a, hold_b;
  };
  // Holding a parameter must not change the value the model starts from, so the third case expects
  // the same numbers as the first.
  const Case cases[] = {
      {"all free, common width", 0, 0, 0, 0},
      {"variable width", 1, 0, 0, 0},
      {"width, A and B held", 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitSettings st;
    st.width_mode = c.width_mode;
    st.hold_width = c.hold_width;
    st.hold_a = c.hold_a;
    st.hold_b = c.hold_b;
    st.a0 = 0.35f;
    st.b0 = 0.6f;
    FitWorkspace ws;
    load_ramp(ws);
    const FitStart s = full_start();
    ASSERT_EQ(fit::begin_attempt(ws, st, s), fit::StartStatus::ready);
    const fit::RegionModel& m = ws.model;
    for (int k = 0; k < 2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      EXPECT_NEAR(m.width[kk], c.width_mode == 1 ? s.peak_reference_width[kk] : s.reference_width, 1e-12);
      EXPECT_NEAR(m.amplitude[kk], s.amplitude[kk], 1e-9);
      EXPECT_NEAR(m.position[kk], s.position[kk], 1e-12);
    }
    // The settings were given float literals, and 0.6f is off from 0.6 by about 2.4e-8; hence the
    // wider tolerance than for the double values below.
    EXPECT_NEAR(m.skew_a, 0.35, 1e-7);
    EXPECT_NEAR(m.skew_b, 0.6, 1e-7);
    EXPECT_NEAR(m.bkg, 40.0, 1e-12);
    EXPECT_NEAR(m.slope, -0.2, 1e-12);
    // FitStart merely switches curvature on and gives no value for it, so it begins at exactly
    // zero.
    EXPECT_EQ(m.curvature, 0.0);
    EXPECT_NEAR(m.step, -0.03, 1e-12);
    EXPECT_NEAR(m.tail, 0.02, 1e-12);
    EXPECT_NEAR(m.tail_v, 5.0, 1e-12);
    EXPECT_EQ(ws.layout.free_count, ws.state.n);
  }
}

TEST(BeginAttempt, InverseHessianHoldsTheExpectedVarianceOfEachParameter) {
  FitSettings st;
  FitWorkspace ws;
  load_ramp(ws);
  const FitStart s = full_start();
  ASSERT_EQ(fit::begin_attempt(ws, st, s), fit::StartStatus::ready);
  const fit::ParameterLayout& l = ws.layout;
  const double w0 = s.reference_width;
  const double level_sum = s.background_left + s.background_right;
  for (int k = 0; k < l.free_count; ++k) {
    const fit::ParameterSlot& slot = l.slot[static_cast<std::size_t>(k)];
    SCOPED_TRACE(testing::Message() << "parameter " << k);
    double expected = 0.0;  // physical variance
    switch (slot.kind) {
      // A quarter of the allowed range serves as the standard deviation. The limits are factors of
      // w0, so the product is a width in channels; skew A and B follow the same pattern with a0
      // and b0.
      case ParameterKind::width: expected = std::pow((st.w_max - st.w_min) / 4.0 * w0, 2); break;
      // Nearest channels 20 and 35 hold 120 and 135 counts.
      case ParameterKind::amplitude: expected = (slot.peak == 0 ? 120.0 : 135.0) + level_sum; break;
      case ParameterKind::position: expected = 1.0; break;
      case ParameterKind::skew_a: expected = std::pow((st.max_a - st.min_a) / 4.0 * st.a0, 2); break;
      case ParameterKind::skew_b: expected = std::pow((st.max_b - st.min_b) / 4.0 * st.b0, 2); break;
      case ParameterKind::step: expected = s.step_variance; break;
      // The standard deviation equals the start value itself, an uncertainty of 100 %; tail_v is
      // treated alike.
      case ParameterKind::tail: expected = s.tail_height * s.tail_height; break;
      case ParameterKind::tail_v: expected = s.tail_v * s.tail_v; break;
      case ParameterKind::curvature: expected = std::pow(s.slope / channels, 2); break;
      // The line at channel 1 is 40 - 0.2 = 39.8 counts; a mean over 6 channels has the variance
      // 39.8 / 6 = 6.63.
      case ParameterKind::bkg: expected = (s.bkg + s.slope) / s.background_channels; break;
      // Variance of a difference of two end levels divided by their distance: each level is a mean
      // with variance level / 6, and the distance is 60 - 6 = 54 channels, giving 70 / (6 * 54^2)
      // = 0.0040.
      case ParameterKind::slope:
        expected = level_sum / (s.background_channels * std::pow(channels - s.background_channels, 2));
        break;
    }
    // hinv is expressed in q, the minimiser's own coordinate. The squared derivative of the
    // physical value by q converts it to the physical variance computed above.
    const double d = fit::physical_derivative(slot.transform, ws.state.q[static_cast<std::size_t>(k)]);
    EXPECT_NEAR(ws.state.hinv[fit::packed_index(k, k)] * d * d, expected, 1e-9 * expected);
    for (int j = 0; j < k; ++j) EXPECT_EQ(ws.state.hinv[fit::packed_index(k, j)], 0.0);
  }
}

TEST(BeginAttempt, SlopeIsRaisedSoThatTheLineStaysPositive) {
  FitSettings st;
  FitWorkspace ws;
  load_ramp(ws);
  FitStart s = full_start();
  // At channel 60 the line would be 12 - 60 = -48. The slope is raised to -12 / 60 = -0.2, which
  // brings the line to zero at the last channel.
  s.bkg = 12.0;
  s.slope = -1.0;
  ASSERT_EQ(fit::begin_attempt(ws, st, s), fit::StartStatus::ready);
  EXPECT_DOUBLE_EQ(ws.model.slope, -12.0 / channels);
}

TEST(BeginAttempt, StepAccuraciesFollowTheAccuracyMode) {
  // Mode 7 stands for values without a rule of their own: it must give the same accuracies as mode
  // 1.
  for (int mode : {1, 2, 3, 7}) {
    SCOPED_TRACE(mode);
    FitSettings st;
    st.accuracy_mode = mode;
    st.step_accuracy = 1e-5;
    FitWorkspace ws;
    load_ramp(ws);
    ASSERT_EQ(fit::begin_attempt(ws, st, full_start()), fit::StartStatus::ready);
    for (int k = 0; k < ws.layout.free_count; ++k) {
      const ParameterKind kind = ws.layout.slot[static_cast<std::size_t>(k)].kind;
      const double q = ws.state.q[static_cast<std::size_t>(k)];
      const bool fine = kind == ParameterKind::width || kind == ParameterKind::amplitude ||
                        kind == ParameterKind::position;
      double expected = 0.0;
      if (mode == 2)
        expected = 1e-5 * q;
      else if (mode == 3)
        expected = 1e-5;
      else
        expected = (fine ? 1e-6 : 1.0) * q;
      EXPECT_DOUBLE_EQ(ws.state.acc[static_cast<std::size_t>(k)], expected);
    }
    // The negative slope gives a negative accuracy in the relative modes: its step
    // can never be small enough.
    const double slope_acc = ws.state.acc[static_cast<std::size_t>(ws.layout.slope_index)];
    EXPECT_EQ(slope_acc < 0.0, mode != 3);
  }
}

TEST(BeginAttempt, RefusesAttemptsItCannotSetUp) {
  FitSettings variable;
  variable.width_mode = 1;
  struct Case {
    const char* name;
    int channels;
    int peaks;
    const FitSettings* settings;
    fit::StartStatus status;
  };
  const FitSettings plain;
  FitSettings no_slope;
  // B divides the distance in the skew term's exponent, so a start value of zero cannot be used.
  no_slope.b0 = 0.0f;
  // One peak has n = 7 free parameters.
  const Case cases[] = {
      {"one degree of freedom", 8, 1, &plain, fit::StartStatus::ready},
      {"no degree of freedom", 7, 1, &plain, fit::StartStatus::too_few_channels},
      {"no peak", 60, 0, &plain, fit::StartStatus::bad_region},
      {"15 peaks of their own width", 200, 15, &variable, fit::StartStatus::too_many_parameters},
      {"skew slope nought of zero", 60, 1, &no_slope, fit::StartStatus::bad_shape},
  };
  // The seven are width, A, B, bkg, slope, amplitude and position, so 8 channels leave one degree
  // of freedom. With own widths, 15 peaks need 3 * 15 + 4 = 49 parameters; 200 channels keep that
  // case from failing for lack of channels.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitWorkspace ws;
    load_ramp(ws, c.channels);
    FitStart s;
    s.peaks = c.peaks;
    for (int k = 0; k < c.peaks; ++k) {
      s.position[static_cast<std::size_t>(k)] = 2.0 + 0.4 * k;
      s.amplitude[static_cast<std::size_t>(k)] = 50.0;
    }
    s.bkg = 5.0;
    EXPECT_EQ(fit::begin_attempt(ws, *c.settings, s), c.status);
    if (c.status == fit::StartStatus::too_few_channels) {
      // The layout is already filled when the channels are found too few, so the parameter count
      // can be read after this refusal.
      EXPECT_EQ(ws.layout.free_count, 7);
    }
  }
}

// Neighbouring windows meet halfway between their peaks, and the outer ones end halfway to 0 and
// to the channel count. For 20, 40 and 41 in 100 channels the borders are 10, 30, 40.5 and 70.5;
// the second window thus has half = (40.5 - 30) / 2 = 5.25. Positions are first clamped to half a
// channel inside the region, so 0.2 becomes 0.5 and its window starts at 0.25.
TEST(PositionWindows, ClampPositionsAndTileTheRegion) {
  struct Case {
    const char* name;
    int channels;
    std::vector<double> positions;
    std::vector<double> clamped;
    std::vector<fit::PositionWindow> windows;
  };
  const Case cases[] = {
      {"three peaks", 100, {20.0, 40.0, 41.0}, {20.0, 40.0, 41.0}, {{10.0, 10.0}, {30.0, 5.25}, {40.5, 15.0}}},
      {"positions at the edges", 50, {0.2, 49.9}, {0.5, 49.5}, {{0.25, 12.375}, {25.0, 12.375}}},
      {"one peak", 30, {12.0}, {12.0}, {{6.0, 7.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> p = c.positions;
    std::vector<fit::PositionWindow> w(p.size());
    // p is changed in place, which is why it is a copy; w must already have one entry per peak.
    fit::set_position_windows(c.channels, p, w);
    for (std::size_t k = 0; k < p.size(); ++k) {
      EXPECT_DOUBLE_EQ(p[k], c.clamped[k]);
      EXPECT_DOUBLE_EQ(w[k].start, c.windows[k].start);
      EXPECT_DOUBLE_EQ(w[k].half, c.windows[k].half);
      EXPECT_GE(p[k], w[k].start);
      EXPECT_LE(p[k], w[k].start + 2.0 * w[k].half);
    }
  }
}

}  // namespace
