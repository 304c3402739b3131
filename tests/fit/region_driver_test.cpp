#include "fit/region_driver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driver_test_support.h"
#include "platform/report_message.h"

namespace {

using driver_test::FitRig;
using driver_test::make_spectrum;
using driver_test::options;
using driver_test::SpectrumSpec;

SpectrumSpec single_peak(double channel, double area, double bkg = 100.0) {
  SpectrumSpec spec;
  spec.channels = 1024;
  spec.bkg = bkg;
  spec.peaks = {{channel, area}};
  return spec;
}

bool has_text(const platform::MessageRecorder& rec, const std::string& text) {
  for (const std::string& t : rec.texts())
    if (t == text) return true;
  return false;
}

TEST(RegionDriver, FitsOnePeakAndStoresItWithItsPeaksInThePeakList) {
  platform::MessageRecorder rec;
  FitRig rig(make_spectrum(single_peak(500.3, 20000.0), 11), 3.0);
  rig.fit(440, 560, options(1));
  EXPECT_TRUE(rec.texts().empty());
  EXPECT_TRUE(rig.state.fitted);
  EXPECT_FALSE(rig.state.failed);
  EXPECT_FALSE(rig.state.left_fixed);
  EXPECT_TRUE(rig.state.advance_allowed);
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 1u);
  const fit::RegionBlock& b = regions[0];
  ASSERT_EQ(b.peaks.size(), 1u);
  EXPECT_NEAR(b.peaks[0].position, 500.3, 4.0 * b.peaks[0].sigma_position + 0.02);
  EXPECT_NEAR(b.peaks[0].area, 20000.0, 3.0 * b.peaks[0].sigma_area);
  EXPECT_LE(b.region.chi2r, b.region.chi2_limit);
  // The region is sized around the peak (left reach for the tail, right reach),
  // not the 121 channels asked for, and it starts where the dialog's IL allows.
  EXPECT_GE(b.region.il, 440);
  EXPECT_LT(b.region.il, 490);
  EXPECT_GT(b.region.ir, 510);
  EXPECT_LT(b.region.ir, 540);
  // The PeakList holds the fitted peak and no preset left over from the search.
  ASSERT_EQ(rig.peaks.count(), 1);
  EXPECT_FALSE(rig.peaks.entry(0).is_preset());
  EXPECT_FLOAT_EQ(rig.peaks.entry(0).position, b.peaks[0].position);
}

TEST(RegionDriver, RefusesARegionShorterThanTwiceTheLastWindowBeforeAnySearch) {
  platform::MessageRecorder rec;
  FitRig rig(make_spectrum(single_peak(500.0, 20000.0), 12), 3.0);
  rig.fit(440, 560, options(1));
  ASSERT_TRUE(rig.state.fitted);
  EXPECT_EQ(rig.outcome, fit::FitOutcome::stored);
  const int m = rig.state.background_length;
  ASSERT_EQ(m, 2 * fit::window_width(3.0));
  const std::size_t log_size = rig.bytes->size();
  const int entries = rig.peaks.count();

  rig.fit(495, 495 + m, options(1));  // IR - IL = m: refused
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Num. of channnels < 2*FWHM"});
  EXPECT_EQ(rig.outcome, fit::FitOutcome::channels_below_background);
  EXPECT_EQ(rig.state.last_outcome, fit::FitOutcome::channels_below_background);
  EXPECT_TRUE(rig.state.failed);
  EXPECT_FALSE(rig.state.fitted);
  EXPECT_EQ(rig.bytes->size(), log_size);
  EXPECT_EQ(rig.peaks.count(), entries);

  rec.clear();
  rig.fit(100, 100 + m + 1, options(1));  // one channel more passes that check and searches
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"No (more) peaks found"});
  EXPECT_EQ(rig.outcome, fit::FitOutcome::no_peaks);
  EXPECT_EQ(rig.state.last_message, "No (more) peaks found");
}

TEST(RegionDriver, SkipsAnEmptyRegionAtTheSpectrumStartInEveryMode) {
  SpectrumSpec spec;
  spec.channels = 1024;
  spec.bkg = 0.0;
  spec.peaks = {{600.0, 5000.0}};
  {
    platform::MessageRecorder rec;
    FitRig rig(make_spectrum(spec, 1), 3.0);
    rig.fit(0, 400, options(1));
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"Region skipped, mostly zeroes"});
    EXPECT_EQ(rig.outcome, fit::FitOutcome::mostly_zeroes);
    EXPECT_TRUE(rig.state.failed);
    EXPECT_TRUE(rig.regions().empty());
  }
  {
    // A ROI run shows this message too, then that the ROI gave nothing.
    platform::MessageRecorder rec;
    FitRig rig(make_spectrum(spec, 1), 3.0);
    ASSERT_TRUE(model::roi_insert(rig.spectrum.rois, 5, 300));
    fit::RegionOptions o = options(1);
    o.mode = fit::RegionMode::roi;
    rig.fit(0, 0, o);
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Region skipped, mostly zeroes", "No peaks found!"}));
  }
}

TEST(RegionDriver, TryOneNeverAddsAResidualPeak) {
  // A doublet 1 FWHM apart, the second a third of the first: the search sees
  // one peak; only a later attempt can add the second.
  SpectrumSpec spec;
  spec.channels = 1024;
  spec.bkg = 50.0;
  spec.peaks = {{500.0, 40000.0}, {503.0, 12000.0}};
  const model::Spectrum s = make_spectrum(spec, 21);
  {
    FitRig rig(s, 3.0);
    rig.fit(440, 580, options(1));
    const auto regions = rig.regions();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].region.attempts, 1);
    EXPECT_EQ(regions[0].peaks.size(), 1u);
    EXPECT_GT(regions[0].region.chi2r, regions[0].region.chi2_limit);
  }
  {
    FitRig rig(s, 3.0);
    rig.fit(440, 580, options(4));
    const auto regions = rig.regions();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_GE(regions[0].region.attempts, 2);
    EXPECT_EQ(regions[0].peaks.size(), 2u);
    EXPECT_LE(regions[0].region.chi2r, regions[0].region.chi2_limit);
  }
}

TEST(RegionDriver, FixKeepsTheBoundariesOfAtMost201Channels) {
  platform::MessageRecorder rec;
  FitRig rig(make_spectrum(single_peak(500.0, 20000.0), 13), 3.0);
  rig.fit(420, 580, options(1, false, true));
  auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].region.il, 420);
  EXPECT_EQ(regions[0].region.ir, 580);

  FitRig wide(make_spectrum(single_peak(500.0, 20000.0), 13), 3.0);
  wide.fit(400, 800, options(1, false, true));
  regions = wide.regions();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].region.il, 400);
  EXPECT_EQ(regions[0].region.ir, 600);  // IL + 200
  EXPECT_TRUE(rec.texts().empty());
}

TEST(RegionDriver, FixRefusesARegionWithFewerChannelsThanParameters) {
  // Six channels and one (preset) peak: seven free parameters.
  platform::MessageRecorder rec;
  FitRig rig(make_spectrum(single_peak(500.0, 20000.0), 14), 3.0);
  model::PeakEntry preset;
  preset.position = 500.0f;
  preset.sigma = 0.5f;
  rig.peaks.insert(preset);
  rig.fit(497, 502, options(1, false, true));
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Region is too short"});
  EXPECT_TRUE(rig.state.failed);
  EXPECT_TRUE(rig.regions().empty());
  // The preset taken for the region is back in the list.
  ASSERT_EQ(rig.peaks.count(), 1);
  EXPECT_TRUE(rig.peaks.entry(0).is_preset());
  EXPECT_FLOAT_EQ(rig.peaks.entry(0).position, 500.0f);

  // In Auto the region is widened instead (here at the spectrum's end, where
  // Auto's IR, the last channel, leaves a fixed region of seven channels).
  rec.clear();
  FitRig end(make_spectrum(single_peak(1019.0, 20000.0), 14), 3.0);
  preset.position = 1019.0f;
  end.peaks.insert(preset);
  end.fit(1017, 0, options(1, true, true));
  EXPECT_FALSE(has_text(rec, "Region is too short"));
  const auto regions = end.regions();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_LT(regions[0].region.il, 1017);
  EXPECT_EQ(regions[0].region.ir, 1023);
  ASSERT_EQ(regions[0].peaks.size(), 1u);
  EXPECT_NEAR(regions[0].peaks[0].position, 1019.0, 0.5);
}

TEST(RegionDriver, MergesPeaksCloserThanTheirPositionUncertainties) {
  // Two presets a third of a channel apart on one peak: the fit cannot part
  // them; they end as one peak carrying the whole area.
  FitRig rig(make_spectrum(single_peak(500.0, 30000.0, 80.0), 15), 3.0);
  for (float p : {499.8f, 500.15f}) {
    model::PeakEntry e;
    e.position = p;
    e.sigma = 0.01f;
    rig.peaks.insert(e);
  }
  ASSERT_EQ(rig.peaks.count(), 2);
  rig.fit(440, 560, options(1));
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 1u);
  ASSERT_EQ(regions[0].peaks.size(), 1u);
  EXPECT_EQ(regions[0].region.attempts, 2);  // the merge starts one more attempt
  EXPECT_NEAR(regions[0].peaks[0].area, 30000.0, 3.0 * regions[0].peaks[0].sigma_area);
}

}  // namespace

namespace {

TEST(RegionDriver, UndoesAWorseSecondAttemptAndKeepsTheFirstAttemptsResult) {
  // A limit of chi2r 1 and a low residual sigma make the second attempt add a
  // noise peak; on these counts it leaves chi2r worse (two degrees of freedom
  // fewer for little gain), so the result is the first attempt's. (No step:
  // the counts have none, and the case is the undoing.)
  const model::Spectrum s = make_spectrum(single_peak(500.3, 5000.0), 2);
  FitRig once(s, 3.0), twice(s, 3.0);
  for (FitRig* r : {&once, &twice}) {
    r->settings.sigma_convergence = 0.0f;
    r->settings.sigma_residual_search = 1.0f;
    r->settings.step_mode = 1;
  }
  once.fit(440, 560, options(1));
  twice.fit(440, 560, options(2));
  const auto a = once.regions(), b = twice.regions();
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].region.attempts, 1);
  EXPECT_EQ(b[0].region.attempts, 2);
  ASSERT_EQ(b[0].peaks.size(), 1u);
  // Everything else is the first attempt's, to the bit.
  fit::RegionBlock x = a[0], y = b[0];
  x.region.attempts = y.region.attempts = 0;
  EXPECT_EQ(fit::encode_region_block(x), fit::encode_region_block(y));
}

// Fits generated regions with Try 4 and compares each found peak with the truth.
struct TruthCase {
  const char* name;
  std::vector<driver_test::TruePeak> peaks;
  double bkg, slope, step;
  bool resolvable;  // every peak is expected on its own; else their sum is compared
};

TEST(RegionDriver, FindsGeneratedPeaksWithAreasThatAgreeWithTheTruth) {
  constexpr double fwhm = 3.0;
  std::vector<TruthCase> cases = {
      {"single, weak", {{500.4, 1500.0}}, 100.0, 0.0, 0.0, true},
      {"single", {{500.2, 20000.0}}, 300.0, -0.2, 0.0, true},
      {"single, strong", {{499.7, 300000.0}}, 1000.0, 0.5, 0.0, true},
      {"on a step", {{500.0, 200000.0}}, 200.0, 0.0, 0.004, true},
      {"on a step, with a neighbour", {{490.0, 60000.0}, {500.0, 200000.0}}, 200.0, 0.0, 0.004, true},
  };
  for (double sep : {0.5, 0.75, 1.0, 1.5, 2.0, 3.0}) {
    for (double ratio : {1.0, 0.3}) {
      TruthCase c{"doublet", {{500.0, 40000.0}, {500.0 + sep * fwhm, 40000.0 * ratio}}, 80.0, 0.0, 0.0,
                  sep >= 1.25 || (ratio < 1.0 && sep >= 0.75)};
      cases.push_back(c);
    }
  }

  std::vector<double> pulls;
  int expected = 0, found = 0;
  unsigned seed = 100;  // a seed of its own for every spectrum: the pulls are independent
  for (const TruthCase& c : cases) {
    for (int repeat = 0; repeat < 4; ++repeat) {
      ++seed;
      SpectrumSpec spec;
      spec.channels = 1024;
      spec.bkg = c.bkg - 400.0 * c.slope;
      spec.slope = c.slope;
      spec.step = c.step;
      spec.fwhm = fwhm;
      spec.peaks = c.peaks;
      FitRig rig(make_spectrum(spec, seed), fwhm);
      rig.fit(420, 600, options(4));
      const std::vector<fit::PeakResult> fitted = rig.fitted_peaks();
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed) + ", peaks at " +
                   std::to_string(c.peaks.front().channel) + " and " + std::to_string(c.peaks.back().channel));
      ASSERT_FALSE(fitted.empty());
      if (c.resolvable) {
        for (const driver_test::TruePeak& t : c.peaks) {
          ++expected;
          const fit::PeakResult* best = nullptr;
          for (const fit::PeakResult& p : fitted)
            if (std::fabs(p.position - t.channel) < 0.5 * fwhm &&
                (!best || std::fabs(p.position - t.channel) < std::fabs(best->position - t.channel)))
              best = &p;
          EXPECT_NE(best, nullptr) << "no peak found at " << t.channel;
          if (!best) continue;
          ++found;
          EXPECT_NEAR(best->position, t.channel, 4.0 * best->sigma_position + 0.05);
          pulls.push_back((best->area - t.area) / best->sigma_area);
        }
      } else {
        // Not to be told apart: the areas of the region add up to the truth.
        double area = 0.0, variance = 0.0, truth = 0.0;
        for (const fit::PeakResult& p : fitted) {
          area += p.area;
          variance += p.sigma_area * p.sigma_area;
        }
        for (const driver_test::TruePeak& t : c.peaks) truth += t.area;
        pulls.push_back((area - truth) / std::sqrt(variance));
      }
    }
  }
  double mean = 0.0;
  for (double p : pulls) mean += p;
  mean /= static_cast<double>(pulls.size());
  double spread = 0.0;
  for (double p : pulls) spread += (p - mean) * (p - mean);
  spread = std::sqrt(spread / static_cast<double>(pulls.size() - 1));
  std::printf("[ pulls    ] %zu areas: mean %.3f, spread %.3f; %d of %d resolvable peaks found\n", pulls.size(), mean,
              spread, found, expected);
  EXPECT_EQ(found, expected);
  // With about a hundred pulls the mean is known to about 0.1 and the spread to about 0.07.
  EXPECT_LT(std::fabs(mean), 0.35);
  EXPECT_GT(spread, 0.7);
  EXPECT_LT(spread, 1.35);
}

}  // namespace

namespace {

SpectrumSpec many_peaks() {
  // Peaks over a falling background with the width growing along the spectrum.
  SpectrumSpec spec;
  spec.channels = 2048;
  spec.bkg = 400.0;
  spec.slope = -0.15;
  spec.fwhm = 3.2;
  const double channels[] = {120.0, 260.4, 300.0, 511.7, 700.2, 707.9, 1000.0, 1333.3, 1500.5, 1800.0, 1950.0};
  const double areas[] = {8000, 20000, 5000, 60000, 15000, 9000, 3000, 40000, 2500, 12000, 30000};
  for (std::size_t k = 0; k < std::size(channels); ++k) spec.peaks.push_back({channels[k], areas[k]});
  return spec;
}

TEST(RegionDriver, AutoFitsRegionAfterRegionToTheEndOfTheSpectrum) {
  platform::MessageRecorder rec;
  const SpectrumSpec spec = many_peaks();
  FitRig rig(make_spectrum(spec, 31), spec.fwhm);
  rig.fit(0, 0, options(3, true));

  const auto regions = rig.regions();
  ASSERT_GE(regions.size(), 8u);
  EXPECT_EQ(rig.state.regions_stored, static_cast<int>(regions.size()));
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const fit::FitRegion& r = regions[k].region;
    EXPECT_LE(r.ir - r.il + 1, fit::fitted_region_limit) << k;
    if (k > 0) {
      EXPECT_GE(r.il, regions[k - 1].region.ir - fit::window_width(spec.fwhm)) << k;  // never far into the last
    }
    for (const fit::PeakResult& p : regions[k].peaks) {
      EXPECT_GT(p.position, r.il);
      EXPECT_LT(p.position, r.ir);
    }
  }
  // Every peak is found once, at its place, with its area.
  const std::vector<fit::PeakResult> fitted = rig.fitted_peaks();
  for (const driver_test::TruePeak& t : spec.peaks) {
    int matches = 0;
    for (const fit::PeakResult& p : fitted) {
      if (std::fabs(p.position - t.channel) > 1.0) continue;
      ++matches;
      EXPECT_NEAR(p.area, t.area, 4.0 * p.sigma_area) << t.channel;
    }
    EXPECT_EQ(matches, 1) << t.channel;
  }
  // The PeakList holds exactly the fitted peaks.
  EXPECT_EQ(rig.peaks.count(), static_cast<int>(fitted.size()));
  for (const model::PeakEntry& e : rig.peaks.entries()) EXPECT_FALSE(e.is_preset());
  // Auto ends with the message of the region that could not be fitted.
  ASSERT_FALSE(rec.texts().empty());
  const std::string last = rec.texts().back();
  EXPECT_TRUE(last == "No (more) peaks found" || last == "Num. of channnels < 2*FWHM") << last;
  EXPECT_EQ(rig.state.last_message, last);
}

TEST(RegionDriver, AutoStopsBetweenRegionsWhenAStopIsRequested) {
  const SpectrumSpec spec = many_peaks();
  FitRig rig(make_spectrum(spec, 31), spec.fwhm);
  int asked = 0;
  rig.env.stop_requested = [&] { return ++asked == 2; };
  rig.fit(0, 0, options(1, true));
  EXPECT_EQ(rig.state.regions_stored, 2);
  EXPECT_EQ(rig.regions().size(), 2u);
}

TEST(RegionDriver, AdvanceFitsTheNextRegionRightOfTheLastOne) {
  const SpectrumSpec spec = many_peaks();
  FitRig rig(make_spectrum(spec, 32), spec.fwhm);
  EXPECT_EQ(fit::advance_region(rig.env, rig.state), fit::FitOutcome::nothing_to_advance);  // nothing fitted yet
  rig.fit(90, 150, options(1));
  ASSERT_EQ(rig.regions().size(), 1u);
  const int first_ir = rig.regions()[0].region.ir;
  ASSERT_EQ(fit::advance_region(rig.env, rig.state), fit::FitOutcome::stored);
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_GE(regions[1].region.il, first_ir - rig.state.hw);
  ASSERT_FALSE(regions[1].peaks.empty());
  EXPECT_NEAR(regions[1].peaks[0].position, 260.4, 1.0);
}

TEST(RegionDriver, FitsTheRegionsOfInterestOneAfterAnother) {
  platform::MessageRecorder rec;
  const SpectrumSpec spec = many_peaks();
  {
    FitRig rig(make_spectrum(spec, 33), spec.fwhm);
    fit::RegionOptions o = options(1);
    o.mode = fit::RegionMode::roi;
    rig.fit(0, 0, o);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"No ROI found!"});
  }
  rec.clear();
  FitRig rig(make_spectrum(spec, 33), spec.fwhm);
  ASSERT_TRUE(model::roi_insert(rig.spectrum.rois, 480, 540));
  ASSERT_TRUE(model::roi_insert(rig.spectrum.rois, 1300, 1370));
  fit::RegionOptions o = options(1);
  o.mode = fit::RegionMode::roi;
  rig.fit(0, 0, o);  // the first ROI
  ASSERT_EQ(rig.regions().size(), 1u);
  EXPECT_GE(rig.regions()[0].region.il, 480);
  EXPECT_TRUE(rig.state.advance_allowed);
  ASSERT_EQ(fit::advance_region(rig.env, rig.state), fit::FitOutcome::stored);  // the second
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_GE(regions[1].region.il, 1300);
  EXPECT_LE(regions[1].region.ir, 1370);
  ASSERT_EQ(regions[1].peaks.size(), 1u);
  EXPECT_NEAR(regions[1].peaks[0].position, 1333.3, 0.5);
  EXPECT_EQ(fit::advance_region(rig.env, rig.state), fit::FitOutcome::no_more_roi);  // no third
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"No more ROI found!"});
  EXPECT_FALSE(rig.state.advance_allowed);
}

TEST(RegionDriver, TakesPresetPeaksOverFromThePeakListAndGivesBackThoseNotUsed) {
  // A weak peak the search does not see is fitted because a preset marks it;
  // a preset outside the region stays in the list.
  SpectrumSpec spec = single_peak(500.0, 30000.0, 200.0);
  spec.peaks.push_back({520.0, 500.0});
  FitRig rig(make_spectrum(spec, 34), 3.0);
  for (float p : {520.0f, 900.0f}) {
    model::PeakEntry e;
    e.position = p;
    e.sigma = 0.5f;
    rig.peaks.insert(e);
  }
  rig.fit(440, 600, options(1));
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 1u);
  ASSERT_EQ(regions[0].peaks.size(), 2u);
  EXPECT_NEAR(regions[0].peaks[1].position, 520.0, 1.5);
  int presets = 0;
  for (const model::PeakEntry& e : rig.peaks.entries()) {
    if (!e.is_preset()) continue;
    ++presets;
    EXPECT_FLOAT_EQ(e.position, 900.0f);
  }
  EXPECT_EQ(presets, 1);
  EXPECT_EQ(rig.peaks.count(), 3);
}

TEST(RegionDriver, FittedPositionModeMovesTheEnergyPointsToTheFittedPeaks) {
  const SpectrumSpec spec = many_peaks();
  FitRig rig(make_spectrum(spec, 35), spec.fwhm);
  rig.energy.c1 = 511.0;
  rig.energy.e1 = 511.0;
  rig.energy.c2 = 1333.0;
  rig.energy.e2 = 1332.5;
  rig.energy.mode = model::energy_fitted;
  model::set_energy_points(rig.energy);
  rig.fit(480, 540, options(1));
  EXPECT_NEAR(rig.energy.c1, 511.7, 0.2);
  EXPECT_GT(rig.energy.sigma_c1, 0.0);
  EXPECT_EQ(rig.energy.c2, 1333.0);  // no fitted peak near it yet
  rig.fit(1300, 1370, options(1));
  EXPECT_NEAR(rig.energy.c2, 1333.3, 0.2);
  EXPECT_NEAR(rig.energy.gain, (1332.5 - 511.0) / (rig.energy.c2 - rig.energy.c1), 1e-12);
}

TEST(RegionDriver, DualSpectraFitTheSecondHalfWithTheFirstHalfsPeaksAndStoreAPair) {
  SpectrumSpec spec = single_peak(500.0, 30000.0, 100.0);
  spec.peaks.push_back({530.0, 10000.0});
  model::Spectrum s = make_spectrum(spec, 36);
  SpectrumSpec second = spec;
  for (driver_test::TruePeak& p : second.peaks) p.area *= 0.5;
  const model::Spectrum t = make_spectrum(second, 37);
  s.dual = true;
  s.channels = 1024;  // each half
  std::copy(t.counts.begin(), t.counts.begin() + 1024, s.counts.begin() + 1024);
  FitRig rig(s, 3.0);
  rig.fit(440, 600, options(1));
  const auto regions = rig.regions();
  ASSERT_EQ(regions.size(), 2u);
  const fit::RegionBlock &a = regions[0], &b = regions[1];
  EXPECT_EQ(b.region.il, a.region.il + 1024);
  EXPECT_EQ(b.region.ir, a.region.ir + 1024);
  EXPECT_EQ(b.region.attempts, 1);
  ASSERT_EQ(a.peaks.size(), 2u);
  ASSERT_EQ(b.peaks.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(b.peaks[k].position - 1024.0, a.peaks[k].position, 1.0);
    EXPECT_NEAR(b.peaks[k].area, second.peaks[k].area, 4.0 * b.peaks[k].sigma_area);
  }
  EXPECT_EQ(rig.peaks.count(), 4);
}

}  // namespace

namespace {

TEST(RegionDriver, WeightlineStoresTheCentroidOfTheSkewedShape) {
  const model::Spectrum s = make_spectrum(single_peak(500.3, 50000.0), 41);
  FitRig plain(s, 3.0), weighted(s, 3.0);
  weighted.env.weightline = true;
  plain.fit(440, 560, options(1));
  weighted.fit(440, 560, options(1));
  const auto a = plain.regions(), b = weighted.regions();
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  const fit::RegionBlock& r = b[0];
  ASSERT_EQ(r.peaks.size(), 1u);
  // The stored position is the centroid: the Gaussian position less the shift
  // that the skew tail gives, for the shape this fit found.
  const double gaussian = r.peaks[0].relative_position + r.region.il - 1.0;
  const double shift = fit::centroid_shift(r.region.width, r.region.skew_a, r.region.skew_b, r.region.skew_edge);
  EXPECT_GT(shift, 0.0);
  EXPECT_NEAR(r.peaks[0].position, gaussian - shift, 1e-3);
  // The fit settings of the program are as they were.
  EXPECT_FLOAT_EQ(weighted.settings.a0, fit::FitSettings{}.a0);
  EXPECT_FLOAT_EQ(weighted.settings.step_nought, fit::FitSettings{}.step_nought);
  // Both find the peak's area.
  EXPECT_NEAR(r.peaks[0].area, 50000.0, 4.0 * r.peaks[0].sigma_area);
  EXPECT_NEAR(a[0].peaks[0].area, 50000.0, 4.0 * a[0].peaks[0].sigma_area);
}

TEST(RegionDriver, AskingForARoiRunWhileOneIsPendingSaysSoAndGoesOn) {
  platform::MessageRecorder rec;
  const SpectrumSpec spec = many_peaks();
  FitRig rig(make_spectrum(spec, 42), spec.fwhm);
  ASSERT_TRUE(model::roi_insert(rig.spectrum.rois, 480, 540));
  ASSERT_TRUE(model::roi_insert(rig.spectrum.rois, 1300, 1370));
  fit::RegionOptions o = options(1);
  o.mode = fit::RegionMode::roi;
  rig.fit(0, 0, o);
  ASSERT_EQ(rig.regions().size(), 1u);
  rig.fit(0, 0, o);  // the run is still on: the next ROI follows
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"ROI switch is ON!"});
  EXPECT_EQ(rig.regions().size(), 2u);
}

}  // namespace
