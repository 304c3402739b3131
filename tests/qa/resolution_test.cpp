// The resolution module on peak lists of known W = sqrt(A + B E): A, B and
// their covariance against an independent weighted fit, both Y-scales, the
// loads, point deletion, the *.fwh round trip with its checks and the report.
#include <gtest/gtest.h>

#include <cmath>

#include "qa/resolution.h"
#include "support/temp_dir.h"

namespace {

// Two nuclides with three gamma lines in all, enough to tell matched peaks from those that belong
// to no line.
const char* database =
    "#Co-60 T1/2: 1925 0.5\n"
    "1173.2 0.01 0.999 0.001\n"
    "1332.5 0.01 0.999 0.001\n"
    "#Cs-137 T1/2: 11000 10\n"
    "661.66 0.01 0.85 0.002\n"
    "#\n";

// At 1332.5 keV these give W^2 = 1.2 + 0.0018 * 1332.5 = 3.5985, a width of about 1.90 keV.
constexpr double true_a = 1.2, true_b = 0.0018;  // keV^2, keV

// Resolution-mode entries: energy, its uncertainty, FWHM and its uncertainty,
// on the curve but for a small scatter that alternates in sign.
model::PeakList fwhm_list(const std::vector<double>& energies, double scatter = 0.0) {
  model::PeakList list;
  int i = 0;
  for (double e : energies) {
    model::PeakEntry p;
    p.position = static_cast<float>(e);
    // Small enough that insert does not merge the energies used here, which lie far more than a
    // few hundredths of a keV apart.
    p.sigma = 0.02f;
    const double w = std::sqrt(true_a + true_b * e);
    // The area fields carry the width and its uncertainty in this mode. The first entry lies below
    // the curve, the second above it, and so on.
    p.area = static_cast<float>(w * (1.0 + (i++ % 2 ? scatter : -scatter)));
    // i has already been advanced above, so the extra term is 0.001 for the first entry and grows
    // from there. The unequal uncertainties make the weights matter in the fit.
    p.area_sigma = static_cast<float>(0.01 * w + 0.001 * i);
    list.insert(p);
  }
  return list;
}

TEST(Resolution, LoadEachFitsAAndBAsAnIndependentWeightedFitDoes) {
  const std::vector<double> energies = {122, 245, 344, 411, 444, 779, 867, 964, 1086, 1408};
  qa::ResolutionModule m;
  const model::PeakList list = fwhm_list(energies, 0.004);
  ASSERT_EQ(qa::add_each_set(m, list, "eu152.pkl"), 10);
  ASSERT_EQ(m.sets.size(), 1u);
  ASSERT_EQ(m.sets[0].header.nuclides.size(), 1u);
  EXPECT_EQ(m.sets[0].header.nuclides[0].name, "each");
  EXPECT_EQ(m.sets[0].header.nuclides[0].points, 10);
  ASSERT_TRUE(m.fit_held);

  // Weighted least squares of W^2 on (1, E) with weights 1/(2 W sigma)^2, by
  // solving the 2 x 2 normal equations in long double.
  long double s00 = 0, s01 = 0, s11 = 0, r0 = 0, r1 = 0;
  std::vector<std::array<long double, 3>> pts;
  for (const model::PeakEntry& e : list.entries()) {
    // The fit is linear in W^2, so the uncertainty of W has to be carried over: d(W^2) = 2 W dW.
    // Here e.area is W and e.area_sigma its uncertainty.
    const long double w = 1.0L / std::pow(2.0L * e.area * e.area_sigma, 2);
    const long double y = static_cast<long double>(e.area) * e.area;
    s00 += w;
    s01 += w * e.position;
    s11 += w * e.position * e.position;
    r0 += w * y;
    r1 += w * e.position * y;
    pts.push_back({e.position, y, w});
  }
  const long double det = s00 * s11 - s01 * s01;
  const long double a = (s11 * r0 - s01 * r1) / det, b = (s00 * r1 - s01 * r0) / det;
  long double chi2 = 0;
  for (const auto& p : pts) chi2 += p[2] * std::pow(p[1] - a - b * p[0], 2);
  // The covariance is widened by the reduced chi-square when that exceeds 1, and never narrowed.
  // Ten points less two parameters leave 8 degrees of freedom. A scatter of 0.4 % against
  // uncertainties above 1 % keeps the ratio below 1, so the factor is 1 here.
  const long double scale = std::max(1.0L, chi2 / (pts.size() - 2));
  const qa::ResolutionCurve& c = m.fit.curve;
  EXPECT_NEAR(c.a, static_cast<double>(a), 1e-9);
  EXPECT_NEAR(c.b, static_cast<double>(b), 1e-12);
  // The covariance is the inverse of the normal matrix times the scale, which is why s11 belongs
  // to A, s00 to B, and the mixed term is negative.
  EXPECT_NEAR(c.c00, static_cast<double>(scale * s11 / det), 1e-12);
  EXPECT_NEAR(c.c01, static_cast<double>(-scale * s01 / det), 1e-15);
  EXPECT_NEAR(c.c11, static_cast<double>(scale * s00 / det), 1e-18);
  EXPECT_NEAR(m.fit.chi2r, static_cast<double>(chi2 / (pts.size() - 2)), 1e-9);
  EXPECT_NEAR(c.a, true_a, 0.05);
  EXPECT_NEAR(c.b, true_b, 1e-4);

  // The Y-scale is a display setting: the same A and B.
  m.settings.squared = false;
  ASSERT_EQ(qa::fit_resolution(m), qa::ResolutionFitStatus::ok);
  EXPECT_DOUBLE_EQ(m.fit.curve.a, c.a);
}

TEST(Resolution, CurveNeverTakesTheSquareRootOfANegativeValue) {
  qa::ResolutionCurve c;
  c.a = -5.0;
  c.b = 0.001;
  // A + B E is about -4.34 here. The radicand is held at 1e-8, so the width comes out as 1e-4 keV
  // instead of NaN.
  EXPECT_DOUBLE_EQ(c.fwhm(661.6), std::sqrt(1e-8));
  c.a = 1.0;
  c.c00 = 0.04;
  c.c11 = 1e-8;
  const double w = std::sqrt(1.0 + 0.001 * 1332.5);
  EXPECT_DOUBLE_EQ(c.fwhm(1332.5), w);
  // The variance of W^2 is c00 + E^2 c11, as no mixed term is set: 0.04 + 0.01776 = 0.05776. Its
  // root divided by 2 W, with W = 1.527, gives about 0.0787 keV.
  EXPECT_NEAR(c.fwhm_sigma(1332.5), std::sqrt(0.04 + 1332.5 * 1332.5 * 1e-8) / (2 * w), 1e-15);
}

TEST(Resolution, LoadSetsMatchesTheNuclidesLinesAndTooFewPointsHoldNoFit) {
  qa::ReferenceDatabase db;
  qa::parse_reference_database(database, "/t", db);
  ASSERT_TRUE(db.loaded) << db.status;
  qa::ResolutionModule m;
  // 661.7, 1173.25 and 1332.45 lie within 0.05 keV of a database line; 300 and 1800 match none and
  // must be left out.
  const model::PeakList list = fwhm_list({300.0, 661.7, 1173.25, 1332.45, 1800.0});
  EXPECT_EQ(qa::add_matched_set(m, db, {db.find_nuclide("Co-60")}, list, "co60.pkl"), 2);
  EXPECT_FALSE(m.fit_held) << "two points do not make a fit";
  EXPECT_EQ(qa::fit_resolution(m), qa::ResolutionFitStatus::not_enough_data);
  EXPECT_EQ(qa::add_matched_set(m, db, {db.find_nuclide("Cs-137"), db.find_nuclide("Co-60")}, list, "mix.pkl"), 3);
  ASSERT_TRUE(m.fit_held);
  ASSERT_EQ(m.sets.size(), 2u);
  EXPECT_EQ(m.sets[1].header.nuclides.size(), 2u);
  EXPECT_EQ(m.sets[1].points.front().name, "Cs-137");
  // The fit pools the points of both sets, 2 + 3. The Co-60 peaks occur in each set and are kept
  // twice.
  EXPECT_EQ(m.fit.sorted.size(), 5u);
  // A set left with one point goes as a whole; the fit follows.
  qa::delete_resolution_point(m, 0, 0);
  // Set 0 had two points, so deleting one removes it. The mixed set moves to index 0, and its
  // three points are enough to hold a fit.
  EXPECT_EQ(m.sets.size(), 1u);
  EXPECT_TRUE(m.fit_held);
  qa::remove_resolution_set(m, 0);
  EXPECT_TRUE(m.sets.empty());
  EXPECT_FALSE(m.fit_held);
}

TEST(Resolution, FwhFileRoundTripAndIllegalFiles) {
  qa::ResolutionModule m;
  qa::add_each_set(m, fwhm_list({122, 344, 779, 964, 1408}, 0.003), "a.pkl");
  qa::add_each_set(m, fwhm_list({200, 600, 1100, 1500}, 0.002), "b.pkl");
  m.settings.identification = 7;
  m.settings.chi2_acceptance = 6;
  testing_support::TempDir dir;
  const std::string path = dir.file("r.fwh");
  ASSERT_TRUE(qa::write_resolution_file(m, path));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(qa::read_file_bytes(path, bytes));
  // Comes to 840 bytes: 62 in front, 32 for each of the 5 + 4 points, and 245 more for each of the
  // two sets.
  EXPECT_EQ(bytes.size(), 48u + 2 + 4 + 4 + 2 * 2 + 9 * 32 + 2 * (237 + 8));

  qa::ResolutionModule back;
  ASSERT_TRUE(qa::read_resolution_file(path, back));
  EXPECT_EQ(back.settings.identification, 7);
  EXPECT_EQ(back.settings.chi2_acceptance, 6);
  ASSERT_EQ(back.sets.size(), 2u);
  EXPECT_DOUBLE_EQ(back.fit.curve.a, m.fit.curve.a);
  EXPECT_DOUBLE_EQ(back.fit.curve.b, m.fit.curve.b);
  EXPECT_TRUE(back.saved);

  // A copy that receives the failed reads; a file that is refused must leave its destination as it
  // was, which the set count confirms at the end.
  qa::ResolutionModule untouched = back;
  // The cuts fall within the first 48 bytes, within the 62 bytes before the points, and in the
  // data of the last set.
  for (std::size_t cut : {std::size_t{10}, std::size_t{60}, bytes.size() - 3}) {
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(qa::parse_resolution_file(shorter, untouched)) << cut;
  }
  std::vector<std::uint8_t> many = bytes;
  // Skips the 62 bytes in front and the first set's five points, then 15 bytes into what follows
  // them. A count of 21 must be refused although the file length is unchanged.
  many[48 + 2 + 4 + 4 + 2 * 2 + 5 * 32 + 13 + 2] = 21;  // first set's nuclide count
  EXPECT_FALSE(qa::parse_resolution_file(many, untouched));
  EXPECT_EQ(untouched.sets.size(), 2u);
}

TEST(Resolution, ReportPrintsDegreeOneAndTheResolutionTable) {
  qa::ResolutionModule m;
  m.file_name = "det.fwh";
  qa::add_each_set(m, fwhm_list({122, 344, 779, 964, 1408}, 0.003), "a.pkl");
  const std::string text = qa::resolution_report_text(m, false, 0);
  for (const char* s : {"HALF-WIDTH REPORT FROM  det.fwh", "HALF-WIDTH DATA:",
                        "Filename      Energy[keV] FWHM[keV] Sigma[keV]    Chi", "POLYNOMIAL OF 1-th DEGREE:",
                        "RESOLUTION:", "E=  661.6 keV  FWHM= (", "E= 1332.5 keV  FWHM= ("})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  EXPECT_EQ(text.find("NORMALISED"), std::string::npos);
  // The second argument switches to the form with quoted titles, which leaves out the resolution
  // table.
  const std::string csv = qa::resolution_report_text(m, true, 0);
  EXPECT_NE(csv.find("\"VARIANCE-COVARIANCE MATRIX\""), std::string::npos);
  EXPECT_EQ(csv.find("RESOLUTION:"), std::string::npos);
  testing_support::TempDir dir;
  const std::string out = dir.file("r.sho");
  ASSERT_TRUE(qa::append_resolution_report(m, out, false, 0));
  ASSERT_TRUE(qa::append_resolution_report(m, out, false, 0));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(qa::read_file_bytes(out, bytes));
  // Read back as raw bytes so that the CRLF pairs around the row of 47 '@' stay visible; text mode
  // could translate them on Windows.
  const std::string file(bytes.begin(), bytes.end());
  EXPECT_NE(file.find("\r\n" + std::string(47, '@') + "\r\n\r\n\r\n"), std::string::npos);
}

}  // namespace
