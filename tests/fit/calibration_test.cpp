#include "model/calibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WidthCalibration, DefaultsAndRefusedPoints) {
  model::WidthCalibration w;
  EXPECT_NEAR(model::fwhm_at(w, 400), 3.0, 1e-12);
  EXPECT_NEAR(model::fwhm_at(w, 8000), 5.0, 1e-12);
  const double a = w.a, b = w.b;
  EXPECT_FALSE(model::set_width_points(w, 100, 4.0, 2000, 3.0));  // narrower at higher channel
  EXPECT_FALSE(model::set_width_points(w, 500, 3.0, 500, 4.0));   // same channel
  EXPECT_EQ(w.a, a);
  EXPECT_EQ(w.b, b);
  EXPECT_EQ(w.c1, 500);  // the points stay as entered
  // a + b*c <= 0 is returned unchanged for the caller's own limit.
  model::WidthCalibration n;
  ASSERT_TRUE(model::set_width_points(n, 1000, 1.0, 2000, 2.0));  // b = 0.003, a = -2
  EXPECT_NEAR(model::fwhm_at(n, 0), -2.0, 1e-12);
}

// A correction that bends the scale: Delta(c) = 1e-6 * c^2 channels, variance 0.01.
class Parabola final : public model::NonlinearityCorrection {
 public:
  bool is_on() const override { return true; }
  double correction(double c) const override { return 1e-6 * c * c; }
  double variance(double) const override { return 0.01; }
};

TEST(EnergyCalibration, GainOffsetAndUncertainty) {
  model::EnergyCalibration e;
  EXPECT_FALSE(model::energy_of(e, 500, 0.1).exists);  // defaults: gain exactly 1
  e.c1 = 100;
  e.e1 = 59.5409;
  e.c2 = 2000;
  e.e2 = 1332.492;
  e.sigma_c1 = 0.05;
  e.sigma_c2 = 0.08;
  e.sigma_e2 = 0.004;
  model::set_energy_points(e);
  EXPECT_FALSE(model::energy_of(e, 500, 0.1).exists);  // mode 0: no energies
  e.mode = model::energy_fixed;
  const double gain = (1332.492 - 59.5409) / 1900.0;
  EXPECT_NEAR(e.gain, gain, 1e-12);
  const model::EnergyValue at1 = model::energy_of(e, 100, 0.0);
  ASSERT_TRUE(at1.exists);
  EXPECT_NEAR(at1.energy, 59.5409, 1e-9);
  // At the first point only its own uncertainty remains: sqrt(V1*0 + V2*(c1-c2)^2).
  const double g = std::pow(gain / 1900.0, 2) * 1900.0 * 1900.0;  // gain^2
  EXPECT_NEAR(at1.sigma, std::sqrt(0.05 * 0.05 * g), 1e-9);
  const model::EnergyValue mid = model::energy_of(e, 1050, 0.1);
  EXPECT_NEAR(mid.energy, gain * 1050 + e.offset, 1e-9);
  EXPECT_GT(mid.sigma, gain * 0.1);

  e.c2 = e.c1;
  model::set_energy_points(e);
  EXPECT_EQ(e.gain, 0.0);
  EXPECT_FALSE(model::energy_of(e, 500, 0.1).exists);
}

TEST(EnergyCalibration, NonlinearityLeavesThePointsInPlace) {
  Parabola bend;
  model::EnergyCalibration e;
  e.c1 = 300;
  e.e1 = 121.78;
  e.c2 = 3500;
  e.e2 = 1408.01;
  e.mode = model::energy_fixed;
  e.nonlinearity = &bend;
  model::set_energy_points(e);
  EXPECT_NEAR(model::energy_of(e, 300, 0).energy, 121.78, 1e-4);
  EXPECT_NEAR(model::energy_of(e, 3500, 0).energy, 1408.01, 1e-3);
  // Between the points the bend shows: it is below the straight line.
  const double straight = 121.78 + (1900 - 300) * (1408.01 - 121.78) / 3200.0;
  EXPECT_LT(model::energy_of(e, 1900, 0).energy, straight - 0.1);
  // Off: the same points give the straight line.
  e.nonlinearity = &model::no_nonlinearity_correction();
  model::set_energy_points(e);
  EXPECT_NEAR(model::energy_of(e, 1900, 0).energy, straight, 1e-9);
}

TEST(EnergyCalibration, FittedPositionModeFollowsTheNearestPeak) {
  model::WidthCalibration w;  // FWHM about 3 channels: window max(2*FWHM, 4) = 6
  model::EnergyCalibration e;
  e.c1 = 500;
  e.e1 = 661.657;
  e.c2 = 2000;
  e.e2 = 1332.492;
  e.mode = model::energy_fixed;
  const std::vector<model::FittedPosition> peaks{{503.5, 0.02}, {510, 0.01}, {1994.5, 0.03}, {2007.5, 0.01}};
  EXPECT_FALSE(model::update_fitted_energy_points(e, w, peaks));
  EXPECT_EQ(e.c1, 500);
  e.mode = model::energy_fitted;
  EXPECT_TRUE(model::update_fitted_energy_points(e, w, peaks));
  EXPECT_EQ(e.c1, 503.5);
  EXPECT_EQ(e.sigma_c1, 0.02);
  EXPECT_EQ(e.c2, 1994.5);  // 2007.5 is farther than the window
  EXPECT_NEAR(e.gain, (1332.492 - 661.657) / (1994.5 - 503.5), 1e-12);
}

}  // namespace
