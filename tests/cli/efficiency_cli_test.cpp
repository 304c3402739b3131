/*
 * Checks the program's efficiency command from the outside: peak lists are computed from a known
 * curve and known activities, the program runs on them in a temporary directory, and its exit
 * status, streams and saved files are compared with what went in. The synthetic database, the
 * curve and the decay sums have to agree with each other, because the fixture builds both peak
 * lists from them. A last test starts from a measured spectrum, where one fit yields the peak
 * list, the list yields the curve, and a second fit applies that curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qa/efficiency_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::built_program;
using testing_support::run_program;
using testing_support::TempDir;

// The energies and intensities here must match the pairs SetUp passes to pkl, or peaks go
// unidentified or the activities come out wrong. The two nuclides share no energy, so a list of
// one gives no match for the other. Half-lives are in days, and the certificate's 50 is in kBq at
// its reference date.
const char* const database =
    "#Xx-1 T1/2: 1000 2\n"
    "100 0.01 0.5 0.005\n200 0.01 0.4 0.004\n400 0.01 0.3 0.003\n800 0.01 0.6 0.006\n1600 0.01 0.2 0.002\n"
    "#Yy-2 T1/2: 50 0.1\n"
    "150 0.01 0.5 0.005\n300 0.01 0.5 0.005\n600 0.01 0.5 0.005\n1200 0.01 0.5 0.005\n"
    "#CERTIFICATE\n#SRC\nNuclide: Xx-1\nActivity: 50 (1 %)\nRefDate: 01-01-2020 00:00:00\n#\n";

// The true curve, a parabola in ln E, so a fit of degree 2 can reproduce it almost exactly. At 500
// keV x = 6.2146 - 5.5 = 0.7146 and the result is -5.5 - 0.5717 - 0.1277 = -6.199, an efficiency
// of about 0.00203. It falls with energy over the whole range used, since its top lies near 49
// keV.
double ln_eff(double e) {
  const double x = std::log(e) - 5.5;
  return -5.5 - 0.8 * x - 0.25 * x * x;
}

// A PKL peak list of a count started 1 March 2020, 1000 s live, 1100 s true,
// with `decays` decays of the nuclide whose lines are given.
std::string pkl(const std::vector<std::pair<double, double>>& lines, double decays) {
  std::string t = "Sun Mar  1 00:00:00 2020      Spectrum:     test.chn      Logfile:      test.log\n";
  t += "test\n\nInternal Version : v512\nAcquisition Date : 03-01-2020 00:00:00\nLive Time: 1000.00 sec\n"
       "True Time: 1100.00 sec\n\n";
  t += "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n";
  t += " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\n\n";
  int n = 0;
  for (const auto& [e, intensity] : lines) {
    char buf[128];
    // The field widths fix the columns: energy in 24-35, area in 59-70, its per cent uncertainty
    // in 71-78, 79 characters in all. The area is efficiency times intensity times decays, rounded
    // to whole counts; for the 1200 keV line of the 7 kBq source that is about 2130 counts, so
    // rounding shifts it by up to 0.02 %.
    std::snprintf(buf, sizeof buf, "%3i%9.1f%12.3f%12.3f%9.3f%7.2f%7.2f%12.0f%8.1f\n", ++n, 1.0, e * 4.0, e, 0.01,
                  1.5, 0.02, std::exp(ln_eff(e)) * intensity * decays, 1.0);
    t += buf;
  }
  return t;
}

// Decays of Xx-1 (50 kBq +- 1 % on 1 Jan 2020, T1/2 1000 d) during the count.
double certified_decays() {
  // The mean life and both times are in seconds. 2020 is a leap year, so January and February make
  // 31 + 29 = 60 days.
  const double tau = 1000.0 * 86400.0 / std::log(2.0), elapsed = 60.0 * 86400.0;  // Jan + Feb 2020
  // From right to left: decay from the reference date to the start of the count (a factor of about
  // 0.959), the live fraction 1000/1100, the decays integrated over the 1100 s of true time, and
  // kBq turned into Bq. The result is about 4.8e7 decays.
  return 50.0 * 1000.0 * tau * (1.0 - std::exp(-1100.0 / tau)) * 1000.0 / 1100.0 * std::exp(-elapsed / tau);
}

// Gives each test its own database and two peak lists made from the same curve, one for the
// certified source and one for a source whose activity the program has to find.
struct CliEfficiency : ::testing::Test {
  TempDir dir;
  std::string db, abs, rel;
  void SetUp() override {
    db = dir.write("Nuclid.std", database);
    abs = dir.write("abs.pkl", pkl({{100, 0.5}, {200, 0.4}, {400, 0.3}, {800, 0.6}, {1600, 0.2}}, certified_decays()));
    const double tau = 50.0 * 86400.0 / std::log(2.0);
    // Yy-2 has 7 kBq at the start of the count, so no factor for earlier decay appears here. No
    // certificate states this value; the fit has to recover it.
    rel = dir.write("rel.pkl", pkl({{150, 0.5}, {300, 0.5}, {600, 0.5}, {1200, 0.5}},
                                   7.0 * 1000.0 * tau * (1.0 - std::exp(-1100.0 / tau)) * 1000.0 / 1100.0));
  }
  // Puts the program, the subcommand and the test database in front of the given options, so
  // callers pass just what they vary. To use another database, call run_program directly.
  testing_support::ProgramResult run(std::vector<std::string> args) {
    args.insert(args.begin(), {built_program("korvalin-cli"), "efficiency", "--database", db});
    return run_program(args, dir.path().string());
  }
};

TEST_F(CliEfficiency, JsonGivesTheFitWithAbsoluteAndEstimatedActivities) {
  const std::string eff = dir.file("out.eff"), report = dir.file("out.csv"), plot = dir.file("out.png");
  const auto r = run({"--degree", "2", "--abs", "SRC=" + abs, "--rel", "Yy-2=" + rel, "--at", "500,1000", "--json",
                      "--save", eff, "--report", report, "--plot", plot});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["degree"], 2);
  // The areas follow a parabola apart from rounding to whole counts, so almost nothing is left
  // over for chi-square.
  EXPECT_LT(j["chi2r"].get<double>(), 1e-3);
  EXPECT_NEAR(j["range_kev"][0].get<double>(), 100.0, 1e-3);
  EXPECT_NEAR(j["range_kev"][1].get<double>(), 1600.0, 1e-3);
  ASSERT_EQ(j["sets"].size(), 2u);
  EXPECT_EQ(j["sets"][0]["kind"], "absolute");
  EXPECT_EQ(j["sets"][0]["list"], "abs.pkl");
  // The activity as certified at the reference date, not the roughly 48 kBq left when the count
  // began.
  EXPECT_DOUBLE_EQ(j["sets"][0]["activity"].get<double>(), 50.0);
  EXPECT_EQ(j["sets"][1]["kind"], "relative");
  EXPECT_EQ(j["sets"][1]["nuclide"], "Yy-2");
  // The absolute set fixes the scale of the common curve, which is what makes this activity
  // computable.
  EXPECT_NEAR(j["sets"][1]["activity"].get<double>(), 7.0, 0.01);  // areas printed to whole counts
  EXPECT_GT(j["sets"][1]["activity_unc"].get<double>(), 0.0);
  // Five lines of Xx-1 and four of Yy-2. Their energies interleave (100, 150, 200, 300 and so on),
  // so the order checked below holds only if the two sets are merged, not appended.
  ASSERT_EQ(j["points"].size(), 9u);
  double last = 0.0;
  for (const json& p : j["points"]) {
    for (const char* key : {"energy", "efficiency", "sigma_rel", "chi"}) EXPECT_TRUE(p[key].is_number()) << key;
    EXPECT_GT(p["energy"].get<double>(), last);  // sorted by energy
    last = p["energy"].get<double>();
    // Relative points come with their normalisation: on the absolute curve.
    EXPECT_NEAR(std::log(p["efficiency"].get<double>()), ln_eff(last), 2e-3) << last;
  }
  // A polynomial of degree 2 has three coefficients.
  EXPECT_EQ(j["coefficients"].size(), 3u);
  ASSERT_EQ(j["at"].size(), 2u);
  // 500 keV is not a measured line, so this tests the curve between points, to 0.2 % of its value.
  EXPECT_NEAR(j["at"][0]["efficiency"].get<double>(), std::exp(ln_eff(500.0)), 2e-3 * std::exp(ln_eff(500.0)));
  EXPECT_GT(j["at"][0]["sigma_rel"].get<double>(), 0.009);  // at least the 1 % activity

  qa::EfficiencyCurve curve;
  ASSERT_TRUE(qa::read_efficiency_curve(eff, curve));
  // The saved file must keep enough digits to give the same efficiency when read back as the
  // program printed.
  EXPECT_DOUBLE_EQ(curve.efficiency(1000.0), j["at"][1]["efficiency"].get<double>());
  EXPECT_NE(testing_support::read_file(report).find("\"PARAMETERS OF THE ORTHO-NORMAL POLYNOMIALS:\","),
            std::string::npos);
  // A PNG file starts with one non-text byte, and the letters follow from index 1.
  EXPECT_EQ(testing_support::read_file(plot).substr(1, 3), "PNG");
}

TEST_F(CliEfficiency, UnusableArgumentsAndImpossibleFits) {
  // One refused call: the options after the common ones, the expected exit status and a part of
  // the message on stderr. Status 2 stands for unusable arguments, 1 for a request that was
  // understood but could not be carried out.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // The same PTF file serves two cases: with a certificate its type is refused as misuse, while
  // with --rel it is accepted as an argument and the run then ends with status 1.
  const std::string ptf = dir.write("x.ptf", "");
  const Case cases[] = {
      {"no data set", {}, 2, "Give at least one"},
      {"no equals sign", {"--abs", "SRC"}, 2, "needs CERT=LIST"},
      {"unknown certificate", {"--abs", "NONE=" + abs}, 2, "No certificate 'NONE'"},
      {"unknown nuclide", {"--rel", "Yy-2,Zz-9=" + rel}, 2, "No nuclide 'Zz-9'"},
      {"degree outside 1..8", {"--degree", "9", "--rel", "Yy-2=" + rel}, 2, "'DEGREE' must be between 1 and 8 !"},
      {"PTF for a certified source", {"--abs", "SRC=" + ptf}, 2, "must be a PKL or SHO file"},
      {"bad energy", {"--rel", "Yy-2=" + rel, "--at", "100,x"}, 2, "Illegal energy"},
      {"list without peaks", {"--rel", "Yy-2=" + ptf}, 1, "No peaks found in peak area file!"},
      {"nothing identified", {"--rel", "Xx-1=" + rel}, 1, "Not enough peaks identified!"},
      {"too few points", {"--degree", "4", "--rel", "Yy-2=" + rel}, 1, "Not enough data for fit!"},
  };
  // These checks do not stop the loop, so one failing case leaves the others to run; the trace
  // names the case. Nothing may reach stdout, where a caller would expect a result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // Bypasses run(), which would put the existing database first. The message expected below names
  // 'Nuclid.std' although the path given ends in none.std.
  const auto missing = run_program({built_program("korvalin-cli"), "efficiency", "--database", dir.file("none.std"),
                                    "--rel", "Yy-2=" + rel});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("'Nuclid.std' not found!"), std::string::npos);
}

// A real Eu-152 calibration spectrum: fitted, turned into a peak list and a
// relative efficiency curve over its 14 lines.
TEST(CliEfficiencyRealData, Eu152SourceGivesASmoothRelativeCurve) {
  const std::filesystem::path spectrum =
      std::filesystem::path(KORVALIN_SHARED_DATA) / "spectra" / "naas-saani" / "eu152p1.mca";
  if (!std::filesystem::exists(spectrum)) GTEST_SKIP() << "no shared spectra";
  TempDir dir;
  const std::string list = dir.file("eu152.pkl");
  // Two-point energy calibration through the fitted 121.78 and 1408.01 keV peaks.
  const auto fit = run_program({built_program("korvalin-cli"), "fit", spectrum.string(), "--auto", "--energy",
                                "469.160:121.7817,5631.297:1408.013", "--pkl", list},
                               dir.path().string(), {"TMPDIR=" + dir.path().string()});
  ASSERT_EQ(fit.status, 0) << fit.err;
  const std::string eff = dir.file("eu.eff");
  const auto r = run_program({built_program("korvalin-cli"), "efficiency", "--rel", "Eu-152=" + list, "--degree", "4",
                              "--at", "150,300,600,1000,1400", "--json", "--save", eff},
                             dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["points"].size(), 14u);  // every Eu-152 line of the database
  // Without an absolute set the scale of the curve is arbitrary, so the activity is null rather
  // than a number.
  EXPECT_EQ(j["sets"][0]["activity"], nullptr);
  EXPECT_EQ(j["coefficients"][0].get<double>(), 0.0);  // relative curve
  EXPECT_LT(j["chi2r"].get<double>(), 30.0);
  // An HPGe efficiency falls steadily above 150 keV; its uncertainty inside the
  // range stays at a few per cent.
  double previous = 1e300;
  // The --at energies must be given in rising order, as each efficiency is compared with the one
  // before it.
  for (const json& a : j["at"]) {
    EXPECT_LT(a["efficiency"].get<double>(), previous) << a;
    previous = a["efficiency"].get<double>();
    EXPECT_LT(a["sigma_rel"].get<double>(), 0.05) << a;
  }
  // Indices 1 and 4 are the 300 and 1400 keV entries of --at. Their ratio is independent of the
  // curve's arbitrary scale.
  const double e300 = j["at"][1]["efficiency"], e1400 = j["at"][4]["efficiency"];
  EXPECT_GT(e300 / e1400, 3.0);
  EXPECT_LT(e300 / e1400, 6.0);

  // The curve as the evaluation's correction: the peak list then gives
  // intensities, area over the efficiency at the peak energy.
  const std::string corrected = dir.file("eu_int.pkl");
  // Repeats the first fit with the same options plus the saved curve, so that the two lists differ
  // by the correction alone and can be compared line by line.
  const auto again = run_program({built_program("korvalin-cli"), "fit", spectrum.string(), "--auto", "--energy",
                                  "469.160:121.7817,5631.297:1408.013", "--pkl", corrected, "--efficiency", eff},
                                 dir.path().string(), {"TMPDIR=" + dir.path().string()});
  ASSERT_EQ(again.status, 0) << again.err;
  const std::string text = testing_support::read_file(corrected), plain = testing_support::read_file(list);
  EXPECT_NE(text.find("Efficiency correction: eu.eff\r\n"), std::string::npos);
  EXPECT_NE(text.find(" E-UNC    keV    UNC   INTENSITY    %UNC"), std::string::npos);
  qa::EfficiencyCurve curve;
  ASSERT_TRUE(qa::read_efficiency_curve(eff, curve));
  // The 344.28 keV line: its area in the plain list, its intensity in the corrected one.
  auto line_of = [](const std::string& t, const char* energy) {
    // Steps back from the match to the start of its line and takes the 79 characters of the
    // columns. The leading space in the search text keeps 344.2 from matching inside a longer
    // number such as 1344.2.
    const std::size_t at = t.find(energy);
    return at == std::string::npos ? std::string() : t.substr(t.rfind('\n', at) + 1, 79);
  };
  const std::string a = line_of(plain, " 344.2"), b = line_of(text, " 344.2");
  // Stop here if the line was not found, because cutting columns out of an empty string would
  // throw.
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  const double energy = std::stod(a.substr(24, 12)), area = std::stod(a.substr(59, 12));
  const double intensity = std::stod(b.substr(59, 12)), unc = std::stod(b.substr(71, 8));
  EXPECT_NEAR(intensity, area / curve.efficiency(energy), 1e-4 * intensity);
  const double rel_area = std::stod(a.substr(71, 8)) / 100.0;
  // Independent relative errors add in quadrature. The curve already returns a variance, so it is
  // not squared again: 1 % on the area and a variance of 0.0004 (2 %) give sqrt(0.0001 + 0.0004),
  // about 2.2 %.
  EXPECT_NEAR(unc / 100.0, std::sqrt(rel_area * rel_area + curve.relative_variance(energy)), 0.0006);
}

}  // namespace
