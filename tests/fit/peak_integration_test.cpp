/*
 * Checks peak integration, which gets area, centroid and width by summing counts above a straight
 * background instead of fitting a shape. Synthetic spectra with known parameters are passed
 * straight to integrate_counts, first without noise and then with it, to test values,
 * uncertainties and refusals. The last test sends the same peak through the region command and
 * reads the stored result back from the rig.
 */
#include "fit/peak_integration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driver_test_support.h"
#include "fit/region_driver.h"
#include "platform/report_message.h"

namespace {

using driver_test::SpectrumSpec;

SpectrumSpec gaussian_on_a_line() {
  SpectrumSpec spec;
  spec.bkg = 300.0;
  spec.slope = -0.2;
  spec.fwhm = 4.0;
  spec.skew_a = 0.0;  // a pure Gaussian: its moments are the textbook ones
  spec.peaks = {{500.3, 50000.0}};
  return spec;
}

// The noisy counts from make_spectrum are overwritten by the rounded expectation; the spectrum's
// other fields stay as built. Each channel is then off by at most half a count.
model::Spectrum exact(const SpectrumSpec& spec) {
  model::Spectrum s = driver_test::make_spectrum(spec, 1);
  const std::vector<double> y = driver_test::expected_counts(spec);
  for (std::size_t c = 0; c < y.size(); ++c) s.counts[c] = static_cast<std::uint32_t>(std::lround(y[c]));
  return s;
}

TEST(IntegrateCounts, GivesAreaCentroidAndWidthOfAPeakOverAStraightBackground) {
  const SpectrumSpec spec = gaussian_on_a_line();
  fit::PeakIntegral p;
  ASSERT_EQ(fit::integrate_counts(exact(spec), 480, 521, p), fit::IntegrationStatus::done);
  EXPECT_NEAR(p.area, 50000.0, 50.0);  // rounding of the counts only
  EXPECT_NEAR(p.centroid, 500.3, 0.01);
  EXPECT_NEAR(p.fwhm, 4.0, 0.05);
  EXPECT_NEAR(p.background_at_il, 300.0 - 0.2 * 480, 1.0);
  EXPECT_NEAR(p.background_slope, -0.2, 0.02);
  // Counting statistics of the peak, and of 36 channels of background known from
  // six channels of about 250 counts.
  EXPECT_NEAR(p.area_sigma, std::sqrt(50000.0 + 36.0 * 36.0 * 250.0 / 6.0), 15.0);
  EXPECT_GT(p.centroid_sigma, 0.0);
  EXPECT_LT(p.centroid_sigma, 0.05);
}

TEST(IntegrateCounts, AreasOfNoisyPeaksScatterAsTheirUncertaintiesSay) {
  const SpectrumSpec spec = gaussian_on_a_line();
  double sum = 0.0, sum2 = 0.0;
  const int n = 60;
  for (int seed = 1; seed <= n; ++seed) {
    fit::PeakIntegral p;
    ASSERT_EQ(fit::integrate_counts(driver_test::make_spectrum(spec, static_cast<unsigned>(seed)), 480, 521, p),
              fit::IntegrationStatus::done);
    // The error in units of its own stated uncertainty. If area_sigma is right, these pulls have
    // mean 0 and spread 1.
    const double pull = (p.area - 50000.0) / p.area_sigma;
    sum += pull;
    sum2 += pull * pull;
  }
  const double mean = sum / n, spread = std::sqrt(sum2 / n - mean * mean);
  // For 60 pulls the mean itself scatters by 1 / sqrt(60) = 0.13 and the spread by about 0.09, so
  // the limits allow roughly three standard deviations.
  EXPECT_LT(std::fabs(mean), 0.4);
  EXPECT_GT(spread, 0.7);
  EXPECT_LT(spread, 1.3);
}

TEST(IntegrateCounts, RefusesTooFewChannelsAndNoNetCounts) {
  SpectrumSpec flat;
  flat.bkg = 200.0;
  const model::Spectrum s = exact(flat);
  fit::PeakIntegral p;
  // Both limits are included: 100 to 105 is six channels, as many as the background alone takes.
  // One more channel passes the length check, and the missing peak is then what stops it.
  EXPECT_EQ(fit::integrate_counts(s, 100, 105, p), fit::IntegrationStatus::too_short);
  EXPECT_EQ(fit::integrate_counts(s, 100, 106, p), fit::IntegrationStatus::no_net);
}

TEST(IntegratePeak, StoresOneRegionWithOnePeakThroughTheLogBook) {
  platform::MessageRecorder rec;
  const SpectrumSpec spec = gaussian_on_a_line();
  driver_test::FitRig rig(exact(spec), 4.0);
  rig.energy.c1 = 0.0;
  rig.energy.e1 = 10.0;
  rig.energy.c2 = 1000.0;
  rig.energy.e2 = 510.0;
  rig.energy.mode = model::energy_fixed;
  // The two points (0, 10) and (1000, 510) give energy = 10 + 0.5 * channel, so the peak belongs
  // at 260.15. The call comes after the fields are set because it works from them.
  model::set_energy_points(rig.energy);
  fit::RegionOptions o;
  o.mode = fit::RegionMode::integrate;
  EXPECT_EQ(fit::fit_region_command(rig.env, rig.state, 480, 521, 4.0, o), fit::FitOutcome::stored);
  EXPECT_TRUE(rec.texts().empty());
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].region.il, 480);
  EXPECT_EQ(regions[0].region.ir, 521);
  ASSERT_EQ(regions[0].peaks.size(), 1u);
  const fit::PeakResult& k = regions[0].peaks[0];
  EXPECT_NEAR(k.position, 500.3, 0.01);
  EXPECT_NEAR(k.energy, 10.0 + 0.5 * 500.3, 0.01);
  EXPECT_NEAR(k.area, 50000.0, 50.0);
  EXPECT_NEAR(k.fwhm, 4.0, 0.05);
  // No model is fitted in this mode, so the stored chi-square is exactly zero.
  EXPECT_EQ(regions[0].region.chi2r, 0.0);
  ASSERT_EQ(rig.peaks.count(), 1);
  EXPECT_TRUE(rig.state.fitted);
  EXPECT_TRUE(rig.state.advance_allowed);

  (void)fit::fit_region_command(rig.env, rig.state, 480, 484, 4.0, o);
  // Channels 480 to 484 are just five. The refusal reports one message and sets failed, while the
  // region stored before stays.
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Region is too short"});
  EXPECT_EQ(rig.regions().size(), 1u);
  EXPECT_TRUE(rig.state.failed);
}

}  // namespace
