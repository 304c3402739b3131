/*
 * Checks how fit parameters are laid out, transformed and applied to a region model. make_layout
 * turns a set of options into a row of slots, free parameters first, and the tests read that row
 * through a one-letter code per kind. The Transform tests go from a physical value to the fit's
 * own variable q and back. The last test joins both: a layout and a q vector go through
 * apply_parameters, which fills the model and a map from model values to derivative columns.
 */
#include "fit/fit_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fit::LayoutOptions;
using fit::ParameterKind;
using fit::Transform;

// Case matters: 'B' and 'S' are the skew B and the step, while 'b' and 's' are the background
// level and slope. A '?' in a compared string means a kind that the switch doesn't cover.
char code_of(ParameterKind k) {
  switch (k) {
    case ParameterKind::width: return 'W';
    case ParameterKind::amplitude: return 'H';
    case ParameterKind::position: return 'P';
    case ParameterKind::skew_a: return 'A';
    case ParameterKind::skew_b: return 'B';
    case ParameterKind::step: return 'S';
    case ParameterKind::tail: return 'T';
    case ParameterKind::tail_v: return 'V';
    case ParameterKind::curvature: return 'C';
    case ParameterKind::bkg: return 'b';
    case ParameterKind::slope: return 's';
  }
  return '?';
}

// Free parameters, a bar, then the held ones.
std::string order_of(const fit::ParameterLayout& l) {
  // The bar is written only on reaching slot free_count, so a layout that holds nothing has
  // free_count equal to total and gives a string without a bar.
  std::string s;
  for (int k = 0; k < l.total; ++k) {
    if (k == l.free_count) s += '|';
    s += code_of(l.slot[static_cast<std::size_t>(k)].kind);
  }
  return s;
}

TEST(ParameterLayout, OrdersFreeParametersThenHeldOnes) {
  struct Case {
    const char* name;
    LayoutOptions options;
    const char* order;
    // Counts free widths only: a held width keeps its slot behind the bar but gives 0 here, even
    // with one width per peak.
    int width_count;
  };
  // options: peaks, variable width, hold width, hold A, hold B, curvature, step, tail
  const Case cases[] = {
      {"two peaks, common width", {2, false, false, false, false, false, false, false}, "WHHPPABbs", 1},
      {"two peaks, variable width", {2, true, false, false, false, false, false, false}, "WWHHPPABbs", 2},
      {"width held", {2, false, true, false, false, false, false, false}, "HHPPABbs|W", 0},
      {"variable width held", {2, true, true, false, false, false, false, false}, "HHPPABbs|WW", 0},
      {"A and B held, full background", {1, false, false, true, true, true, true, true}, "WHPSTVCbs|AB", 1},
      {"step without tail", {1, false, false, false, false, false, true, false}, "WHPABSbs", 1},
      {"a tail needs the step", {1, false, false, false, false, false, false, true}, "WHPABbs", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fit::ParameterLayout l;
    ASSERT_TRUE(fit::make_layout(c.options, l));
    EXPECT_EQ(order_of(l), c.order);
    EXPECT_EQ(l.width_count, c.width_count);
    // Every index points at a slot of its own kind and peak.
    for (int k = 0; k < c.options.peaks; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      // With a common width every peak's width_index leads to the same slot, so for widths the
      // kind is compared but not the peak.
      EXPECT_EQ(l.slot[static_cast<std::size_t>(l.amplitude_index[kk])].kind, ParameterKind::amplitude);
      EXPECT_EQ(l.slot[static_cast<std::size_t>(l.amplitude_index[kk])].peak, k);
      EXPECT_EQ(l.slot[static_cast<std::size_t>(l.position_index[kk])].peak, k);
      EXPECT_EQ(l.slot[static_cast<std::size_t>(l.width_index[kk])].kind, ParameterKind::width);
    }
    // Background level and slope close the free block whatever else is switched on. In
    // "WHPSTVCbs|AB" free_count is 9, so they sit at 7 and 8, ahead of the held A and B.
    EXPECT_EQ(l.bkg_index, l.free_count - 2);
    EXPECT_EQ(l.slope_index, l.free_count - 1);
  }
}

// Total is compared for refused layouts too: make_layout must report the size asked for even when
// it returns false.
TEST(ParameterLayout, RefusesMoreParametersThanTheRecordHolds) {
  struct Case {
    const char* name;
    LayoutOptions options;
    bool fits;
    int total;
  };
  // Total is the widths, two per peak for amplitude and position, four for A, B, level and slope,
  // one each for curvature and step, and two for the tail. Fifteen peaks of common width with
  // everything on give 1 + 30 + 4 + 4 = 39. A total of 40 still fits and 44 does not. The last two
  // rows are refused for their peak count, since 5 and 37 would fit.
  const Case cases[] = {
      {"15 peaks, common width, full background", {15, false, false, false, false, true, true, true}, true, 39},
      {"15 peaks, variable width", {15, true, false, false, false, false, false, false}, false, 49},
      {"12 peaks, variable width, full background", {12, true, false, false, false, true, true, true}, false, 44},
      {"12 peaks, variable width", {12, true, false, false, false, false, false, false}, true, 40},
      {"no peak", {0, false, false, false, false, false, false, false}, false, 5},
      {"16 peaks", {16, false, false, false, false, false, false, false}, false, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fit::ParameterLayout l;
    EXPECT_EQ(fit::make_layout(c.options, l), c.fits);
    EXPECT_EQ(l.total, c.total);
  }
}

TEST(Transform, MapsBothWaysWithTheRightSlope) {
  struct Case {
    const char* name;
    Transform t;
    double value;     // physical value asked for
    double expected;  // physical value obtained (the bound when outside the range)
  };
  // The numbers are the lower bound and half the length of the range: 1.3 + 2 * 0.95 = 3.2.
  const Transform sine{Transform::Form::sine, 1.3, 0.95};  // [1.3, 3.2]
  const Transform square{Transform::Form::square, 0.0, 1.0};
  // The sign of the scale picks the side: with -1 the bound 0 is the largest value reachable, with
  // +1 the smallest.
  const Transform negative{Transform::Form::square, 0.0, -1.0};
  const Transform shifted{Transform::Form::square, 2.5, 1.0};
  const Transform linear{};
  const Case cases[] = {
      {"sine inside", sine, 2.0, 2.0},       {"sine at the lower bound", sine, 1.3, 1.3},
      {"sine above the range", sine, 5.0, 3.2}, {"square", square, 400.0, 400.0},
      {"square of a negative value", square, -3.0, 0.0}, {"negative square", negative, -0.04, -0.04},
      {"square above Vmin", shifted, 6.0, 6.0}, {"square below Vmin", shifted, 1.0, 2.5},
      {"linear", linear, -0.7, -0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double q = fit::transformed_value(c.t, c.value);
    EXPECT_NEAR(fit::physical_value(c.t, q), c.expected, 1e-12);
    const double h = 1e-6;
    const double numeric = (fit::physical_value(c.t, q + h) - fit::physical_value(c.t, q - h)) / (2.0 * h);
    // The limit is relative for steep slopes and absolute below 1. At a bound the slope in q goes
    // to zero, where a purely relative limit would leave no room for the rounding of the central
    // difference.
    EXPECT_NEAR(fit::physical_derivative(c.t, q), numeric, 1e-6 * std::max(1.0, std::fabs(numeric)));
  }
}

TEST(ApplyParameters, CommonWidthServesEveryPeakAndHeldParametersHaveNoDerivative) {
  fit::ParameterLayout l;
  ASSERT_TRUE(fit::make_layout({3, false, false, true, false, false, false, false}, l));
  // Linear transforms make each physical value equal its q, which allows the exact comparisons
  // below. Held slots are included because A is read through its slot as well.
  for (int k = 0; k < l.total; ++k) l.slot[static_cast<std::size_t>(k)].transform = Transform{};  // linear
  std::vector<double> q(static_cast<std::size_t>(l.total));
  // Every slot gets a different value, so a value read from the wrong slot shows up. The order
  // here is WHHHPPPBbs|A: the width gets 10 and the held A, in slot 10, gets 20.
  for (int k = 0; k < l.total; ++k) q[static_cast<std::size_t>(k)] = 10.0 + k;
  fit::RegionModel m;
  fit::DerivativeMap map;
  fit::apply_parameters(l, q, m, map);
  EXPECT_EQ(m.peaks, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m.width[static_cast<std::size_t>(k)], 10.0);
    EXPECT_EQ(map.width[static_cast<std::size_t>(k)].index, 0);
  }
  EXPECT_EQ(m.skew_a, q[static_cast<std::size_t>(l.skew_a_index)]);
  // Index -1 marks a model value without a derivative column. A still takes its value from q; only
  // the fit's freedom to move it is gone.
  EXPECT_EQ(map.skew_a.index, -1);
  EXPECT_EQ(map.skew_b.index, l.skew_b_index);
  EXPECT_EQ(map.free_count, l.free_count);
}

}  // namespace
