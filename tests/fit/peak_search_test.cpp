#include "fit/peak_search.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driver_test_support.h"

namespace {

using driver_test::make_spectrum;
using driver_test::SpectrumSpec;

model::WidthCalibration constant_width(double fwhm) {
  model::WidthCalibration w;
  w.a = fwhm * fwhm;
  w.b = 0.0;
  return w;
}

model::Spectrum exact_spectrum(const SpectrumSpec& spec) {
  model::Spectrum s = make_spectrum(spec, 1);
  const std::vector<double> y = driver_test::expected_counts(spec);
  for (std::size_t c = 0; c < y.size(); ++c) s.counts[c] = static_cast<std::uint32_t>(std::lround(y[c]));
  return s;
}

TEST(PeakSearchFilter, GivesNoSignalOnAStraightBackground) {
  // k*T equals the side sums on any straight line, for both filter shapes.
  SpectrumSpec spec;
  spec.channels = 300;
  spec.bkg = 200.0;
  spec.slope = 2.0;
  const model::Spectrum s = exact_spectrum(spec);
  for (double sigma : {3.0, 4.0, 5.0}) {
    for (int hw : {3, 4, 7}) {
      const fit::SearchFilter f = fit::search_filter(sigma, hw);
      EXPECT_EQ(f.side, sigma < 4.0 ? 2 * hw : hw);
      EXPECT_EQ(f.weight, sigma < 4.0 ? 4 : 2);
      for (int l : {40, 100, 211}) EXPECT_NEAR(fit::window_significance(s, l, hw, f), 0.0, 1e-12) << sigma << " " << hw;
    }
  }
}

TEST(PeakSearch, FindsIsolatedPeaksAtTheirChannelsAndNothingInNoise) {
  SpectrumSpec spec;
  spec.channels = 1200;
  spec.bkg = 300.0;
  spec.slope = -0.1;
  spec.peaks = {{150.0, 3000.0}, {420.3, 800.0}, {700.6, 20000.0}, {1000.0, 1500.0}};
  const model::Spectrum s = make_spectrum(spec, 7);
  fit::SearchRequest r;
  r.il = 2;
  r.ir = 1199;
  r.hw = fit::window_width(3.0);
  r.reach = 0;
  r.fix = true;  // no limit from the first peak: see every peak of the spectrum
  const fit::SearchResult found = fit::search_peaks(s, constant_width(3.0), r);
  ASSERT_EQ(found.channels.size(), spec.peaks.size());
  for (std::size_t k = 0; k < spec.peaks.size(); ++k)
    EXPECT_LE(std::fabs(found.channels[k] - spec.peaks[k].channel), 1.0) << k;

  SpectrumSpec flat;
  flat.channels = 1200;
  flat.bkg = 300.0;
  EXPECT_TRUE(fit::search_peaks(make_spectrum(flat, 7), constant_width(3.0), r).channels.empty());
}

TEST(PeakSearch, WidensTheWindowWithTheWidthCalibration) {
  SpectrumSpec spec;
  spec.channels = 4000;
  spec.bkg = 10.0;
  const model::Spectrum s = make_spectrum(spec, 3);
  model::WidthCalibration w;
  ASSERT_TRUE(model::set_width_points(w, 400.0, 3.0, 3600.0, 6.0));
  fit::SearchRequest r;
  r.il = 2;
  r.ir = 3999;
  r.hw = fit::window_width(model::fwhm_at(w, 2.0));
  r.fix = true;
  const fit::SearchResult found = fit::search_peaks(s, w, r);
  // hw grows by one wherever the FWHM reaches hw, so that it is always the
  // window width of the FWHM where the window starts (FWHM 4.0 to 4.5 gives 5).
  EXPECT_EQ(r.hw, 3);
  const int last_start = 3999 - 2 * found.hw + 1;
  EXPECT_EQ(found.hw, fit::window_width(model::fwhm_at(w, last_start)));
  // FWHM 4.0 at channel 1229.6, 4.5 at 1733: a search from 1100 to 1600 ends
  // with the window of FWHM 4.0-4.5, which is 5.
  r.il = 1100;
  r.ir = 1600;
  r.hw = fit::window_width(model::fwhm_at(w, 1100.0));
  EXPECT_EQ(r.hw, 4);
  EXPECT_EQ(fit::search_peaks(s, w, r).hw, 5);
}

TEST(PeakSearch, StopsAfterTenAndCutsTheListAtTheLargestGap) {
  SpectrumSpec spec;
  spec.channels = 800;
  spec.bkg = 20.0;
  for (int k = 0; k < 7; ++k) spec.peaks.push_back({100.0 + 20.0 * k, 4000.0});  // 100..220
  for (int k = 0; k < 6; ++k) spec.peaks.push_back({400.0 + 20.0 * k, 4000.0});  // 400..500
  const model::Spectrum s = make_spectrum(spec, 5);
  fit::SearchRequest r;
  r.il = 2;
  r.ir = 799;
  r.hw = 4;
  r.fix = true;
  fit::SearchResult fixed = fit::search_peaks(s, constant_width(3.0), r);
  EXPECT_TRUE(fixed.cut);
  ASSERT_EQ(fixed.channels.size(), 10u);  // Fix keeps the first ten
  EXPECT_NEAR(fixed.channels[9], 440.0, 1.0);

  r.fix = false;
  r.reach = -1000;  // first peak - J + 160 beyond the end: no limit in this test
  const fit::SearchResult cut = fit::search_peaks(s, constant_width(3.0), r);
  EXPECT_TRUE(cut.cut);
  ASSERT_EQ(cut.channels.size(), 7u);  // the gap 220 -> 400 is the largest among the first eleven
  EXPECT_NEAR(cut.channels.back(), 220.0, 1.0);
}

TEST(PeakSearch, FirstPeakLimitsTheRegionEnd) {
  SpectrumSpec spec;
  spec.channels = 1000;
  spec.bkg = 50.0;
  spec.peaks = {{300.0, 5000.0}, {420.0, 5000.0}, {480.0, 5000.0}};
  const model::Spectrum s = make_spectrum(spec, 9);
  fit::SearchRequest r;
  r.il = 200;
  r.ir = 999;
  r.hw = 4;
  r.reach = 21;
  const fit::SearchResult found = fit::search_peaks(s, constant_width(3.0), r);
  ASSERT_FALSE(found.channels.empty());
  EXPECT_EQ(found.right_end, found.channels.front() - 21 + 160);
  ASSERT_EQ(found.channels.size(), 2u);  // 480 lies beyond 300 - 21 + 160 less two windows
  EXPECT_NEAR(found.channels[1], 420.0, 1.0);
}

TEST(PeakSearch, AWindowStartThatIsAMaximumOfItsOwnGivesTwoPeaks) {
  // Flat 30 counts; a small maximum at 200 and a high one at 203. The window
  // (hw 4) first passes the threshold starting at 200, which is a maximum of its
  // own, while the highest channel lies 3 > hw/2 beyond it: two peaks. Moved by
  // one channel the same counts start the window on a rising edge: one peak.
  for (const bool start_on_maximum : {true, false}) {
    SCOPED_TRACE(start_on_maximum);
    model::Spectrum s;
    model::reset_spectrum(s, false, model::type_ascii);
    s.channels = 400;
    for (int c = 0; c < 400; ++c) s.counts[static_cast<std::size_t>(c)] = 30;
    const std::vector<std::uint32_t> bump = start_on_maximum ? std::vector<std::uint32_t>{400, 150, 300, 2000, 300}
                                                             : std::vector<std::uint32_t>{400, 450, 300, 2000, 300};
    for (std::size_t k = 0; k < bump.size(); ++k) s.counts[200 + k] = bump[k];
    fit::SearchRequest r;
    r.il = 100;
    r.ir = 399;
    r.hw = 4;
    r.fix = true;
    const fit::SearchResult found = fit::search_peaks(s, constant_width(3.0), r);
    if (start_on_maximum) {
      EXPECT_EQ(found.channels, (std::vector<int>{200, 203}));
    } else {
      EXPECT_EQ(found.channels, (std::vector<int>{203}));
    }
  }
}

struct TrimCase {
  const char* name;
  std::vector<std::uint32_t> counts;  // from channel 0
  int il, ir, hw;
  int want_il, want_ir;  // want_ir < want_il: empty
};

TEST(TrimEmptyEdges, SlidesPastEmptyWindowsOnBothSides) {
  const std::vector<TrimCase> cases = {
      {"all zero", std::vector<std::uint32_t>(60, 0), 2, 59, 4, 2, 1},
      {"window mean below one counts as empty", {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}, 0, 11, 4, 0, -1},
      {"leading zeros", {0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 0, 15, 4, 5, 15},
      {"trailing zeros", {9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0}, 0, 15, 4, 0, 9},
      {"a high first count is kept", {50, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9}, 0, 11, 4, 0, 11},
  };
  for (const TrimCase& t : cases) {
    model::Spectrum s;
    model::reset_spectrum(s, false, model::type_ascii);
    std::copy(t.counts.begin(), t.counts.end(), s.counts.begin());
    const fit::TrimmedRegion r = fit::trim_empty_edges(s, t.il, t.ir, t.hw);
    SCOPED_TRACE(t.name);
    if (t.want_ir < t.want_il) {
      EXPECT_LT(r.ir, r.il);
    } else {
      EXPECT_EQ(r.il, t.want_il);
      EXPECT_EQ(r.ir, t.want_ir);
    }
  }
}

}  // namespace
