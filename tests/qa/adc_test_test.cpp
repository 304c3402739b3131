// The ADC test's computations on generated pulser spectra whose plateau,
// differential pattern and integral bow are known: plateau edges, statistics,
// the vertical mapping of the differential display, and the integral
// nonlinearity of each baseline against an independent computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "qa/adc_test.h"
#include "support/temp_dir.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A spectrum of `channels` with a plateau on first..last whose count at channel
// i is level(i) (rounded), linear ramps of `ramp` channels on both sides and 0
// elsewhere.
model::Spectrum plateau_spectrum(int channels, int first, int last, const std::function<double(int)>& level,
                                 int ramp = 0) {
  model::Spectrum s;
  model::reset_spectrum(s, false, model::type_s100);
  s.channels = channels;
  for (int c = first; c <= last; ++c) s.counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(std::lround(level(c)));
  for (int i = 1; i <= ramp; ++i) {
    const auto v = static_cast<std::uint32_t>(level(first) * (ramp + 1 - i) / (ramp + 1));
    if (first - i >= 0) s.counts[static_cast<std::size_t>(first - i)] = v;
    if (last + i < channels) s.counts[static_cast<std::size_t>(last + i)] = v;
  }
  return s;
}

// Counts whose running sum of relative deviations follows `bow` (channels):
// n(i) = A (1 + bow(i + 1 - first) - bow(i - first)).
std::function<double(int)> integral_pattern(double a, int first, const std::function<double(double)>& bow) {
  return [=](int i) { return a * (1.0 + bow(i + 1.0 - first) - bow(static_cast<double>(i - first))); };
}

qa::AdcIntegral integral_over(const model::Spectrum& s, int left, int right) {
  return qa::adc_integral(s, qa::adc_differential(s, left, right));
}

double largest_size(const qa::AdcIntegral& g) {
  double m = 0.0;
  for (int r = g.left; r <= g.right + 1; ++r) m = std::max(m, std::fabs(g.value(r)));
  return m;
}

// The minimax (Chebyshev) line of the points (r, Q(r)), independently: the
// half-width of Q + a r is convex in the slope a, so a golden-section search
// finds its least value.
double minimax_half_width(const qa::AdcIntegral& g) {
  auto half_width = [&](double a) {
    double hi = -1e300, lo = 1e300;
    for (int r = g.left; r <= g.right + 1; ++r) {
      const double v = g.q[static_cast<std::size_t>(r - g.left)] + a * (r - g.left);
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
    return (hi - lo) / 2.0;
  };
  double lo = -1.0, hi = 1.0;
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int i = 0; i < 200; ++i) {
    const double m1 = hi - ratio * (hi - lo), m2 = lo + ratio * (hi - lo);
    if (half_width(m1) < half_width(m2))
      hi = m2;
    else
      lo = m1;
  }
  return half_width((lo + hi) / 2.0);
}

TEST(AdcPlateau, IdealStepIsFoundOneChannelInsideEachEdge) {
  const model::Spectrum s = plateau_spectrum(4096, 500, 3500, [](int) { return 20000.0; });
  qa::AdcPlateau p;
  ASSERT_TRUE(qa::find_plateau(s, 4096, p));
  EXPECT_EQ(p.max_count, 20000u);
  EXPECT_EQ(p.coarse_left, 500);
  EXPECT_EQ(p.coarse_right, 3500);
  // The first 21-channel window on the flat top responds with 0: the edge is one past it.
  EXPECT_EQ(p.left, 501);
  EXPECT_EQ(p.right, 3499);
}

TEST(AdcPlateau, RampsAreStrippedUntilTheWindowIsFlat) {
  // 30-channel ramps: the coarse edge is at half height, the refined one where
  // the 21-channel window no longer reaches into the ramp.
  const model::Spectrum s = plateau_spectrum(4096, 400, 3600, [](int) { return 50000.0; }, 30);
  qa::AdcPlateau p;
  ASSERT_TRUE(qa::find_plateau(s, 4096, p));
  EXPECT_LT(p.coarse_left, 400);
  EXPECT_GT(p.coarse_right, 3600);
  EXPECT_EQ(p.left, 401);
  EXPECT_EQ(p.right, 3599);
}

TEST(AdcPlateau, NarrowSlopedPlateauStopsOneHundredChannelsFromTheOtherEdge) {
  // A steep slope keeps the response above 0.5 everywhere on the top.
  const model::Spectrum s = plateau_spectrum(2048, 1000, 1150, [](int c) { return 10000.0 + 40.0 * (c - 1000); });
  qa::AdcPlateau p;
  ASSERT_TRUE(qa::find_plateau(s, 2048, p));
  EXPECT_EQ(p.left, p.coarse_right - qa::adc_min_plateau_margin);
  // The right refinement may not come nearer than 100 channels to the refined left edge.
  EXPECT_EQ(p.right, p.coarse_right);
  EXPECT_EQ(p.right, p.left + qa::adc_min_plateau_margin);
}

TEST(AdcPlateau, SpectraOfZerosAndOnesAreNoPulserSpectra) {
  for (std::uint32_t top : {0u, 1u}) {
    const model::Spectrum s = plateau_spectrum(1024, 10, 1000, [=](int) { return double(top); });
    qa::AdcPlateau p;
    EXPECT_FALSE(qa::find_plateau(s, 1024, p)) << top;
    qa::AdcTestResult r;
    EXPECT_EQ(qa::run_adc_test(s, 1024, -1, -1, qa::BaselineMode::optimum, 0, 0, r), qa::AdcTestStatus::no_pulser);
  }
  // Channel 0 is not looked at.
  model::Spectrum s = plateau_spectrum(1024, 10, 1000, [](int) { return 1.0; });
  s.counts[0] = 100000;
  qa::AdcPlateau p;
  EXPECT_FALSE(qa::find_plateau(s, 1024, p));
}

TEST(AdcDifferential, StatisticsAndTheReportedExtremeOfKnownPatterns) {
  struct Case {
    const char* name;
    std::function<double(int)> level;
    bool negative;
    int channel;
    double percent;
  };
  const double a = 10000.0;
  const Case cases[] = {
      // Sawtooth 0..+2% rising over 50 channels: its mean is 1% up, the extremes -1% and +0.96%.
      {"sawtooth", [=](int c) { return a * (1.0 + 0.02 * ((c - 100) % 50) / 50.0); }, true, 100, 99.0 / 100.98},
      // One deep notch and one higher spike: the spike is reported.
      {"spike", [=](int c) { return c == 700 ? a * 0.97 : c == 1200 ? a * 1.05 : a; }, false, 1200, 0.0},
      // Equal magnitudes: the negative one.
      {"equal", [=](int c) { return c == 700 ? a - 300.0 : c == 1200 ? a + 300.0 : a; }, true, 700, 3.0},
  };
  for (const Case& k : cases) {
    const model::Spectrum s = plateau_spectrum(2048, 100, 1899, k.level);
    const qa::AdcDifferential d = qa::adc_differential(s, 100, 1899);
    EXPECT_EQ(d.n, 1800) << k.name;
    double sum = 0.0, sum_sq = 0.0;
    for (int c = 100; c <= 1899; ++c) sum += s.counts[static_cast<std::size_t>(c)];
    const double avg = sum / 1800;
    for (int c = 100; c <= 1899; ++c) sum_sq += std::pow(s.counts[static_cast<std::size_t>(c)] - avg, 2);
    EXPECT_NEAR(d.avg, avg, 1e-9) << k.name;
    EXPECT_NEAR(d.stdev, std::sqrt(sum_sq / 1799), 1e-6) << k.name;
    EXPECT_EQ(d.reports_negative, k.negative) << k.name;
    EXPECT_EQ(d.extreme_channel, k.channel) << k.name;
    EXPECT_EQ(d.d, static_cast<std::int64_t>(std::fabs(s.counts[static_cast<std::size_t>(k.channel)] - avg))) << k.name;
    EXPECT_DOUBLE_EQ(d.max_percent, 100.0 * static_cast<double>(d.d) / avg) << k.name;
    if (k.percent > 0.0) {
      EXPECT_NEAR(d.max_percent, k.percent, 0.02) << k.name;
    }
  }
}

TEST(AdcDifferential, SmallDeviationsSpanTheHeightOfTwoPercent) {
  const int max_y = 479;
  const model::Spectrum small = plateau_spectrum(2048, 100, 1899, [](int c) { return c == 500 ? 10050.0 : 10000.0; });
  const model::Spectrum two = plateau_spectrum(2048, 100, 1899, [](int c) { return c == 500 ? 10200.0 : 10000.0; });
  const qa::AdcDifferential ds = qa::adc_differential(small, 100, 1899);
  const qa::AdcDifferential dt = qa::adc_differential(two, 100, 1899);
  ASSERT_LT(ds.d, static_cast<std::int64_t>(0.02 * ds.avg));
  // avg + e at row 15, the mean max_y/4 - 21 rows below it, for both.
  for (const qa::AdcDifferential* d : {&ds, &dt}) {
    const auto e = static_cast<std::uint32_t>(std::max<std::int64_t>(d->d, static_cast<std::int64_t>(0.02 * d->avg)));
    EXPECT_EQ(qa::adc_count_row(*d, static_cast<std::uint32_t>(d->avg) + e, max_y), 15 + static_cast<int>((d->avg - std::floor(d->avg)) * 98 / e));
    EXPECT_NEAR(qa::adc_count_row(*d, static_cast<std::uint32_t>(std::lround(d->avg)), max_y), 15 + 98, 1);
    // Nothing lower than max_y/2 - 12.
    EXPECT_EQ(qa::adc_count_row(*d, 0, max_y), max_y / 2 - 12);
  }
  EXPECT_EQ(qa::adc_count_row(ds, 9800, max_y), qa::adc_count_row(dt, 9800, max_y));
}

TEST(AdcDifferential, ZoomStandsOnTheExtremeWithinTheGroup) {
  const model::Spectrum s = plateau_spectrum(2048, 10, 1999, [](int c) { return c == 20 ? 9000.0 : 10000.0; });
  const qa::AdcDifferential d = qa::adc_differential(s, 10, 1999);
  const qa::AdcZoom z = qa::adc_zoom(d, 2048);
  EXPECT_EQ(z.first, 0);
  EXPECT_EQ(z.last, 60);
  EXPECT_EQ(z.low, static_cast<std::int64_t>(d.avg + d.most_negative));
  EXPECT_EQ(z.high, static_cast<std::int64_t>(1.02 * d.avg));
}

// Integral bows: parabola and s-curve, with an added tilt that the baselines remove.
struct Bow {
  const char* name;
  std::function<double(double)> q;  // Q at offset x from L, channels
};
const Bow bows[] = {
    {"parabola", [](double x) { return 4.0 * x * (3000.0 - x) / 9.0e6 + 1e-4 * x; }},
    {"s-curve", [](double x) { return 1.5 * std::sin(2.0 * pi * x / 3000.0) - 2e-4 * x; }},
    {"sine dnl", [](double x) { return 0.3 * std::sin(2.0 * pi * x / 64.0) + 0.5 * std::sin(pi * x / 3000.0); }},
};

TEST(AdcIntegral, RunningSumStartsAtZeroAndEndsAtZero) {
  const model::Spectrum s = plateau_spectrum(4096, 500, 3499, integral_pattern(1.0e6, 500, bows[0].q));
  const qa::AdcIntegral g = integral_over(s, 500, 3499);
  ASSERT_EQ(g.q.size(), 3001u);
  EXPECT_EQ(g.q.front(), 0.0);
  // The mean is the plateau's own: the whole sum of deviations vanishes.
  EXPECT_NEAR(g.q.back(), 0.0, 1e-9);
  EXPECT_EQ(g.running_sum(400), 0.0);
}

TEST(AdcIntegral, OptimumBaselineReachesTheMinimaxLine) {
  for (const Bow& b : bows) {
    const model::Spectrum s = plateau_spectrum(4096, 500, 3499, integral_pattern(1.0e6, 500, b.q));
    qa::AdcIntegral g = integral_over(s, 500, 3499);
    qa::apply_baseline(g, qa::BaselineMode::optimum);
    const double best = minimax_half_width(g);
    EXPECT_NEAR(largest_size(g), best, 1e-6 * std::max(1.0, best)) << b.name;
    // Centred: the two deviations are equal in size.
    EXPECT_NEAR(g.plus_max, -g.minus_max, 1e-9) << b.name;
    EXPECT_NEAR(g.int_nonlin_percent, 100.0 * best / 3000.0, 1e-6) << b.name;
  }
}

TEST(AdcIntegral, LinearFitBaselineIsTheNegatedLeastSquaresLine) {
  for (const Bow& b : bows) {
    const model::Spectrum s = plateau_spectrum(4096, 500, 3499, integral_pattern(1.0e6, 500, b.q));
    qa::AdcIntegral g = integral_over(s, 500, 3499);
    qa::apply_baseline(g, qa::BaselineMode::linear_fit);
    // Least squares Q = alpha + beta r by the normal equations in long double.
    long double n = 0, sr = 0, sq = 0, srr = 0, srq = 0;
    for (int r = 500; r <= 3500; ++r) {
      const long double q = g.q[static_cast<std::size_t>(r - 500)];
      n += 1;
      sr += r;
      sq += q;
      srr += static_cast<long double>(r) * r;
      srq += r * q;
    }
    const long double beta = (n * srq - sr * sq) / (n * srr - sr * sr);
    const long double alpha = (sq - beta * sr) / n;
    EXPECT_NEAR(g.b1, -static_cast<double>(beta), 1e-12) << b.name;
    EXPECT_NEAR(g.b0, -static_cast<double>(alpha), 1e-8) << b.name;
    // Residuals of a least-squares line sum to zero.
    double sum = 0.0, plus = 0.0, minus = 0.0;
    for (int r = 500; r <= 3500; ++r) {
      sum += g.value(r);
      plus = std::max(plus, g.value(r));
      minus = std::min(minus, g.value(r));
    }
    EXPECT_NEAR(sum, 0.0, 1e-6) << b.name;
    EXPECT_DOUBLE_EQ(g.plus_max, plus);
    EXPECT_DOUBLE_EQ(g.minus_max, minus);
    EXPECT_NEAR(g.int_nonlin_percent, 100.0 * std::max(plus, -minus) / 3000.0, 1e-12);
  }
}

TEST(AdcIntegral, UserBaselinePassesThroughTheCurveAtBothIntersections) {
  const model::Spectrum s = plateau_spectrum(4096, 500, 3499, integral_pattern(1.0e6, 500, bows[1].q));
  qa::AdcIntegral g = integral_over(s, 500, 3499);
  const double i1 = 901, i2 = 3101;  // counted from 1: channels 900 and 3100
  ASSERT_TRUE(qa::intersections_valid(g, i1, i2));
  qa::apply_baseline(g, qa::BaselineMode::user_defined, i1, i2);
  EXPECT_NEAR(g.value(900), 0.0, 1e-12);
  EXPECT_NEAR(g.value(3100), 0.0, 1e-12);
  // Channel L counted from 1 as an intersection: the line through 0 at channel L - 1.
  qa::apply_baseline(g, qa::BaselineMode::user_defined, 500, 2000);
  EXPECT_NEAR(g.b1 * 499 + g.b0, 0.0, 1e-9);
  EXPECT_NEAR(g.value(1999), 0.0, 1e-12);

  struct Check {
    double i1, i2;
    bool valid;
  };
  for (const Check& c : {Check{1000, 1000, false}, Check{2000, 1000, false}, Check{499, 1000, false},
                         Check{500, 3499, true}, Check{500, 3500, false}}) {
    EXPECT_EQ(qa::intersections_valid(g, c.i1, c.i2), c.valid) << c.i1 << " " << c.i2;
  }
}

TEST(AdcIntegral, IntersectionsAreProposedWhereTheCurveChangesSign) {
  const model::Spectrum s = plateau_spectrum(4096, 500, 3499, integral_pattern(1.0e6, 500, bows[0].q));
  qa::AdcIntegral g = integral_over(s, 500, 3499);
  qa::apply_baseline(g, qa::BaselineMode::optimum);
  double i1 = 0, i2 = 0;
  qa::propose_intersections(g, i1, i2);
  // The parabola against its minimax line: negative at both ends, positive in between.
  const int c1 = static_cast<int>(i1) - 1, c2 = static_cast<int>(i2) - 1;
  ASSERT_GT(c1, 500);
  ASSERT_LT(c2, 3500);
  EXPECT_LT(g.value(c1) * g.value(c1 + 1), 0.0 + 1e-15);
  EXPECT_LE(g.value(c2 - 1) * g.value(c2), 0.0);
  for (int r = 500; r < c1; ++r) EXPECT_GT(g.value(r) * g.value(500), 0.0) << r;
  // Symmetric bow: symmetric crossings.
  EXPECT_NEAR(c1 - 500, 3500 - c2, 2);
  qa::apply_baseline(g, qa::BaselineMode::user_defined, i1, i2);
  EXPECT_NEAR(g.value(c1), 0.0, 1e-12);
}

TEST(AdcIntegral, RunOnAnIdealPlateauGivesNoNonlinearity) {
  const model::Spectrum s = plateau_spectrum(4096, 300, 3800, [](int) { return 25000.0; }, 5);
  for (qa::BaselineMode mode : {qa::BaselineMode::optimum, qa::BaselineMode::linear_fit}) {
    qa::AdcTestResult r;
    ASSERT_EQ(qa::run_adc_test(s, 4096, -1, -1, mode, 0, 0, r), qa::AdcTestStatus::ok);
    EXPECT_EQ(r.differential.left, 301);
    EXPECT_EQ(r.differential.right, 3799);
    EXPECT_DOUBLE_EQ(r.differential.avg, 25000.0);
    EXPECT_EQ(r.differential.stdev, 0.0);
    EXPECT_EQ(r.differential.max_percent, 0.0);
    EXPECT_EQ(r.integral.int_nonlin_percent, 0.0);
  }
  qa::AdcTestResult r;
  EXPECT_EQ(qa::run_adc_test(s, 4096, 900, 900, qa::BaselineMode::optimum, 0, 0, r), qa::AdcTestStatus::wrong_region);
  EXPECT_EQ(qa::run_adc_test(s, 4096, 900, 3000, qa::BaselineMode::user_defined, 2000, 1000, r),
            qa::AdcTestStatus::wrong_intersections);
  ASSERT_EQ(qa::run_adc_test(s, 4096, 900, 3000, qa::BaselineMode::linear_fit, 0, 0, r), qa::AdcTestStatus::ok);
  EXPECT_EQ(r.differential.left, 900);
  EXPECT_EQ(r.differential.right, 3000);
}

TEST(AdcCurveFile, ValuesReadBackByChannelAndTheFileGoesWhenClosed) {
  testing_support::TempDir dir;
  qa::AdcCurveFile f;
  ASSERT_TRUE(f.open_or_rewind(dir.path().string()));
  const std::string path = f.path();
  EXPECT_EQ(path.substr(path.size() - 4), ".TMP");
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(f.write(i * 0.5));
  ASSERT_TRUE(f.flush());
  double v = 0;
  ASSERT_TRUE(f.read(37, v));
  EXPECT_EQ(v, 18.5);
  EXPECT_FALSE(f.read(100, v));
  // Rewound for the next curve: the same file.
  ASSERT_TRUE(f.open_or_rewind(dir.path().string()));
  EXPECT_EQ(f.path(), path);
  ASSERT_TRUE(f.write(-3.0));
  ASSERT_TRUE(f.flush());
  ASSERT_TRUE(f.read(0, v));
  EXPECT_EQ(v, -3.0);
  f.close_and_delete();
  EXPECT_FALSE(std::filesystem::exists(path));
  // A directory that does not exist: nothing is opened.
  EXPECT_FALSE(f.open_or_rewind((dir.path() / "missing").string()));
  EXPECT_FALSE(f.is_open());
}

}  // namespace
