#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "qa/efficiency.h"
#include "qa/efficiency_file.h"
#include "qa/efficiency_report.h"
#include "support/temp_dir.h"

namespace {

using qa::EfficiencyModule;

// ln(eff) of a smooth HPGe-like curve.
double true_ln_eff(double e) {
  const double x = std::log(e) - 5.5;
  return -5.5 - 0.8 * x - 0.25 * x * x;
}

const char* const database =
    "#Xx-1 T1/2: 1000 2 ; test source\n"
    "100 0.01 0.5 0.005\n"
    "200 0.01 0.4 0.004\n"
    "400 0.01 0.3 0.003\n"
    "800 0.01 0.6 0.006\n"
    "1600 0.01 0.2 0.002\n"
    "#Yy-2 T1/2: 50 0.1\n"
    "150 0.01 0.5 0.005\n"
    "300 0.01 0.5 0.005\n"
    "600 0.01 0.5 0.005\n"
    "1200 0.01 0.5 0.005\n"
    "#Zz-3 T1/2: 10 0\n"
    "250 0.01 1 0.01\n"
    "500 0.01 1 0.01\n"
    "#CERTIFICATE\n"
    "#SRC ; test certificate\n"
    "Nuclide: Xx-1\n"
    "Activity: 50 (1 %)\n"
    "RefDate: 01-01-2020 00:00:00\n"
    "Nuclide: Zz-3\n"
    "Activity: 10 (1 %)\n"
    "RefDate: 01-01-2020 00:00:00\n"
    "#\n";

struct Fixture : ::testing::Test {
  qa::ReferenceDatabase db;
  std::time_t start = 0;
  void SetUp() override {
    qa::parse_reference_database(database, "/t", db);
    ASSERT_TRUE(db.loaded) << db.status;
    std::tm t{};
    t.tm_year = 120, t.tm_mon = 2, t.tm_mday = 1, t.tm_isdst = -1;  // 1 March 2020
    start = std::mktime(&t);
  }
  // A peak list of the lines of `nuclide` with areas for `decays` decays
  // during the count (efficiency-mode entries: keV and area).
  model::PeakList peaks(const char* nuclide, double decays, double area_rel = 0.01) {
    model::PeakList list;
    list.measurement.acquisition_time = start;
    list.measurement.live_time = 1000.0;
    list.measurement.true_time = 1100.0;
    for (int li : db.lines_of(db.find_nuclide(nuclide))) {
      const qa::ReferenceLine& l = db.lines[static_cast<std::size_t>(li)];
      model::PeakEntry e;
      e.position = static_cast<float>(l.energy + 0.02);
      e.sigma = 0.03f;
      e.area = static_cast<float>(std::exp(true_ln_eff(l.energy)) * l.intensity * decays);
      e.area_sigma = static_cast<float>(e.area * area_rel);
      list.insert(e);
    }
    return list;
  }
  // Decays of the certified Xx-1 during the count.
  double certified_decays() {
    double L = 0, V = 0;
    const qa::ReferenceSource& s = db.sources[0];
    qa::log_decays(s.activity, s.activity_sigma, s.reference_date, start, 1000.0, 1100.0, 1000.0, 2.0, L, V);
    return std::exp(L);
  }
};

using Efficiency = Fixture;

TEST_F(Efficiency, AbsoluteSetGivesTheEfficiencyAndARelativeSetItsActivity) {
  EfficiencyModule m;
  m.settings.degree = 2;
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Xx-1", certified_decays()), "abs.pkl", {true, 0, {}}), 1);
  ASSERT_EQ(m.sets.size(), 1u);  // Zz-3 of the certificate has no peak
  const qa::EfficiencyDataSet& a = m.sets[0];
  EXPECT_EQ(a.kind, qa::efficiency_absolute);
  EXPECT_EQ(a.header.certificate, "SRC");
  EXPECT_EQ(a.points.size(), 5u);
  EXPECT_NEAR(a.points[2].y, true_ln_eff(400.0), 1e-6);  // float areas
  EXPECT_NEAR(std::exp(a.points[2].x), 400.02, 1e-4);
  EXPECT_EQ(db.nuclides[0].selection, 1);
  EXPECT_EQ(db.sources[1].selection, 2);

  // A relative source of 7 kBq at the start of its count (Yy-2, 50 d).
  const double tau = 50.0 * 86400.0 / std::log(2.0);
  const double decays = 7.0 * 1000.0 * tau * (1.0 - std::exp(-1100.0 / tau)) * 1000.0 / 1100.0;
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Yy-2", decays), "rel.pkl", {false, -1, {1}}), 1);
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  EXPECT_TRUE(m.fit_held);
  EXPECT_EQ(m.fit.parameter_count, 2 + 1 + 1);
  const qa::EfficiencyDataSet& r = m.sets[1];
  ASSERT_TRUE(r.estimated_activity);
  EXPECT_NEAR(r.header.activity, 7.0, 7.0 * 1e-5);
  EXPECT_GT(r.header.activity_sigma, 0.0);
  // The peaks sit 0.02 keV above their lines: the curve is that much shifted.
  EXPECT_NEAR(m.fit.curve.efficiency(500.0), std::exp(true_ln_eff(500.0)), 1e-4 * std::exp(true_ln_eff(500.0)));
  EXPECT_GT(m.fit.curve.relative_variance(500.0), 0.0);
  EXPECT_EQ(m.fit.sorted.size(), 9u);
  EXPECT_LT(m.fit.chi2r, 1e-6);  // exact data: covariance left unscaled

  // The same relative set without absolute data gets no activity, and the
  // curve is relative: k[0] = 0 with a zero first row and column.
  EfficiencyModule rel;
  rel.settings.degree = 2;
  ASSERT_EQ(qa::add_data_sets(rel, db, peaks("Yy-2", decays), "rel.pkl", {false, -1, {1}}), 1);
  ASSERT_EQ(qa::add_data_sets(rel, db, peaks("Xx-1", 3e5), "rel2.pkl", {false, -1, {0}}), 1);
  ASSERT_EQ(qa::calculate_efficiency(rel), qa::EfficiencyFitStatus::ok);
  EXPECT_FALSE(rel.sets[0].estimated_activity);
  EXPECT_FALSE(rel.sets[0].has_normalisation);  // the reference set
  EXPECT_TRUE(rel.sets[1].has_normalisation);
  const qa::OrthoPolynomial& p = rel.fit.curve.polynomial;
  EXPECT_EQ(p.k[0], 0.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.covariance[static_cast<std::size_t>(i)], 0.0);
    EXPECT_EQ(p.covariance[static_cast<std::size_t>(i * 3)], 0.0);
  }
  // Points lie on the relative curve: residuals vanish for exact data.
  for (const auto& s : rel.sets)
    for (const auto& pt : s.points) EXPECT_NEAR(qa::point_residual(rel, pt), 0.0, 1e-5);
}

TEST_F(Efficiency, AbsolutePointsShareTheirActivityVariance) {
  EfficiencyModule m;
  m.settings.degree = 2;
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Xx-1", certified_decays(), 0.002), "abs.pkl", {true, 0, {}}), 1);
  double L = 0, V = 0;
  qa::log_decays(50.0, 0.5, db.sources[0].reference_date, start, 1000.0, 1100.0, 1000.0, 2.0, L, V);
  EXPECT_GT(V, 1e-4);  // the 1 % activity uncertainty and more
  for (const auto& pt : m.sets[0].points) EXPECT_NEAR(pt.variance, 0.002 * 0.002 + 0.01 * 0.01 + V, 1e-9);
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  // The common activity part does not shrink with more points: the curve's
  // variance at a measured energy stays at least V.
  EXPECT_GE(m.fit.curve.relative_variance(400.0), V * 0.99);

  // A nuclide without a half-life uncertainty is not decay-normalised: its
  // points are ln(area/I) with the area and intensity variances only.
  EfficiencyModule z;
  model::PeakList list = peaks("Zz-3", 1e6);
  ASSERT_EQ(qa::add_data_sets(z, db, list, "z.pkl", {true, 0, {}}), 1);
  EXPECT_EQ(z.sets[0].header.nuclide, "Zz-3");
  EXPECT_NEAR(z.sets[0].points[0].y, std::log(list.entry(0).area / 1.0), 1e-9);
  EXPECT_NEAR(z.sets[0].points[0].variance, 0.01 * 0.01 + 0.01 * 0.01, 1e-9);
}

TEST_F(Efficiency, EditsKeepTheModuleConsistent) {
  EfficiencyModule m;
  // Nothing matched: the module is unchanged.
  model::PeakList far;
  model::PeakEntry e;
  e.position = 5000.0f, e.sigma = 0.1f, e.area = 100.0f, e.area_sigma = 10.0f;
  far.insert(e);
  EXPECT_EQ(qa::add_data_sets(m, db, far, "far.pkl", {false, -1, {0, 1}}), 0);
  EXPECT_TRUE(m.sets.empty());
  EXPECT_TRUE(m.saved);

  m.settings.degree = 8;
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Xx-1", 1e6), "a.pkl", {false, -1, {0}}), 1);
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Yy-2", 1e6), "b.pkl", {false, -1, {1}}), 1);
  EXPECT_FALSE(m.saved);
  // 9 points, degree 8 and one normalisation: M = 10 is not below N = 9.
  EXPECT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::not_enough_data);
  EXPECT_FALSE(m.fit_held);
  EXPECT_FALSE(qa::set_efficiency_degree(m, 0));
  EXPECT_FALSE(qa::set_efficiency_degree(m, 9));
  EXPECT_EQ(m.settings.degree, 8);
  ASSERT_TRUE(qa::set_efficiency_degree(m, 2));
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  EXPECT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::nothing);  // held already

  // Deleting refits; a set left with one point disappears.
  const double x_before = m.sets[0].points[0].x;
  ASSERT_EQ(qa::delete_efficiency_point(m, 1, 0), qa::EfficiencyFitStatus::ok);
  EXPECT_TRUE(m.fit_held);
  EXPECT_EQ(m.sets[1].points.size(), 3u);
  EXPECT_NEAR(qa::point_energy(m, m.sets[0].points[0]), 100.02, 1e-4);
  (void)x_before;
  qa::delete_efficiency_point(m, 1, 0);
  qa::delete_efficiency_point(m, 1, 0);
  ASSERT_EQ(m.sets.size(), 1u);
  EXPECT_TRUE(m.fit_held);  // Xx-1 alone: 5 points for degree 2
  EXPECT_EQ(qa::remove_efficiency_set(m, 0), qa::EfficiencyFitStatus::nothing);
  EXPECT_TRUE(m.sets.empty());
  EXPECT_FALSE(m.fit_held);
}

TEST_F(Efficiency, EffFileRoundTripKeepsTheCurve) {
  EfficiencyModule m;
  m.settings.degree = 3;
  m.settings.matching = 7;
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Xx-1", certified_decays()), "abs.pkl", {true, 0, {}}), 1);
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Yy-2", 1e6), "a_rather_long_name.pkl", {false, -1, {1}}), 1);
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  const std::vector<std::uint8_t> bytes = qa::efficiency_file_bytes(m);
  // flags, c0, c1, a[3], b[2], s[4], k[4], C[16], M, 4 parameters, D, 2 x i32,
  // counts, 9 points, 2 kinds, 2 headers.
  EXPECT_EQ(bytes.size(), 2u + 8 * (2 + 3 + 2 + 4 + 4 + 16) + 2 + 8 * 5 + 2 + 8 + 4 + 9 * 32 + 4 + 2 * 106);
  EXPECT_EQ(bytes[0], 0x13);

  qa::EfficiencyCurve curve;
  ASSERT_TRUE(qa::parse_efficiency_curve(bytes, curve));
  EXPECT_DOUBLE_EQ(curve.efficiency(700.0), m.fit.curve.efficiency(700.0));

  EfficiencyModule opened;
  ASSERT_TRUE(qa::parse_efficiency_file(bytes, opened));
  EXPECT_EQ(opened.settings.degree, 3);
  EXPECT_EQ(opened.settings.matching, 7);
  ASSERT_EQ(opened.sets.size(), 2u);
  EXPECT_EQ(opened.sets[1].header.list_name, "a_rather_lon");
  EXPECT_EQ(opened.sets[0].header.certificate, "SRC");
  ASSERT_EQ(qa::calculate_efficiency(opened), qa::EfficiencyFitStatus::ok);
  for (double e : {120.0, 500.0, 1500.0}) {
    EXPECT_NEAR(opened.fit.curve.efficiency(e), m.fit.curve.efficiency(e), 1e-12 * m.fit.curve.efficiency(e));
    EXPECT_NEAR(opened.fit.curve.relative_variance(e), m.fit.curve.relative_variance(e),
                1e-9 * m.fit.curve.relative_variance(e));
  }
  EXPECT_NEAR(opened.sets[1].header.activity, m.sets[1].header.activity, 1e-9 * m.sets[1].header.activity);

  // Illegal files: short, wrong kind, degree 0, flags of 32.
  std::vector<std::uint8_t> bad(bytes.begin(), bytes.end() - 1);
  EfficiencyModule untouched;
  untouched.file_name = "keep.eff";
  EXPECT_FALSE(qa::parse_efficiency_file(bad, untouched));
  EXPECT_EQ(untouched.file_name, "keep.eff");
  EXPECT_TRUE(untouched.sets.empty());
  bad = bytes;
  bad[bytes.size() - 106 - 2] = 13;  // kind of the second set
  EXPECT_FALSE(qa::parse_efficiency_file(bad, untouched));
  for (std::uint8_t flags : {0x10, 0x19, 0x23}) {
    bad = bytes;
    bad[0] = flags;
    EXPECT_FALSE(qa::parse_efficiency_curve(bad, curve)) << int(flags);
  }

  testing_support::TempDir dir;
  ASSERT_TRUE(qa::write_efficiency_file(m, dir.file("w.eff")));
  ASSERT_TRUE(qa::read_efficiency_curve(dir.file("w.eff"), curve));
  EXPECT_FALSE(qa::write_efficiency_file(m, dir.file("no/such/dir.eff")));
}

TEST_F(Efficiency, ReportsAreAppendedInBothForms) {
  EfficiencyModule m;
  m.settings.degree = 2;
  m.file_name = "det1.eff";
  ASSERT_EQ(qa::add_data_sets(m, db, peaks("Xx-1", certified_decays()), "abs.pkl", {true, 0, {}}), 1);
  const std::time_t when = start;
  std::string text = qa::efficiency_report_text(m, false, when);
  EXPECT_EQ(text.rfind("EFFICIENCY REPORT FROM  det1.eff\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nEFFICIENCY DATA:\nFilename      Source     Standard Energy[keV] Efficiency Sigma.Rel[%]    Chi\n\n"
                      "abs.pkl        SRC        Xx-1      100.020"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("POLYNOMIAL"), std::string::npos);
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  text = qa::efficiency_report_text(m, false, when);
  EXPECT_NE(text.find("NORMALISED EFFICIENCY DATA:"), std::string::npos);
  EXPECT_NE(text.find("REGION OF INTERPOLATION:  100.0 - 1600.0 keV\nPOLYNOMIAL OF 2-th DEGREE:\n"
                      "Degree    Coefficient   Sigma\n   0"),
            std::string::npos)
      << text;
  const std::string csv = qa::efficiency_report_text(m, true, when);
  EXPECT_NE(csv.find("\"abs.pkl\",\"SRC\",\"Xx-1\",100.019996643,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"LINEAR TRANSFORMATION OF THE X AXIS:\",\n\"c0=\","), std::string::npos);
  const std::string table_head = "\"Energy[keV]\",\"Efficiency\",\"Sigma.Rel\",\n";
  const std::string table = csv.substr(csv.find(table_head) + table_head.size());
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 100);  // u from -1.2 to 1.2

  testing_support::TempDir dir;
  const std::string path = dir.file("r.sho");
  ASSERT_TRUE(qa::append_efficiency_report(m, path, false, when));
  ASSERT_TRUE(qa::append_efficiency_report(m, path, false, when));
  const std::string file = testing_support::read_file(path);
  std::string once;
  for (char c : text) once += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(file, once + "\r\n" + std::string(47, '@') + "\r\n\r\n\r\n" + once);
}

}  // namespace

namespace {

TEST(EfficiencySingular, AFitThatCannotBeMadeChangesNothing) {
  // Four points at one energy: no abscissa range, no curve.
  qa::EfficiencyModule m;
  m.settings.degree = 1;
  qa::EfficiencyDataSet s;
  for (int i = 0; i < 4; ++i) s.points.push_back({std::log(661.66), -6.0 + 0.01 * i, 1e-4, "Cs-137"});
  m.sets.push_back(s);
  m.saved = true;
  const auto before = m.sets[0].points[2].x;
  EXPECT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::singular);
  EXPECT_STREQ(qa::efficiency_fit_message(qa::EfficiencyFitStatus::singular),
               "Singular matrix: the efficiency fit cannot be made!");
  EXPECT_FALSE(m.fit_held);
  EXPECT_TRUE(m.saved);
  EXPECT_EQ(m.sets[0].points[2].x, before);
}

}  // namespace

namespace {

// Found by fuzzing the *.eff reader: a relative set with a damaged live time
// gave an infinite estimated activity, and the file saved then could not be
// opened again.
TEST(EfficiencyDamagedFile, DamagedTimesGiveNoEstimateAndTheFileStaysReadable) {
  qa::EfficiencyModule m;
  m.settings.degree = 1;
  qa::EfficiencyDataSet a;
  a.kind = qa::efficiency_absolute;
  a.header.activity = 35.5, a.header.activity_sigma = 0.355, a.header.half_life = 10963.84,
  a.header.half_life_sigma = 0.0, a.header.live_time = 1000.0, a.header.true_time = 1000.0;  // points uncorrelated
  for (double e : {122.0, 344.0, 662.0}) a.points.push_back({std::log(e), -5.0 - 0.8 * std::log(e / 100.0), 1e-4, "A"});
  qa::EfficiencyDataSet r;
  r.header.half_life = 3.9e234, r.header.half_life_sigma = 1.0, r.header.live_time = 1e-310,
  r.header.true_time = 1000.0;
  for (double e : {200.0, 900.0}) r.points.push_back({std::log(e), 3.0 - 0.8 * std::log(e / 100.0), 1e-4, "R"});
  m.sets = {a, r};
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  EXPECT_FALSE(m.sets[1].estimated_activity);
  EXPECT_TRUE(std::isfinite(m.sets[1].header.activity));
  testing_support::TempDir dir;
  ASSERT_TRUE(qa::write_efficiency_file(m, dir.file("d.eff")));
  qa::EfficiencyModule reopened;
  EXPECT_TRUE(qa::read_efficiency_file(dir.file("d.eff"), reopened));
}

}  // namespace
