// The identification: the probability tables, the nearest peak, the qualifier
// for hand-worked cases, the annihilation, escape and random-sum tests on
// constructed peak lists, the match list's growth and the half-life exclusion.
#include <gtest/gtest.h>

#include <cmath>

#include "library_fixture.h"
#include "nuclide_id/identification.h"
#include "platform/report_message.h"

namespace {

using namespace nuclide_id;
using namespace nuclide_test;

double phi(double x) { return 0.5 * std::erf(x / std::sqrt(2.0)); }

TEST(Probability, TableValuesAtTheirStepsAndBetween) {
  struct Case {
    double x, expected, tolerance;
  } cases[] = {
      {0.0, 0.0, 1e-12},
      {1.0, 0.3413447, 1e-7},                              // a node of the 0.01 table
      {1.005, 0.5 * (phi(1.0) + phi(1.01)), 1e-12},        // halfway: linear
      {1.96, 0.4750021, 1e-7},
      {2.0, 0.4772499, 1e-7},                              // first node of the 0.05 table
      {2.025, 0.5 * (phi(2.0) + phi(2.05)), 1e-12},
      {3.99, phi(3.95) + 0.8 * (phi(4.0) - phi(3.95)), 1e-12},
      {4.1, 0.5 * (phi(4.0) + phi(4.2)), 1e-12},           // the 0.2 table
      {7.9, 0.5 * (phi(7.8) + phi(8.0)), 1e-12},
      {8.0, 0.5, 0.0},
      {50.0, 0.5, 0.0},
      {-1.0, -0.3413447, 1e-7},                             // odd in x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(normal_integral(c.x), c.expected, c.tolerance);
  }
  // P(d, s) = 2 (1 - Phi(|d|/s)).
  EXPECT_NEAR(match_probability(0.5, 0.5), 0.3173105, 1e-7);
  EXPECT_NEAR(match_probability(-1.96, 1.0), 0.0499958, 1e-7);
  EXPECT_DOUBLE_EQ(match_probability(0.0, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(match_probability(9.0, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(match_probability(0.0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(match_probability(0.1, 0.0), 0.0);
}

std::vector<AnalysisPeak> peaks_at(std::vector<double> energies) {
  std::vector<AnalysisPeak> p;
  for (double e : energies) p.push_back({e, 0.0, 1.0, 0.0, 0});
  return p;
}

TEST(NearestPeak, EndsExactHitsAndTies) {
  struct Case {
    std::vector<double> peaks;
    double x;
    int expected;
  } cases[] = {
      {{100, 200, 300}, 50, 0},   {{100, 200, 300}, 100, 0},  {{100, 200, 300}, 350, 2},
      {{100, 200, 300}, 200, 1},  {{100, 200, 300}, 190, 1},  {{100, 200, 300}, 120, 0},
      {{100, 200}, 150, 1},       // tie: the search looked at 200 last
      {{100, 200, 300}, 150, 0},  // tie: 100 examined last
      {{100, 200, 300}, 250, 2},  // tie: 300 examined last
      {{}, 10, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(nearest_peak(peaks_at(c.peaks), c.x), c.expected);
  }
}

class AnalysisTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp;
  platform::MessageRecorder messages;
  GammaLibrary lib;
  IdentificationSettings settings;
  Identification id;

  void SetUp() override {
    // A constant additive uncertainty of 0.5 keV.
    settings.u1 = settings.u2 = 0.5;
    settings.recompute();
  }
  void TearDown() override { unload_library(lib); }

  void load(const Sublibrary& s) {
    ASSERT_TRUE(read_sublibrary(write_library_bytes(&s, nullptr), method_naa_thermal, temp.path().string(), lib));
  }
  void prepare(std::vector<InputPeak> peaks, double live_time = 1000.0) {
    ASSERT_TRUE(prepare_peaks(id, peaks, live_time, settings, lib));
    settings.u1 = settings.u2 = 0.5;
    settings.recompute();
  }
  double q(const char* name) { return find_nuclide(lib, *parse_nuclide(name))->q; }
  std::vector<MatchEntry> of_type(char t) {
    std::vector<MatchEntry> out;
    for (const MatchEntry& e : id.matches.entries)
      if (e.type == t) out.push_back(e);
    return out;
  }
};

TEST_F(AnalysisTest, QualifierOfAHandWorkedCase) {
  // Lines 1000 keV (I 100) and 2000 keV (I 50); peaks 0.5 keV and 0 keV off.
  // P1 = 2 (1 - Phi(1)) = 0.31731, P2 = 1; g1 = 1, g2 = 0.25;
  // Q = sqrt((P1^2 + 0.25) / 1.25) = 0.52967.
  load(naa({nuclide("60Co", {{1000.0, 100.0}, {2000.0, 50.0}})}));
  prepare({{1000.5, 0.0, 1000.0, 30.0}, {2000.0, 0.0, 500.0, 20.0}});
  ASSERT_TRUE(run_analysis(id, lib, settings, 1000.0));
  EXPECT_NEAR(q("60Co"), std::sqrt((0.3173105 * 0.3173105 + 0.25) / 1.25), 1e-6);
  const std::vector<MatchEntry> f = of_type('f');
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].peak, 1);
  EXPECT_EQ(f[0].first, 1);
  EXPECT_EQ(f[0].second, 1);
  EXPECT_NEAR(f[0].z, 1.0, 1e-9);
  EXPECT_EQ(f[1].peak, 2);
  EXPECT_DOUBLE_EQ(f[1].p, 1.0);
  EXPECT_TRUE(id.peaks[0].identified());
  EXPECT_TRUE(id.done);
  // The energy range follows the peaks: 995.5 .. 2005 keV.
  EXPECT_DOUBLE_EQ(settings.lower, 995.5);
  EXPECT_DOUBLE_EQ(settings.upper, 2005.0);
}

TEST_F(AnalysisTest, OutOfRangeZeroAreaAndUnselectedLines) {
  load(naa({nuclide("60Co", {{1000.0, 100.0}, {2000.0, 50.0}}), nuclide("24Na", {{1368.6, 100.0}, {2754.0, 99.9}}),
            nuclide("59Fe", {{3000.0, 100.0}})}));
  prepare({{1000.0, 0.0, 1000.0, 30.0}, {1368.6, 0.0, 0.0, 0.0}, {2000.0, 0.0, 500.0, 20.0}});
  // A line inside the library range but outside the analysis range adds its
  // weight and no probability: Q = sqrt(1 / 1.25).
  settings.upper = 1500.0;
  find_nuclide(lib, make_code(59, 26))->flags &= static_cast<std::uint8_t>(~nuclide_selected);
  ASSERT_TRUE(run_analysis(id, lib, settings, 1000.0));
  EXPECT_NEAR(q("60Co"), std::sqrt(1.0 / 1.25), 1e-12);
  // 24Na: its 1368.6 line meets a peak of zero area (no weight), 2754 is out of
  // the library range: no weight at all, Q = 0, no entries.
  EXPECT_DOUBLE_EQ(q("24Na"), 0.0);
  EXPECT_DOUBLE_EQ(q("59Fe"), 0.0);  // skipped: not selected (and all lines out of range)
  for (const MatchEntry& e : of_type('f')) EXPECT_EQ(e.code, make_code(60, 27));
  EXPECT_FALSE(id.peaks[1].identified());
}

TEST_F(AnalysisTest, MatchLimitIsInclusive) {
  load(naa({nuclide("60Co", {{1000.0, 100.0}, {2000.0, 100.0}})}));
  // Line 1: z = 1 exactly; line 2: z = 1.0002.
  prepare({{1000.5, 0.0, 1000.0, 0.0}, {2000.5001, 0.0, 1000.0, 0.0}});
  settings.match_limit = match_probability(0.5, 0.5);
  ASSERT_TRUE(run_analysis(id, lib, settings, 1000.0));
  const std::vector<MatchEntry> f = of_type('f');
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].peak, 1);
  // Q still counts the line below the limit.
  const double p2 = match_probability(0.5001, 0.5);
  EXPECT_NEAR(q("60Co"), std::sqrt((settings.match_limit * settings.match_limit + p2 * p2) / 2.0), 1e-12);
}

TEST_F(AnalysisTest, AnnihilationEscapeAndSumPeaks) {
  load(naa({nuclide("60Co", {{5000.0, 100.0}})}));
  // 511.2 keV: annihilation. 1200 keV is the single escape of 1711 and the double
  // escape of 2222; 1711 the single escape of 2222. 600 keV (200000 counts in
  // 100 s) sums to 1200.
  prepare({{511.2, 0.1, 5000.0, 100.0},
           {600.0, 0.0, 200000.0, 500.0},
           {1200.0, 0.0, 3000.0, 60.0},
           {1711.0, 0.0, 4000.0, 70.0},
           {2222.0, 0.0, 5000.0, 80.0}},
          100.0);
  ASSERT_TRUE(run_analysis(id, lib, settings, 100.0));
  const std::vector<MatchEntry> a = of_type('A');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].peak, 1);
  const double s = std::sqrt(0.25 + 0.01 + 0.0001);
  EXPECT_NEAR(a[0].p, match_probability(0.2, s), 1e-12);
  EXPECT_NEAR(a[0].z, 0.2 / s, 1e-12);

  const std::vector<MatchEntry> k = of_type('k');
  ASSERT_EQ(k.size(), 3u);
  struct Expect {
    int escape, full, order;
  } expected[] = {{3, 4, 1}, {4, 5, 1}, {3, 5, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(k[i].peak, expected[i].escape);
    EXPECT_EQ(k[i].first, expected[i].full);
    EXPECT_EQ(k[i].second, expected[i].order);
    EXPECT_DOUBLE_EQ(k[i].p, 1.0);
  }

  const std::vector<MatchEntry> sum = of_type('S');
  ASSERT_EQ(sum.size(), 1u);
  EXPECT_EQ(sum[0].peak, 3);
  EXPECT_EQ(sum[0].first, 2);
  EXPECT_EQ(sum[0].second, 2);
  EXPECT_DOUBLE_EQ(sum[0].p, 1.0);
}

TEST_F(AnalysisTest, RandomSumNeedsAreaAndRate) {
  load(naa({nuclide("60Co", {{5000.0, 100.0}})}));
  prepare({{600.0, 0.0, 200000.0, 500.0}, {1200.0, 0.0, 3000.0, 60.0}});
  ASSERT_TRUE(run_analysis(id, lib, settings, 3000.0));  // 66.7 cps < 100 cps
  EXPECT_TRUE(of_type('S').empty());
  settings.min_parent_rate = 50.0;
  ASSERT_TRUE(run_analysis(id, lib, settings, 3000.0));
  EXPECT_EQ(of_type('S').size(), 1u);
  settings.min_parent_area = 300000.0;
  ASSERT_TRUE(run_analysis(id, lib, settings, 3000.0));
  EXPECT_TRUE(of_type('S').empty());
}

TEST_F(AnalysisTest, EscapeTestEndsAtALastPeakOf1022) {
  load(naa({nuclide("60Co", {{5000.0, 100.0}})}));
  prepare({{500.0, 0.0, 10.0, 1.0}, {1022.0, 0.0, 10.0, 1.0}});
  ASSERT_TRUE(run_analysis(id, lib, settings, 100.0));
  EXPECT_TRUE(of_type('k').empty());
}

TEST_F(AnalysisTest, ExhaustedMemoryKeepsCountsAndQ) {
  std::vector<std::pair<double, double>> lines;
  std::vector<InputPeak> peaks;
  for (int i = 0; i < 6; ++i) {
    lines.push_back({1000.0 + 100.0 * i, 100.0});
    peaks.push_back({1000.0 + 100.0 * i, 0.0, 100.0, 1.0});
  }
  load(naa({nuclide("60Co", lines), nuclide("24Na", {{1100.0, 100.0}})}));
  id.matches.capacity_limit = 12;  // start capacity 12 (2 x 6 peaks); no growth possible
  prepare(peaks);
  ASSERT_EQ(id.matches.capacity, 12u);
  ASSERT_TRUE(run_analysis(id, lib, settings, 100.0));
  EXPECT_FALSE(id.matches.exhausted);
  id.matches.capacity_limit = 5;
  id.matches.capacity = 5;
  ASSERT_TRUE(run_analysis(id, lib, settings, 100.0));
  EXPECT_TRUE(id.matches.exhausted);
  EXPECT_EQ(id.matches.failure_place, "60Co");
  EXPECT_EQ(id.matches.entries.size(), 5u);
  EXPECT_DOUBLE_EQ(q("60Co"), 1.0);  // Q is complete although entries were lost
  EXPECT_DOUBLE_EQ(q("24Na"), 1.0);
  EXPECT_FALSE(id.peaks[5].identified());
}

TEST_F(AnalysisTest, HalfLifeExclusionDuringTheAnalysisOnly) {
  load(naa({nuclide("28Al", {{1778.9, 100.0}}, 0x01, 134.0),                        // short: excluded
            nuclide("131I", {{364.5, 81.0}}, 0x02, 693210.0, "131Te", 1500.0),       // own half-life governs
            nuclide("140La", {{1596.2, 95.0}}, 0x02, 145029.0, "140Ba", 1101000.0),  // mother governs
            nuclide("140Ba", {{537.3, 24.0}}, 0x01, 1101000.0), nuclide("131Te", {}, 0x01, 1500.0),
            nuclide("208Tl", {{2614.5, 99.8}}, 0xF2, 183.0)}));                      // series: never
  prepare({{364.5, 0.0, 100.0, 1.0}, {537.3, 0.0, 100.0, 1.0}, {1596.2, 0.0, 100.0, 1.0},
           {1778.9, 0.0, 100.0, 1.0}, {2614.5, 0.0, 100.0, 1.0}});
  settings.cooling_time = 3600.0;  // 3600 s > 20 x 134 s
  settings.recompute();
  ASSERT_TRUE(run_analysis(id, lib, settings, 100.0));
  EXPECT_DOUBLE_EQ(q("28Al"), 0.0);
  EXPECT_NEAR(q("131I"), 1.0, 1e-3);  // float library energies
  EXPECT_NEAR(q("140La"), 1.0, 1e-3);  // float library energies
  EXPECT_NEAR(q("208Tl"), 1.0, 1e-3);  // float library energies
  for (const LibraryNuclide& n : lib.nuclides) {  // the marks are given back
    EXPECT_TRUE(n.selected());
    EXPECT_FALSE(n.excluded());
  }
  const GoverningHalfLife la = governing_half_life(lib, *find_nuclide(lib, make_code(140, 57)));
  EXPECT_TRUE(la.by_mother);
  EXPECT_DOUBLE_EQ(la.seconds, static_cast<double>(1101000.0f));
  // Thirty days: 131I (8 d x 20) stays, 140La stays by its mother (12.7 d x 20).
  settings.cooling_time = 30.0 * 86400.0;
  settings.recompute();
  apply_half_life_exclusion(lib, settings.cooling_seconds, settings.half_life_factor);
  EXPECT_TRUE(find_nuclide(lib, make_code(28, 13))->excluded());
  EXPECT_FALSE(find_nuclide(lib, make_code(131, 53))->excluded());
  EXPECT_FALSE(find_nuclide(lib, make_code(140, 57))->excluded());
  EXPECT_FALSE(find_nuclide(lib, make_code(208, 81))->excluded());
  restore_excluded(lib);
}

TEST_F(AnalysisTest, NoPeaksNoAnalysis) {
  load(naa({nuclide("60Co", {{1000.0, 100.0}})}));
  EXPECT_FALSE(prepare_peaks(id, {}, 10.0, settings, lib));
  EXPECT_FALSE(id.peaks_loaded);
}

}  // namespace
