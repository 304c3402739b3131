#include "fit/half_erfc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using fit::half_erfc;

// The approximation's documented absolute error, halved: 2.5e-5 / 2.
constexpr double approximation_error = 1.25e-5;

TEST(HalfErfc, IsExactlyOneWithNoSlopeFromMinusFourDown) {
  for (double z : {-4.0, -4.5, -40.0}) {
    SCOPED_TRACE(z);
    const fit::HalfErfc f = half_erfc(z);
    EXPECT_EQ(f.value, 1.0);
    EXPECT_EQ(f.derivative, 0.0);
  }
}

TEST(HalfErfc, HalfAtZeroAndSymmetricAboutIt) {
  EXPECT_NEAR(half_erfc(0.0).value, 0.5, 1e-7);
  for (double z : {0.1, 1.0, 2.5, 3.9}) {
    SCOPED_TRACE(z);
    EXPECT_DOUBLE_EQ(half_erfc(-z).value, 1.0 - half_erfc(z).value);
    EXPECT_DOUBLE_EQ(half_erfc(-z).derivative, half_erfc(z).derivative);
  }
}

TEST(HalfErfc, FollowsHalfTheComplementaryErrorFunction) {
  for (double z = -3.9; z <= 6.0; z += 0.05) {
    SCOPED_TRACE(z);
    EXPECT_NEAR(half_erfc(z).value, 0.5 * std::erfc(z), approximation_error);
    // The slope of erfc/2 is -exp(-z^2)/sqrt(pi); the approximation's is close to it.
    EXPECT_NEAR(half_erfc(z).derivative, -std::exp(-z * z) / std::sqrt(std::numbers::pi), 4e-4);
  }
}

TEST(HalfErfc, DerivativeIsTheSlopeOfTheApproximation) {
  // Central differences of the value itself, away from the joins at -4 and 0.
  constexpr double h = 1e-5;
  for (double z : {-3.7, -2.0, -0.6, -0.05, 0.05, 0.3, 1.0, 2.2, 4.0, 5.5}) {
    SCOPED_TRACE(z);
    const double numeric = (half_erfc(z + h).value - half_erfc(z - h).value) / (2.0 * h);
    EXPECT_NEAR(half_erfc(z).derivative, numeric, 1e-8);
  }
}

}  // namespace
