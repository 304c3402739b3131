// korvalin-cli identify: exit status and messages for bad input, the JSON
// result, the reports, and the identification of real and prompt-gamma lists.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using CliRun = testing_support::ProgramResult;

CliRun cli(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {testing_support::built_program("korvalin-cli")};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::run_program(argv);
}

struct Line {
  double energy, energy_unc, area, area_percent;
};

// A peak list in the PKL layout of the program's report (energies in keV).
std::string pkl(const std::vector<Line>& lines, double live = 3600.0) {
  std::string t = "Thu Dec 31 08:54:00 2026      Spectrum:    test.mca      Logfile:             \r\n\r\n\r\n"
                  "Internal Version : v512\r\nAcquisition Date : 08-16-2006 22:04:59\r\n";
  char row[160];
  std::snprintf(row, sizeof row, "Live Time: %.2f sec\r\nTrue Time: %.2f sec\r\n\r\n", live, live * 1.1);
  t += row;
  t += "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\r\n"
       " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\r\n\r\n";
  int n = 0;
  for (const Line& l : lines) {
    std::snprintf(row, sizeof row, "%3d      1.0 %11.3f %11.3f %8.3f   1.50   0.01 %11.0f %7.1f\r\n", ++n, l.energy * 4.0,
                  l.energy, l.energy_unc, l.area, l.area_percent);
    t += row;
  }
  return t;
}

nlohmann::json parse(const CliRun& r) { return nlohmann::json::parse(r.out, nullptr, false); }

double q_of(const nlohmann::json& j, const std::string& name) {
  for (const auto& n : j["nuclides"])
    if (n["name"] == name) return n["q"].get<double>();
  return -1.0;
}

TEST(CliIdentify, CalibrationSourceLinesNameTheirNuclides) {
  testing_support::TempDir temp;
  const std::string list = temp.write("calib.pkl", pkl({{661.65, 0.01, 36883, 0.6},
                                                         {834.80, 0.02, 16071, 0.9},
                                                         {1173.18, 0.02, 20490, 0.8},
                                                         {1274.53, 0.02, 16679, 0.9},
                                                         {1332.51, 0.02, 18060, 0.8}}));
  const CliRun r = cli({"identify", list, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parse(r);
  ASSERT_FALSE(j.is_discarded()) << r.out;
  EXPECT_EQ(j["method"], "NAA (Thermal)");
  ASSERT_EQ(j["peaks"].size(), 5u);
  const nlohmann::json& p = j["peaks"][0];
  EXPECT_NEAR(p["energy"].get<double>(), 661.65, 1e-4);  // peak lists hold 32-bit reals
  EXPECT_DOUBLE_EQ(p["area"].get<double>(), 36883.0);
  EXPECT_TRUE(p["identified"].get<bool>());
  ASSERT_FALSE(p["matches"].empty());
  EXPECT_EQ(p["matches"][0]["type"], "f");
  EXPECT_EQ(p["matches"][0]["nuclide"], "137Cs");
  EXPECT_GT(p["matches"][0]["p"].get<double>(), 0.9);
  EXPECT_LT(p["matches"][0]["z"].get<double>(), 0.1);
  for (const char* n : {"137Cs", "60Co", "54Mn", "22Na"}) EXPECT_GT(q_of(j, n), 0.9) << n;
  // Every nuclide with Q >= 0 is listed, highest first.
  EXPECT_GT(j["nuclides"].size(), 100u);
  for (std::size_t i = 1; i < j["nuclides"].size(); ++i)
    EXPECT_GE(j["nuclides"][i - 1]["q"].get<double>(), j["nuclides"][i]["q"].get<double>());
  const nlohmann::json& first = j["nuclides"][0];
  EXPECT_TRUE(first.contains("lines_in_range"));
  EXPECT_TRUE(first.contains("lines_matched"));
}

TEST(CliIdentify, PromptGammaListNamesItsElements) {
  // Strong prompt-gamma lines of H, Cl, Fe and Ti (energies of the IAEA prompt
  // gamma database, not of the library's own source), 0.1 keV off at most.
  testing_support::TempDir temp;
  const std::string list = temp.write(
      "pgaa.pkl", pkl({{341.75, 0.05, 9000, 3.0},   {352.30, 0.05, 7000, 3.0},   {517.10, 0.03, 80000, 1.0},
                       {788.40, 0.04, 50000, 1.2},  {1164.90, 0.04, 70000, 1.1}, {1381.70, 0.03, 30000, 1.5},
                       {1951.10, 0.05, 40000, 1.4}, {2223.30, 0.03, 90000, 0.8}, {6110.80, 0.10, 20000, 2.0},
                       {6418.50, 0.10, 8000, 3.0},  {6760.00, 0.10, 12000, 2.5}, {7631.10, 0.10, 10000, 2.5},
                       {7645.60, 0.10, 8000, 2.8}}));
  const CliRun r = cli({"identify", list, "--method", "PGAA", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parse(r);
  EXPECT_EQ(j["method"], "PGAA");
  std::vector<std::string> top;
  for (std::size_t i = 0; i < 4; ++i) top.push_back(j["nuclides"][i]["name"]);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"Cl", "Fe", "H", "Ti"})) << r.out.substr(0, 2000);
}

TEST(CliIdentify, ReportsAndTextOutput) {
  testing_support::TempDir temp;
  const std::string list = temp.write("calib.pkl", pkl({{1173.20, 0.02, 20490, 0.8}, {1332.50, 0.02, 18060, 0.8}}));
  CliRun r = cli({"identify", list, "--report", temp.file("calib.nur"), "--cooling", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  60Co       0.9"), std::string::npos) << r.out;
  const std::string report = testing_support::read_file(temp.file("calib.nur"));
  EXPECT_NE(report.find(" Peaklist       :  calib.pkl\r\n"), std::string::npos) << report.substr(0, 800);
  EXPECT_NE(report.find("  Cooling time was          3 d\r\n"), std::string::npos);
  EXPECT_NE(report.find("*** END OF REPORT ***"), std::string::npos);
  r = cli({"identify", list, "--csv", temp.file("calib.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(testing_support::read_file(temp.file("calib.csv")).find("\" Peaklist       :\",\"calib.pkl\""),
            std::string::npos);
}

TEST(CliIdentify, BadArgumentsAndUnreadableInput) {
  testing_support::TempDir temp;
  const std::string list = temp.write("a.pkl", pkl({{1173.20, 0.02, 20490, 0.8}}));
  const std::string broken = temp.write("broken.BHL", "Binary Korvalin Library - Version 1.6\r\nBEGIN SUBLIBRARY: NAA\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;  // expected in stderr
  } cases[] = {
      {"method", {"identify", list, "--method", "FISS"}, 2, "--method must be NAA or PGAA"},
      {"kind", {"identify", temp.file("a.txt")}, 2, "Cannot tell the kind of peak list"},
      {"both reports", {"identify", list, "--report", "x.nur", "--csv", "x.csv"}, 2, "excludes"},
      {"negative cooling", {"identify", list, "--cooling", "-1"}, 2, "--cooling"},
      {"no peak list", {"identify"}, 2, "PEAKLIST"},
      {"missing library", {"identify", list, "--library", temp.file("none.BHL")}, 1,
       "ERROR: Cannot open Binary Korvalin Library!"},
      {"damaged library", {"identify", list, "--library", broken}, 1, "ERROR: I/O error or invalid library! (3,1,11)"},
      {"missing list", {"identify", temp.file("none.pkl")}, 1, "Cannot read peak list"},
      {"settings of the other method", {"identify", list, "--method", "PGAA", "--settings", temp.write("a.nus",
        "Type  : Korvalin-PC_NuclideID_Settings_File 0.0\nMethod: NAA\n")}, 1, "Please set NAA method manually!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  const CliRun empty = cli({"identify", temp.write("empty.pkl", pkl({}))});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("No peaks found in peak position file!"), std::string::npos) << empty.err;
}

// A real NAA spectrum of a lake sediment, fitted by the program itself, then
// identified: the well-known activation products come out with Q near 1.
TEST(CliIdentify, RealSedimentSpectrumAfterFitting) {
  const std::string spectrum = testing_support::shared_data("spectra/naas-saani/ls1-1.mca");
  KORVALIN_REQUIRE_SHARED_DATA(spectrum);
  testing_support::TempDir temp;
  // Energy scale through the 140La lines at 487.021 and 1596.21 keV.
  CliRun r = cli({"fit", spectrum, "--auto", "--energy", "1943.64:487.021,6374.06:1596.21", "--pkl",
                  temp.file("ls1.pkl")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = cli({"identify", temp.file("ls1.pkl"), "--cooling", "10", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parse(r);
  for (const char* n : {"46Sc", "59Fe", "60Co", "51Cr", "140La", "24Na", "65Zn", "153Sm", "233Pa"})
    EXPECT_GT(q_of(j, n), 0.9) << n;
  EXPECT_GT(q_of(j, "152Eu"), 0.85);
  EXPECT_GT(q_of(j, "239Np"), 0.8);
  // The strong lines are explained: 889 and 1120 keV by 46Sc, 1099 and 1292 keV by 59Fe.
  // Each line's peak is the one nearest its energy (within 1 keV); its best
  // match is the nuclide, found.
  const auto best_near = [&](double line) -> std::string {
    const nlohmann::json* nearest = nullptr;
    for (const auto& p : j["peaks"])
      if (std::fabs(p["energy"].get<double>() - line) < 1.0 &&
          (nearest == nullptr ||
           std::fabs(p["energy"].get<double>() - line) < std::fabs((*nearest)["energy"].get<double>() - line)))
        nearest = &p;
    if (nearest == nullptr || (*nearest)["matches"].empty() || (*nearest)["matches"][0]["type"] != "f") return "";
    return (*nearest)["matches"][0]["nuclide"];
  };
  EXPECT_EQ(best_near(889.277), "46Sc");
  EXPECT_EQ(best_near(1120.545), "46Sc");
  EXPECT_EQ(best_near(1099.245), "59Fe");
  EXPECT_EQ(best_near(1291.59), "59Fe");
  EXPECT_EQ(best_near(1596.21), "140La");
}

// The geological sample of the same laboratory, energy scale through the 46Sc
// lines (channels of a first fit without energies).
TEST(CliIdentify, RealGeologicalSpectrumAfterFitting) {
  const std::string spectrum = testing_support::shared_data("spectra/naas-saani/fn100a.mca");
  KORVALIN_REQUIRE_SHARED_DATA(spectrum);
  testing_support::TempDir temp;
  CliRun r = cli({"fit", spectrum, "--auto", "--energy", "3630.5:889.277,4574.882:1120.545", "--pkl",
                  temp.file("fn.pkl")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = cli({"identify", temp.file("fn.pkl"), "--cooling", "10", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parse(r);
  for (const char* n : {"46Sc", "59Fe", "60Co", "24Na"}) EXPECT_GT(q_of(j, n), 0.95) << n;
  for (const char* n : {"51Cr", "140La", "152Eu", "153Sm", "233Pa", "239Np", "141Ce", "181Hf"})
    EXPECT_GT(q_of(j, n), 0.8) << n;
  // 46Sc and 24Na both reach Q 0.98 here; which one leads turns on the third
  // decimal (the 1120 keV line's region), so 46Sc is asked to be one of the two.
  const std::string first = j["nuclides"][0]["name"], second = j["nuclides"][1]["name"];
  EXPECT_TRUE(first == "46Sc" || second == "46Sc") << first << ", " << second;
}

// The IAEA intercomparison calibration spectrum (57Co, 137Cs, 22Na, 54Mn, 60Co),
// fitted and identified.
TEST(CliIdentify, RealCalibrationSpectrumAfterFitting) {
  const std::string spectrum = testing_support::shared_data("spectra/iaea1995/CALIB.MCA");
  KORVALIN_REQUIRE_SHARED_DATA(spectrum);
  testing_support::TempDir temp;
  // Two points of the file's own quadratic energy scale.
  CliRun r = cli({"fit", spectrum, "--auto", "--energy", "1661:661.7957,3361:1335.5595", "--pkl",
                  temp.file("calib.pkl")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = cli({"identify", temp.file("calib.pkl"), "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parse(r);
  std::vector<std::string> top;
  for (std::size_t i = 0; i < 4; ++i) top.push_back(j["nuclides"][i]["name"]);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"137Cs", "22Na", "54Mn", "60Co"}));
  for (const auto& p : j["peaks"])
    if (std::fabs(p["energy"].get<double>() - 511.0) < 0.5) {
      ASSERT_FALSE(p["matches"].empty());
      EXPECT_EQ(p["matches"][0]["type"], "A");  // the annihilation line of 22Na
    }
}

}  // namespace
