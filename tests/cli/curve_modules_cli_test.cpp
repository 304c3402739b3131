// korvalin-cli resolution and nonlinearity: generated peak lists written in
// the PKL form, and the real Eu-152 spectrum fitted into one; the JSON, the
// files they save, the pictures and the exit statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::built_program;
using testing_support::run_program;
using testing_support::TempDir;

// Each # line opens a nuclide and the lines below it belong to that nuclide, starting with a gamma
// energy and its uncertainty. The eight energies are those of the peak lists below, so a peak at
// the right place can be identified: five of Ba-133, one of Cs-137 and two of Co-60.
const char* database =
    "#Co-60 T1/2: 1925 0.5\n"
    "1173.228 0.003 0.9985 0.0003\n"
    "1332.492 0.004 0.9998 0.0001\n"
    "#Cs-137 T1/2: 11000 10\n"
    "661.657 0.003 0.85 0.002\n"
    "#Ba-133 T1/2: 3849 2\n"
    "80.998 0.001 0.33 0.003\n"
    "276.399 0.001 0.07 0.001\n"
    "302.851 0.001 0.18 0.001\n"
    "356.013 0.001 0.62 0.002\n"
    "383.849 0.001 0.09 0.001\n"
    "#\n";

// A PKL peak list in the columns the report writer produces: channel, energy
// and its uncertainty, FWHM (keV) and its uncertainty, area. The converter bends
// the channels by a half sine of `bow_channels`; the energies are those of the
// list's own linear calibration, E = 1 + 0.25 channel, as a fit writes them.
std::string pkl(const TempDir& dir, const std::string& name, const std::vector<double>& energies,
                double bow_channels) {
  std::string text =
      "Thu Dec 31 09:00:00 2026      Spectrum:  test.spe         Logfile:             \r\n\r\n\r\n"
      "Internal Version : v512\r\nAcquisition Date : 12-31-2026 09:00:00\r\nLive Time: 1000.00 sec\r\n"
      "True Time: 1000.00 sec\r\n\r\n"
      "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\r\n"
      " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\r\n\r\n";
  int i = 0;
  for (double e : energies) {
    // For 661.657 keV this gives x = 2642.628. With a bow of 1.5 channels the next line moves it
    // down by about 1.474 to 2641.154, and the list then states 661.289 keV, some 0.37 keV below
    // the database. That difference is what the nonlinearity module has to recover.
    const double x = (e - 1.0) / 0.25;  // 0.25 keV per channel
    const double channel = x - bow_channels * std::sin(3.14159265 * x / 6000.0);
    // The squared width is linear in energy with A = 1 and B = 0.002, the coefficients the
    // resolution test expects back. At 661.657 keV the width is 1.524, written as 1.52, so the fit
    // can return them only to within this rounding.
    const double w = std::sqrt(1.0 + 0.002 * e);
    char line[160];
    std::snprintf(line, sizeof line, "%3d    %5.1f  %10.3f  %10.3f   %6.3f %6.2f %6.2f  %10.0f    %4.1f\r\n", ++i, 1.0,
                  channel, 1.0 + 0.25 * channel, 0.004, w, 0.01, 100000.0, 0.5);
    text += line;
  }
  return dir.write(name, text);
}

// Must match the energies in the database text, and stay in ascending order so that peak numbers
// and channels rise together in the list.
const std::vector<double> lines = {80.998, 276.399, 302.851, 356.013, 383.849, 661.657, 1173.228, 1332.492};

TEST(CliResolution, JsonFileAndPicture) {
  TempDir dir;
  const std::string db = dir.write("Nuclid.std", database);
  const std::string list = pkl(dir, "mix.pkl", lines, 0.0);
  const std::string fwh = dir.file("out.fwh"), png = dir.file("out.png"), report = dir.file("out.sho");
  // The same list is used in both ways. --sets takes the lines of the named nuclides from it, five
  // of Ba-133 and one of Cs-137; --each takes all eight, which explains the 6 + 8 points expected
  // below.
  const auto r = run_program({built_program("korvalin-cli"), "resolution", "--database", db, "--sets",
                              "Ba-133,Cs-137=" + list, "--each", list, "--json", "--save", fwh, "--plot", png,
                              "--report", report});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  for (const char* key : {"A", "B", "covariance", "chi2r", "range_kev", "points"}) EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["points"].size(), 6u + 8u);
  EXPECT_NEAR(j["A"].get<double>(), 1.0, 0.02);
  EXPECT_NEAR(j["B"].get<double>(), 0.002, 2e-5);
  EXPECT_EQ(j["covariance"].size(), 2u);
  // The sizes merely show that each output was written with real content; what it contains is not
  // compared here.
  EXPECT_GT(std::filesystem::file_size(fwh), 48u);
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  EXPECT_GT(std::filesystem::file_size(report), 100u);

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Requests that make no sense exit 2, and data that cannot be used exits 1. Co-60 alone offers
  // two points for the two coefficients A and B, which is refused as too few.
  const Case cases[] = {
      {{"--database", db}, 2, "Give at least one"},
      {{"--database", db, "--sets", "Xx-9=" + list}, 2, "No nuclide 'Xx-9'"},
      {{"--database", db, "--sets", "Co-60"}, 2, "is not NUC"},
      {{"--database", db, "--each", dir.file("missing.pkl")}, 1, "No peaks found in peak position file!"},
      {{"--database", db, "--sets", "Co-60=" + list}, 1, "Not enough data for fit!"},
      {{"--database", dir.file("none.std"), "--each", list}, 1, "not found"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = {built_program("korvalin-cli"), "resolution"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    const auto e = run_program(a);
    EXPECT_EQ(e.status, c.status) << c.message;
    EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
  }
}

TEST(CliNonlinearity, RecoversTheBowAndSavesTheCurve) {
  TempDir dir;
  const std::string db = dir.write("Nuclid.std", database);
  // Same energies as in the resolution test, but with the channels bent by up to 1.5.
  const std::string list = pkl(dir, "bow.pkl", lines, 1.5);
  const std::string lin = dir.file("out.lin"), png = dir.file("lin.png");
  const auto r = run_program({built_program("korvalin-cli"), "nonlinearity", "--database", db, "--degree", "3",
                              "--sets", "Ba-133,Cs-137,Co-60=" + list, "--json", "--save", lin, "--plot", png});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  for (const char* key : {"degree", "chi2r", "region", "coefficients", "baseline", "points", "correction"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["points"].size(), 8u);
  EXPECT_EQ(j["baseline"]["mode"], "optimum");
  // A half-sine bow of 1.5 channels over the range: about 0.7 channels either side of the best line.
  EXPECT_NEAR(j["baseline"]["plus_max"].get<double>(), 0.7, 0.2);
  EXPECT_GT(std::filesystem::file_size(lin), 100u);
  EXPECT_GT(std::filesystem::file_size(png), 1000u);

  // Repeats the run with nothing changed but the baseline, and the coefficients must be equal
  // exactly. The baseline is thus a line laid through the finished curve, not an input to the fit.
  const auto linear = run_program({built_program("korvalin-cli"), "nonlinearity", "--database", db, "--degree", "3",
                                   "--sets", "Ba-133,Cs-137,Co-60=" + list, "--json", "--baseline", "linear"});
  ASSERT_EQ(linear.status, 0) << linear.err;
  EXPECT_EQ(json::parse(linear.out)["coefficients"], j["coefficients"]) << "the baseline does not change the fit";

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Both peaks of Co-60 are identified and still do not suffice. A user baseline needs two
  // different channels, so 900,900 is refused. Degree 8 would need nine coefficients from eight
  // points.
  const Case cases[] = {
      {{"--sets", "Co-60=" + list}, 1, "Not enough peaks identified (2 of 2)!"},
      {{"--sets", "Ba-133,Cs-137,Co-60=" + list, "--baseline", "user:900,900"}, 2, "right ch "},
      {{"--sets", "Ba-133,Cs-137,Co-60=" + list, "--baseline", "best"}, 2, "--baseline takes"},
      {{"--sets", "Ba-133,Cs-137,Co-60=" + list, "--degree", "8"}, 1, "Not enough data for fit!"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = {built_program("korvalin-cli"), "nonlinearity", "--database", db};
    a.insert(a.end(), c.args.begin(), c.args.end());
    const auto e = run_program(a);
    EXPECT_EQ(e.status, c.status) << c.message;
    EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
  }
}

// The real Eu-152 spectrum, fitted into a peak list and measured by both modules.
TEST(CliCurveModulesRealData, Eu152Spectrum) {
  const std::filesystem::path spectrum =
      std::filesystem::path(KORVALIN_SHARED_DATA) / "spectra" / "naas-saani" / "eu152p1.mca";
  // The spectrum belongs to a shared collection that need not be present, so its absence skips the
  // test and does not fail it.
  if (!std::filesystem::exists(spectrum)) GTEST_SKIP() << "no shared spectra";
  TempDir dir;
  const std::string list = dir.file("eu152.pkl");
  // The two channel:energy pairs fix a linear calibration of about 0.2492 keV per channel. TMPDIR
  // points into the test's directory, so temporary files placed through it land there. The peak
  // list written here feeds both modules below, so the test stops if the fit fails.
  const auto fit = run_program({built_program("korvalin-cli"), "fit", spectrum.string(), "--auto", "--energy",
                                "469.160:121.7817,5631.297:1408.013", "--pkl", list},
                               dir.path().string(), {"TMPDIR=" + dir.path().string()});
  ASSERT_EQ(fit.status, 0) << fit.err;
  // Uses the database in the program's own data directory, not the short one above, which has no
  // Eu-152.
  const std::string db = (std::filesystem::path(KORVALIN_SOURCE_DIR) / "data" / "program" / "Nuclid.std").string();
  const auto res = run_program({built_program("korvalin-cli"), "resolution", "--database", db, "--sets",
                                "Eu-152=" + list, "--json"});
  ASSERT_EQ(res.status, 0) << res.err;
  const json r = json::parse(res.out);
  EXPECT_EQ(r["points"].size(), 14u);
  // A germanium detector: about 1.75 keV at 1332 keV.
  const double w1332 = std::sqrt(r["A"].get<double>() + r["B"].get<double>() * 1332.5);
  EXPECT_GT(w1332, 1.5);
  EXPECT_LT(w1332, 2.0);
  const auto lin = run_program({built_program("korvalin-cli"), "nonlinearity", "--database", db, "--degree", "3",
                                "--sets", "Eu-152=" + list, "--json"});
  ASSERT_EQ(lin.status, 0) << lin.err;
  const json n = json::parse(lin.out);
  EXPECT_EQ(n["points"].size(), 14u);
  // Real data has no known bow to compare with, so just an upper limit is set, in percent.
  EXPECT_LT(n["baseline"]["nonlinearity_percent"].get<double>(), 0.05);
}

}  // namespace
