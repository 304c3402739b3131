/*
 * Checks two steps of peak refinement: joining fitted peaks whose positions cannot be told apart,
 * and searching the residuals for a peak the fit lacks. The merge works in place on hand-written
 * lists. The search gets a workspace from fitted(), which loads counts with their uncertainties
 * and then puts in a chosen curve as the fit, so each test decides what the residuals are.
 */
#include "fit/region_refine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "driver_test_support.h"

namespace {

struct MergeCase {
  const char* name;
  std::vector<fit::RefinePeak> in;
  std::vector<fit::RefinePeak> want;
};

TEST(MergeUnseparatedPeaks, JoinsNeighboursCloserThanTheirCombinedUncertainty) {
  // The limit is the two sigmas added in quadrature, and the distance must be below it: 0.3 and
  // 0.4 give 0.5, so peaks 0.5 apart stay. A joined peak keeps the position and sigma of the
  // stronger one and sums the amplitudes. Keeping 0.06 instead of 95 saves the peak at 142.2,
  // which is 45 away with a limit near 26.
  const std::vector<MergeCase> cases = {
      {"apart", {{10.0, 0.3, 100.0}, {12.0, 0.3, 50.0}}, {{10.0, 0.3, 100.0}, {12.0, 0.3, 50.0}}},
      {"close", {{10.0, 0.6, 100.0}, {10.5, 0.6, 50.0}}, {{10.0, 0.6, 150.0}}},
      {"exactly at the limit stays", {{10.0, 0.3, 100.0}, {10.5, 0.4, 50.0}}, {{10.0, 0.3, 100.0}, {10.5, 0.4, 50.0}}},
      {"a chain of three", {{10.0, 1.0, 1.0}, {10.5, 1.0, 2.0}, {11.0, 1.0, 4.0}}, {{11.0, 1.0, 7.0}}},
      {"only the close pair, at the stronger one", {{5.0, 0.1, 1.0}, {20.0, 0.5, 2.0}, {20.2, 0.5, 3.0}},
       {{5.0, 0.1, 1.0}, {20.2, 0.5, 5.0}}},
      // A weak peak the fit could not place is absorbed by the strong one, which
      // stays where it is and keeps its neighbour beyond.
      {"an undetermined weak peak", {{60.0, 95.0, 120.0}, {97.2, 0.06, 35000.0}, {142.2, 26.0, 15.0}},
       {{97.2, 0.06, 35120.0}, {142.2, 26.0, 15.0}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fit::RefinePeak> peaks = c.in;
    EXPECT_EQ(fit::merge_unseparated_peaks(peaks), c.want.size() != c.in.size());
    ASSERT_EQ(peaks.size(), c.want.size());
    for (std::size_t k = 0; k < peaks.size(); ++k) {
      EXPECT_DOUBLE_EQ(peaks[k].position, c.want[k].position);
      EXPECT_DOUBLE_EQ(peaks[k].position_sigma, c.want[k].position_sigma);
      EXPECT_DOUBLE_EQ(peaks[k].amplitude, c.want[k].amplitude);
    }
  }
}

// A workspace whose last fit is `fit` on counts `y`.
fit::FitWorkspace fitted(const std::vector<double>& y, const std::vector<double>& f) {
  std::vector<double> sigma;
  // The floor of 1 keeps an empty channel from getting a sigma of zero.
  for (double v : y) sigma.push_back(std::sqrt(std::max(v, 1.0)));
  fit::FitWorkspace ws;
  EXPECT_TRUE(fit::load_region(ws, y, sigma));
  ws.fit = f;
  return ws;
}

TEST(ResidualSearch, FindsAPeakTheFitMissedAndNotOneItHas) {
  driver_test::SpectrumSpec with, without;
  with.channels = without.channels = 120;
  with.bkg = without.bkg = 100.0;
  with.peaks = {{40.0, 20000.0}, {80.0, 3000.0}};
  without.peaks = {{40.0, 20000.0}};
  const std::vector<double> y = driver_test::expected_counts(with);
  const std::vector<double> f = driver_test::expected_counts(without);
  const fit::FitWorkspace ws = fitted(y, f);
  const std::vector<fit::RefinePeak> peaks = {{41.0, 0.05, 6000.0}};  // region channel = channel + 1
  const fit::ResidualPeak r = fit::residual_search(ws, peaks, 4, 3.0);
  ASSERT_TRUE(r.found);
  // The missed peak is at channel 80, hence region channel 81.
  EXPECT_NEAR(r.position, 81.0, 1.0);
  EXPECT_NEAR(r.amplitude, driver_test::amplitude_of(with, 3000.0), 0.2 * driver_test::amplitude_of(with, 3000.0));

  // A fitted peak with a large uncertainty there hides it.
  const std::vector<fit::RefinePeak> covering = {{41.0, 0.05, 6000.0}, {80.0, 3.0, 10.0}};
  EXPECT_FALSE(fit::residual_search(ws, covering, 4, 3.0).found);
}

TEST(ResidualSearch, FindsNothingInResidualsOfPureNoise) {
  // A fixed seed repeats the engine's output, but the standard leaves the Poisson algorithm to the
  // library, so another library may draw other counts.
  std::mt19937_64 rng(5);
  std::vector<double> y, f;
  for (int i = 0; i < 160; ++i) {
    std::poisson_distribution<long> draw(400.0);
    y.push_back(static_cast<double>(draw(rng)));
    f.push_back(400.0);
  }
  const fit::FitWorkspace ws = fitted(y, f);
  EXPECT_FALSE(fit::residual_search(ws, {}, 4, 3.0).found);
  // A very low threshold finds the largest fluctuation.
  EXPECT_TRUE(fit::residual_search(ws, {}, 4, 0.5).found);
}

}  // namespace
