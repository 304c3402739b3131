// The nonlinearity module's computations on generated peak positions whose
// nonlinearity is known: matching against the database with escape peaks, the
// recovered curvature, the data sets' own lines, each baseline's defining
// property, the *.lin round trip, the report and the correction that the
// energy calibration applies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/calibration.h"
#include "qa/nonlinearity.h"
#include "support/temp_dir.h"

namespace {

const char* database =
    "#Aa-1 T1/2: 100 0.1\n"
    "122 0.001 0.5 0.005\n"
    "344 0.001 0.5 0.005\n"
    "779 0.001 0.5 0.005\n"
    "964 0.001 0.5 0.005\n"
    "1408 0.001 0.5 0.005\n"
    "#Bb-2 T1/2: 50 0.1\n"
    "244 0.001 0.5 0.005\n"
    "444 0.001 0.5 0.005\n"
    "867 0.001 0.5 0.005\n"
    "1112 0.001 0.5 0.005\n"
    "1299 0.001 0.5 0.005\n"
    "2615 0.001 0.5 0.005\n"
    "#\n";

constexpr double gain = 0.5, zero = 2.0;  // keV per channel, keV

struct Nonlinearity : ::testing::Test {
  qa::ReferenceDatabase db;
  void SetUp() override {
    qa::parse_reference_database(database, "/t", db);
    ASSERT_TRUE(db.loaded) << db.status;
  }
  std::vector<int> both() const { return {db.find_nuclide("Aa-1"), db.find_nuclide("Bb-2")}; }

  // Peak positions of every line of both nuclides for an energy scale
  // E = zero + gain_kev*(x + bow(x)/gain), and the straight line through the first and
  // last peak that a nonlinearity-mode load makes of them.
  model::PeakList positions(const std::function<double(double)>& bow, model::EnergyCalibration& line,
                            bool escapes = false, double gain_kev = gain) {
    std::vector<std::pair<double, double>> peaks;  // channel, energy
    for (int nuclide : both())
      for (int l : db.lines_of(nuclide)) {
        const double e = db.lines[static_cast<std::size_t>(l)].energy;
        for (double shift : {0.0, 511.0, 1022.0}) {
          if (shift > 0.0 && (!escapes || e - shift < 50.0)) continue;
          // Solve E - shift = zero + gain*x + bow(x) by a few fixed-point steps.
          double x = (e - shift - zero) / gain_kev;
          // The converter's nonlinearity is the same in channels at any gain: bow(x)/gain channels.
          for (int i = 0; i < 50; ++i) x = (e - shift - zero) / gain_kev - bow(x) / gain;
          peaks.push_back({x, e - shift});
        }
      }
    model::PeakList list;
    for (const auto& [x, e] : peaks) {
      model::PeakEntry p;
      p.position = static_cast<float>(x);
      p.sigma = 0.02f;
      list.insert(p);
    }
    const model::PeakEntry& first = list.entry(0);
    const model::PeakEntry& last = list.entry(list.count() - 1);
    auto energy_of = [&](double x) {
      for (const auto& [px, pe] : peaks)
        if (std::fabs(px - x) < 1e-3) return pe;
      return 0.0;
    };
    line.c1 = first.position;
    line.e1 = energy_of(first.position);
    line.c2 = last.position;
    line.e2 = energy_of(last.position);
    line.mode = model::energy_fixed;
    model::set_energy_points(line);
    return list;
  }
};

TEST_F(Nonlinearity, QuadraticTermOfThePositionsIsRecovered) {
  const double alpha = 2.0e-7;  // keV per channel squared
  model::EnergyCalibration line;
  const model::PeakList list = positions([&](double x) { return alpha * x * x; }, line);
  qa::NonlinearityModule m;
  m.settings.degree = 2;
  const qa::NonlinearityLoad load = qa::add_nonlinearity_set(m, db, both(), list, line, "quad.pkl");
  ASSERT_TRUE(load.stored);
  EXPECT_EQ(load.points, 11);
  EXPECT_EQ(load.expected, 11);
  ASSERT_EQ(m.sets.size(), 1u);
  EXPECT_EQ(m.sets[0].header.nuclides.size(), 2u);
  // The first and last peak define the line: their deviations are 0.
  EXPECT_NEAR(m.sets[0].points.front().y, 0.0, 1e-3);
  EXPECT_NEAR(m.sets[0].points.back().y, 0.0, 1e-3);

  ASSERT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::linear_fit), qa::NonlinearityFitStatus::ok);
  const qa::OrthoPolynomial& p = m.fit.curve.polynomial;
  // Deviation y = x_line(E) - x = (zero + gain x + alpha x^2 - offset)/slope - x:
  // its curvature is alpha/slope, and d2N/dx2 = 2 k2 s2 c1^2.
  EXPECT_NEAR(p.k[2] * p.s[2] * p.c1 * p.c1, alpha / line.gain, 1e-4 * alpha / gain);
  // Noise-free quadratic data: every point on the curve.
  for (const qa::CurvePoint& pt : m.sets[0].points)
    EXPECT_NEAR(qa::nonlinearity_residual(m, 0, pt), 0.0, 2e-3) << pt.x;
}

TEST_F(Nonlinearity, EscapePeaksAreMarkedAndSetsAfterTheFirstCarryTheirOwnLine) {
  const auto bow = [](double x) { return 0.8 * std::sin(x / 2000.0); };
  model::EnergyCalibration line1, line2;
  model::PeakList first = positions(bow, line1, true);
  qa::NonlinearityModule m;
  m.settings.degree = 4;
  m.settings.single_escape = m.settings.double_escape = true;
  const qa::NonlinearityLoad a = qa::add_nonlinearity_set(m, db, both(), first, line1, "one.pkl");
  ASSERT_TRUE(a.stored);
  int singles = 0, doubles = 0;
  for (const qa::CurvePoint& p : m.sets[0].points) {
    singles += p.name.back() == 's';
    doubles += p.name.back() == 'd';
  }
  EXPECT_GT(singles, 3);
  EXPECT_GT(doubles, 1);
  EXPECT_EQ(m.sets[0].points.size(), 11u + singles + doubles);

  // A second spectrum of the same converter at another gain: its own straight line.
  model::PeakList second = positions(bow, line2, false, 0.45);
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), second, line2, "two.pkl").stored);
  ASSERT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::optimum), qa::NonlinearityFitStatus::ok);
  EXPECT_EQ(m.fit.parameter_count, 4 + 1 + 2);
  // Both sets lie on one curve once each has its line.
  for (std::size_t d = 0; d < 2; ++d)
    for (const qa::CurvePoint& p : m.sets[d].points)
      EXPECT_NEAR(qa::nonlinearity_residual(m, static_cast<int>(d), p), 0.0, 0.02) << d << " " << p.x;
  EXPECT_EQ(m.sets[0].header.offset_sigma, 0.0f) << "the first set has no line of its own";
  EXPECT_GT(m.sets[1].header.offset_sigma, 0.0f);
}

TEST_F(Nonlinearity, NotEnoughPointsKeepTheModuleUnchanged) {
  model::EnergyCalibration line;
  const model::PeakList list = positions([](double) { return 0.0; }, line);
  qa::NonlinearityModule m;
  // Only two of Aa-1's five lines in the list (122 and 344 keV).
  model::PeakList two;
  two.insert(list.entry(0));
  two.insert(list.entry(2));
  const qa::NonlinearityLoad load = qa::add_nonlinearity_set(m, db, {db.find_nuclide("Aa-1")}, two, line, "x.pkl");
  EXPECT_FALSE(load.stored);
  EXPECT_EQ(load.points, 2);
  EXPECT_EQ(load.expected, 5);
  EXPECT_TRUE(m.sets.empty());
  // Degree 8 on 11 points of one set: M = 9 < 11 fits; a 10th point less would not.
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), list, line, "y.pkl").stored);
  m.settings.degree = 8;
  EXPECT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::optimum), qa::NonlinearityFitStatus::ok);
  EXPECT_FALSE(qa::set_nonlinearity_degree(m, 9, qa::BaselineMode::optimum));
}

TEST_F(Nonlinearity, EachBaselineHasItsDefiningProperty) {
  model::EnergyCalibration line;
  const model::PeakList list = positions([](double x) { return 3.0 * std::sin(x / 700.0) + 1e-7 * x * x; }, line);
  qa::NonlinearityModule m;
  m.settings.degree = 5;
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), list, line, "b.pkl").stored);
  ASSERT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::linear_fit), qa::NonlinearityFitStatus::ok);
  const qa::NonlinearityFit& f = m.fit;
  const qa::OrthoPolynomial& p = f.curve.polynomial;
  const double q = p.u_of(f.x_min), r = p.u_of(f.x_max);
  const double width = f.region_last - f.region_first + 1;
  const std::vector<double> coefficients = p.k;

  // Linear fit: the fit's own line; the deviations are the points' extremes.
  EXPECT_EQ(f.bl0, 0.0);
  EXPECT_EQ(f.bl1, 0.0);
  double hi = -1e9, lo = 1e9;
  for (const qa::CurvePoint& pt : m.sets[0].points) {
    hi = std::max(hi, qa::displayed_point(m, 0, pt));
    lo = std::min(lo, qa::displayed_point(m, 0, pt));
  }
  EXPECT_DOUBLE_EQ(f.plus_max, hi);
  EXPECT_DOUBLE_EQ(f.minus_max, lo);
  const double linear_figure = f.nonlinearity_percent;

  // User defined: the displayed curve is 0 at both channels.
  const double left = 500.0, right = 4000.0;
  qa::apply_nonlinearity_baseline(m, qa::BaselineMode::user_defined, left, right);
  EXPECT_NEAR(qa::displayed_curve(m.fit, p.u_of(left)), 0.0, 1e-12);
  EXPECT_NEAR(qa::displayed_curve(m.fit, p.u_of(right)), 0.0, 1e-12);
  // The proposed intersections are zero crossings of the curve shown before.
  double pl = 0, pr = 0;
  qa::propose_user_intersections(m, pl, pr);
  EXPECT_NEAR(qa::displayed_curve(m.fit, p.u_of(pl)), 0.0, 0.05);
  EXPECT_NEAR(qa::displayed_curve(m.fit, p.u_of(pr)), 0.0, 0.05);
  EXPECT_LE(pl, pr);

  // Optimum: the largest deviation over the 99 inner steps is halved either side.
  qa::apply_nonlinearity_baseline(m, qa::BaselineMode::optimum);
  double largest = 0.0;
  for (int j = 1; j <= 99; ++j) largest = std::max(largest, std::fabs(qa::displayed_curve(m.fit, q + j * (r - q) / 100.0)));
  EXPECT_NEAR(largest, m.fit.plus_max, 1e-9);
  EXPECT_NEAR(m.fit.plus_max, -m.fit.minus_max, 1e-12);
  EXPECT_NEAR(m.fit.nonlinearity_percent, 100.0 * m.fit.plus_max / width, 1e-12);
  EXPECT_GT(m.fit.nonlinearity_percent, 0.0);
  // The baseline changes the figure, not the fit.
  EXPECT_NE(m.fit.nonlinearity_percent, linear_figure);
  EXPECT_EQ(m.fit.curve.polynomial.k, coefficients);
}

TEST_F(Nonlinearity, LinFileReadBackGivesTheSameCurve) {
  model::EnergyCalibration line1, line2;
  const auto bow = [](double x) { return 2.0 * std::cos(x / 800.0); };
  qa::NonlinearityModule m;
  m.settings.degree = 4;
  m.settings.matching = 3;
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), positions(bow, line1), line1, "first.pkl").stored);
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), positions(bow, line2), line2, "second.pkl").stored);
  ASSERT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::optimum), qa::NonlinearityFitStatus::ok);
  testing_support::TempDir dir;
  const std::string path = dir.file("curve.lin");
  ASSERT_TRUE(qa::write_nonlinearity_file(m, path));

  qa::NonlinearityModule back;
  ASSERT_TRUE(qa::read_nonlinearity_file(path, back));
  EXPECT_EQ(back.sets.size(), 2u);
  EXPECT_EQ(back.settings.degree, 4);
  EXPECT_EQ(back.sets[1].header.list_name, "second.pkl");
  EXPECT_EQ(back.sets[1].header.nuclides.size(), 2u);
  ASSERT_EQ(qa::calculate_nonlinearity(back, qa::BaselineMode::optimum), qa::NonlinearityFitStatus::ok);
  qa::NonlinearityCurve curve;
  ASSERT_TRUE(qa::read_nonlinearity_curve(path, curve));
  for (double x = m.fit.x_min; x <= m.fit.x_max; x += 250.0) {
    EXPECT_NEAR(back.fit.curve.value(x), m.fit.curve.value(x), 1e-6) << x;
    EXPECT_DOUBLE_EQ(curve.value(x), m.fit.curve.value(x)) << x;
    EXPECT_NEAR(back.fit.curve.variance(x), m.fit.curve.variance(x), 1e-9) << x;
  }
  EXPECT_NEAR(back.fit.nonlinearity_percent, m.fit.nonlinearity_percent, 1e-6);

  // Damaged files are refused and leave the module as it was.
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(qa::read_file_bytes(path, bytes));
  qa::NonlinearityModule untouched = back;
  for (std::size_t cut : {std::size_t{1}, std::size_t{100}, bytes.size() - 1}) {
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(qa::parse_nonlinearity_file(shorter, untouched)) << cut;
  }
  std::vector<std::uint8_t> bad_name = bytes;
  bad_name[bad_name.size() - 8] = '*';  // the last nuclide name
  EXPECT_FALSE(qa::parse_nonlinearity_file(bad_name, untouched));
  std::vector<std::uint8_t> unterminated = bytes;
  for (std::size_t i = unterminated.size() - 8; i < unterminated.size(); ++i) unterminated[i] = 'A';
  EXPECT_FALSE(qa::parse_nonlinearity_file(unterminated, untouched));
  EXPECT_EQ(untouched.sets.size(), back.sets.size());

  // A chi-square beyond the 32-bit field's range (a point with a tiny
  // uncertainty) is written saturated: the file still reads back.
  m.sets[0].header.chi2 = std::numeric_limits<float>::infinity();
  qa::NonlinearityModule saturated;
  EXPECT_TRUE(qa::parse_nonlinearity_file(qa::nonlinearity_file_bytes(m), saturated));
}

TEST_F(Nonlinearity, CorrectionVanishesAtTheCalibrationChannelsAndShiftsEnergiesBetween) {
  model::EnergyCalibration line;
  qa::NonlinearityModule m;
  m.settings.degree = 3;
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), positions([](double x) { return 2e-7 * x * x; }, line), line,
                                       "c.pkl")
                  .stored);
  ASSERT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::optimum), qa::NonlinearityFitStatus::ok);
  qa::LoadedNonlinearity correction;
  EXPECT_FALSE(correction.is_on());
  correction.load(m.fit.curve, "c.lin");
  EXPECT_TRUE(correction.is_on());

  model::EnergyCalibration e;
  e.c1 = 600.0;
  e.e1 = 302.0;
  e.c2 = 3000.0;
  e.e2 = 1502.0;
  e.mode = model::energy_fixed;
  e.nonlinearity = &correction;
  model::set_energy_points(e);
  for (double c : {e.c1, e.c2}) {
    const model::EnergyValue v = model::energy_of(e, c, 0.0);
    EXPECT_NEAR(v.energy, e.gain * c + e.offset, 1e-6) << c;
  }
  // Between the points the energy moves by the gain times the correction
  // g x + h + N(x), the line g x + h taking N out at the two points.
  const double g = (m.fit.curve.value(e.c1) - m.fit.curve.value(e.c2)) / (e.c2 - e.c1);
  const double h = -(e.c1 * g + m.fit.curve.value(e.c1));
  for (double c : {1000.0, 1800.0, 2500.0}) {
    const double shift = g * c + h + m.fit.curve.value(c);
    EXPECT_NEAR(model::energy_of(e, c, 0.0).energy - (e.gain * c + e.offset), e.gain * shift, 1e-5) << c;
  }
  correction.set_on(false);
  model::set_energy_points(e);
  EXPECT_DOUBLE_EQ(model::energy_of(e, 1800.0, 0.0).energy, e.gain * 1800.0 + e.offset);
}

TEST_F(Nonlinearity, ReportListsThePointsAndTheFit) {
  model::EnergyCalibration line;
  qa::NonlinearityModule m;
  m.settings.degree = 3;
  m.file_name = "rep.lin";
  ASSERT_TRUE(qa::add_nonlinearity_set(m, db, both(), positions([](double x) { return 1e-7 * x * x; }, line), line,
                                       "rep.pkl")
                  .stored);
  const std::string before = qa::nonlinearity_report_text(m, false, 0);
  EXPECT_EQ(before.find("NORMALISED"), std::string::npos);
  ASSERT_EQ(qa::calculate_nonlinearity(m, qa::BaselineMode::optimum), qa::NonlinearityFitStatus::ok);
  const std::string text = qa::nonlinearity_report_text(m, false, 0);
  for (const char* s : {"NONLINEARITY REPORT FROM  rep.lin", "NORMALISED NONLINEARITY DATA:",
                        "Filename      Standard Position[ch] Nonlin[ch] Sigma[ch]     Chi", "AVERAGE CHI-SQUARE:",
                        "REGION OF INTERPOLATION:  ", "MAXIMUM DEVIATIONS OF THE CURVE:  ",
                        "THE NONLINEARITY OF THE SYSTEM:  ", "POLYNOMIAL OF 3-th DEGREE:", "CHSQ:"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  const std::string csv = qa::nonlinearity_report_text(m, true, 0);
  for (const char* s : {"\"BASE LINE:\"", "\"bl0=\"", "\"Position[ch]\",\"Nonlin[ch]\",\"Sigma[ch]\","})
    EXPECT_NE(csv.find(s), std::string::npos) << s;
  // 100 rows of the curve table.
  const std::size_t table = csv.find("\"Position[ch]\",\"Nonlin[ch]\",\"Sigma[ch]\",\n");
  EXPECT_EQ(std::count(csv.begin() + static_cast<std::ptrdiff_t>(table), csv.end(), '\n'), 101);
}

}  // namespace
