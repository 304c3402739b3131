#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../fit/driver_test_support.h"
#include "spectrum/roi_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::built_program;
using testing_support::run_program;
using testing_support::TempDir;

// An ASCII spectrum file (the channel count, then the counts) with peaks at
// channels 200.3, 500 and 800.6 (counted from 0), FWHM 3 channels.
std::string write_spectrum(const TempDir& dir, const std::string& name = "test.asc") {
  driver_test::SpectrumSpec spec;
  spec.channels = 1024;
  spec.bkg = 120.0;
  spec.slope = -0.05;
  spec.peaks = {{200.3, 30000.0}, {500.0, 12000.0}, {800.6, 20000.0}};
  const model::Spectrum s = driver_test::make_spectrum(spec, 77);
  std::string text = std::to_string(spec.channels) + "\n";
  for (int c = 0; c < spec.channels; ++c) text += std::to_string(s.counts[static_cast<std::size_t>(c)]) + "\n";
  return dir.write(name, text);
}

std::vector<std::string> fit_args(const std::string& file, std::vector<std::string> more) {
  std::vector<std::string> a = {built_program("korvalin-cli"), "fit", file, "--fwhm", "1:3,1000:3.001"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

TEST(CliFit, AutoPrintsTheFitResultJsonWithEveryPeak) {
  TempDir dir;
  const std::string file = write_spectrum(dir);
  const auto r = run_program(fit_args(file, {"--auto", "--try", "3", "--json"}), dir.path().string(),
                             {"TMPDIR=" + dir.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["spectrum"], "test.asc");
  EXPECT_EQ(j["channels"], 1024);
  ASSERT_TRUE(j["seconds"].is_number());
  ASSERT_TRUE(j["fit_seconds"].is_number());
  EXPECT_GE(j["fit_seconds"].get<double>(), 0.0);
  std::vector<json> peaks;
  for (const json& region : j["regions"]) {
    for (const char* key : {"il", "ir", "chi2r", "chi2_limit", "attempts", "exit", "peaks"})
      EXPECT_TRUE(region.contains(key)) << key;
    EXPECT_GE(region["attempts"].get<int>(), 1);
    EXPECT_LE(region["attempts"].get<int>(), 4);  // --try 3, and one more after a merge
    EXPECT_TRUE(region["exit"] == "converged" || region["exit"] == "below_minimum" || region["exit"] == "no_descent" ||
                region["exit"] == "step_back")
        << region["exit"];
    EXPECT_LE(region["chi2r"].get<double>(), region["chi2_limit"].get<double>());
    for (const json& p : region["peaks"]) {
      EXPECT_EQ(p.size(), 9u);
      for (const char* key : {"position", "position_unc", "energy", "energy_unc", "fwhm", "fwhm_unc", "amplitude",
                              "area", "area_unc"})
        EXPECT_TRUE(p[key].is_number()) << key;
      peaks.push_back(p);
    }
  }
  ASSERT_EQ(peaks.size(), 3u);
  const double truth[3][2] = {{200.3, 30000.0}, {500.0, 12000.0}, {800.6, 20000.0}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(peaks[k]["position"].get<double>(), truth[k][0], 0.3);  // counted from 0
    EXPECT_NEAR(peaks[k]["area"].get<double>(), truth[k][1], 4.0 * peaks[k]["area_unc"].get<double>());
    EXPECT_EQ(peaks[k]["energy"].get<double>(), 0.0);  // no energy calibration
  }
  // Auto's last region ended with a message on stderr; the temporary log book is gone.
  EXPECT_NE(r.err.find("ERROR: "), std::string::npos);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"test.asc"});
}

TEST(CliFit, ARegionAndTheEnergyPointsAreChannelsCountedFromOne) {
  TempDir dir;
  const std::string file = write_spectrum(dir);
  // Channel 501 as shown is channel 500 inside: E = 250 keV there, 0.5 keV per channel.
  const auto r =
      run_program(fit_args(file, {"--from", "461", "--to", "561", "--energy", "501:250,1001:500", "--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j["regions"].size(), 1u);
  const json& region = j["regions"][0];
  EXPECT_GE(region["il"].get<int>(), 460);
  EXPECT_LE(region["ir"].get<int>(), 560);
  ASSERT_EQ(region["peaks"].size(), 1u);
  const json& p = region["peaks"][0];
  EXPECT_NEAR(p["energy"].get<double>(), 250.0 + 0.5 * (p["position"].get<double>() - 500.0), 1e-3);
  EXPECT_GT(p["energy_unc"].get<double>(), 0.0);

  // The text form: the region's channels and the peak's position as shown, the energy.
  const auto t = run_program(fit_args(file, {"--from", "461", "--to", "561", "--energy", "501:250,1001:500"}));
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("Region    Channels       chi2r/limit   Energy keV"), std::string::npos) << t.out;
  char position[32];
  std::snprintf(position, sizeof position, "%10.3f", p["position"].get<double>() + 1.0);
  EXPECT_NE(t.out.find(position), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("1 region, 1 peak; 0 regions above the chi-square limit"), std::string::npos) << t.out;
}

TEST(CliFit, IntegratesOnePeak) {
  TempDir dir;
  const std::string file = write_spectrum(dir);
  const auto r = run_program(fit_args(file, {"--integrate", "--from", "486", "--to", "516", "--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j["regions"].size(), 1u);
  ASSERT_EQ(j["regions"][0]["peaks"].size(), 1u);
  EXPECT_EQ(j["regions"][0]["attempts"], 0);  // integrated, not fitted
  EXPECT_EQ(j["regions"][0]["exit"], "none");
  const json& p = j["regions"][0]["peaks"][0];
  EXPECT_NEAR(p["position"].get<double>(), 500.0, 0.2);
  EXPECT_NEAR(p["area"].get<double>(), 12000.0, 4.0 * p["area_unc"].get<double>());
}

TEST(CliFit, FitsTheRegionsOfInterestOfARoiFile) {
  TempDir dir;
  const std::string file = write_spectrum(dir);
  model::RoiTable table;
  model::roi_clear(table);
  ASSERT_TRUE(model::roi_insert(table, 180, 230));
  ASSERT_TRUE(model::roi_insert(table, 770, 830));
  ASSERT_EQ(spectrum::save_roi_file(dir.file("peaks.roi"), table), spectrum::RoiFileStatus::done);
  const auto r = run_program(fit_args(file, {"--roi", dir.file("peaks.roi"), "--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j["regions"].size(), 2u);
  EXPECT_NEAR(j["regions"][0]["peaks"][0]["position"].get<double>(), 200.3, 0.3);
  EXPECT_NEAR(j["regions"][1]["peaks"][0]["position"].get<double>(), 800.6, 0.3);
  EXPECT_NE(r.err.find("No more ROI found!"), std::string::npos);
}

TEST(CliFit, WritesTheLogBookAndTheReportsAskedFor) {
  TempDir dir;
  const std::string file = write_spectrum(dir);
  const auto r = run_program(fit_args(file, {"--auto", "--energy", "1:0,1001:500", "--log", dir.file("run.log"),
                                             "--pkl", dir.file("run.pkl"), "--sho", dir.file("run.sho"), "--csv",
                                             dir.file("run.csv"), "--ptf", dir.file("run.ptf")}));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"run.log", "run.pkl", "run.sho", "run.csv", "run.ptf", "run.spe"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  const std::string pkl = testing_support::read_file(dir.file("run.pkl"));
  EXPECT_NE(pkl.find("Logfile:      run.log"), std::string::npos) << pkl;
  EXPECT_NE(pkl.find(" E-UNC    keV    UNC      COUNTS"), std::string::npos) << pkl;
  // The peak at channel 200.3 has its energy, 100.15 keV, in columns 24-35 of its line.
  bool found = false;
  std::size_t at = 0;
  while ((at = pkl.find('\n', at)) != std::string::npos) {
    const std::string line = pkl.substr(at + 1, pkl.find('\n', at + 1) - at - 1);
    ++at;
    if (line.size() >= 36 && std::fabs(std::atof(line.substr(24, 12).c_str()) - 100.15) < 0.2) found = true;
  }
  EXPECT_TRUE(found) << pkl;
  const auto size = std::filesystem::file_size(dir.file("run.log"));

  // A second run on the same log book refits: the file grows, the output lists this run's regions.
  const auto again = run_program(fit_args(file, {"--auto", "--log", dir.file("run.log"), "--json"}));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_GT(std::filesystem::file_size(dir.file("run.log")), size);
  EXPECT_EQ(json::parse(again.out)["regions"].size(), 3u);
}

struct BadCall {
  const char* name;
  std::vector<std::string> args;  // after FILE
  const char* message;            // part of the message on stderr
};

TEST(CliFit, RefusesUnusableArgumentsWithAClearMessage) {
  TempDir dir;
  const std::string file = write_spectrum(dir);
  const std::vector<BadCall> calls = {
      {"no mode", {}, "Give --auto, --from CH --to CH"},
      {"integrate without a region", {"--integrate", "--from", "10"}, "--integrate needs --from and --to"},
      {"channel beyond the spectrum", {"--from", "100", "--to", "5000"}, "Channels must lie between 1 and 1024"},
      {"channel 0", {"--from", "0", "--to", "100"}, "Channels must lie between 1 and 1024"},
      {"energy points", {"--auto", "--energy", "100:50"}, "--energy needs two points"},
      {"energy falling", {"--auto", "--energy", "100:500,900:50"}, "gives no rising energy scale"},
      {"width points", {"--auto", "--fwhm", "100:4,900:3"}, "--fwhm needs two points"},
      {"missing setting file", {"--auto", "--settings", "/no/such.set"}, "Cannot open the setting file"},
      {"missing ROI file", {"--roi", "/no/such.roi"}, "Cannot read the ROI file '/no/such.roi'"},
      {"unwritable log book", {"--auto", "--log", "/no/such/dir/x.log"}, "x.log"},
  };
  for (const BadCall& c : calls) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> a = {built_program("korvalin-cli"), "fit", file};
    a.insert(a.end(), c.args.begin(), c.args.end());
    const auto r = run_program(a, dir.path().string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  const auto missing = run_program({built_program("korvalin-cli"), "fit", dir.file("none.asc"), "--auto"});
  EXPECT_EQ(missing.status, 1);  // it could not be done; misuse would be 2
  EXPECT_NE(missing.err.find("Cannot open"), std::string::npos) << missing.err;
}

// Files written by programs started while this lives can grow to `bytes` only:
// a write beyond fails as on a full disk (the signal that would stop the
// program instead is ignored, which the program inherits).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(CliFit, ARegionTheLogBookCannotStoreGivesExitStatusOne) {
  // Auto stores three regions; with the disk full before the third the log
  // book refuses it: the command says so and exits 1. A log book whose last
  // block was cut off (a run killed while writing) is repaired with a warning.
  TempDir dir;
  const std::string file = write_spectrum(dir);
  const std::string full_log = dir.file("full.log");
  ASSERT_EQ(run_program(fit_args(file, {"--auto", "--log", full_log})).status, 0);
  const auto size = std::filesystem::file_size(full_log);

  const std::string log = dir.file("cut.log");
  testing_support::ProgramResult r;
  {
    const FileSizeLimit limit(size - 100);
    r = run_program(fit_args(file, {"--auto", "--log", log}));
  }
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Sorry, I/O error on log file!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 region was fitted but could not be stored in the log book!"), std::string::npos) << r.err;

  std::filesystem::resize_file(full_log, size - 100);
  const auto again = run_program(fit_args(file, {"--auto", "--log", full_log}));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("The last fit in 'full.log' was not stored completely and has been removed!"),
            std::string::npos)
      << again.err;
}

TEST(CliFit, AFailedRegionIsReportedAndTheCommandStillSucceeds) {
  TempDir dir;
  std::string zeros = "1024\n";
  for (int c = 0; c < 1024; ++c) zeros += "0\n";
  const std::string file = dir.write("zero.asc", zeros);
  const auto r = run_program({built_program("korvalin-cli"), "fit", file, "--from", "1", "--to", "500"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("ERROR: Region skipped, mostly zeroes"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("0 regions, 0 peaks"), std::string::npos) << r.out;
}

TEST(CliFit, FindsTheCalibrationSourceLinesOfARealSpectrum) {
  const std::string file = testing_support::shared_data("spectra/iaea1995/CALIB.CHN");
  KORVALIN_REQUIRE_SHARED_DATA(file);
  // Two-point calibration on Co-57 122.06 keV and Co-60 1332.49 keV (channels as shown).
  const auto r = run_program({built_program("korvalin-cli"), "fit", file, "--auto", "--try", "3", "--energy",
                              "300.58:122.06,3353.31:1332.49", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  const double lines[] = {136.47, 661.66, 834.85, 1173.23, 1274.54};  // Co-57, Cs-137, Mn-54, Co-60, Na-22
  for (double e : lines) {
    bool found = false;
    for (const json& region : j["regions"])
      for (const json& p : region["peaks"])
        if (std::fabs(p["energy"].get<double>() - e) < 0.5 && p["area"].get<double>() > 5000.0) found = true;
    EXPECT_TRUE(found) << e;
  }
}

TEST(CliFit, IntenseLinesOfARealSpectrumAreNotSplitIntoCloseComponents) {
  // The lake sediment's intense lines (46Sc, 59Fe, 24Na: 1e5-2e5 counts) have a
  // high-energy side the model lacks; with three attempts the residual search
  // added a component there that the fit drew 0.4-0.65 FWHM beside each line,
  // taking a tenth of its area. No two stored peaks of a region may be closer
  // than 0.7 FWHM unless the search found both.
  const std::string file = testing_support::shared_data("spectra/naas-saani/ls1-1.mca");
  KORVALIN_REQUIRE_SHARED_DATA(file);
  const auto r = run_program({built_program("korvalin-cli"), "fit", file, "--auto", "--try", "3", "--from", "3400",
                              "--energy", "1943.64:487.021,6374.06:1596.21", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  int intense = 0;
  for (const json& region : j["regions"]) {
    const json& peaks = region["peaks"];
    for (std::size_t k = 0; k < peaks.size(); ++k) {
      const double e = peaks[k]["energy"].get<double>();
      for (double line : {889.28, 1099.25, 1120.55, 1291.59, 1368.63})
        if (std::fabs(e - line) < 1.0) ++intense;
      if (k + 1 == peaks.size() || peaks[k]["area"].get<double>() < 1e5) continue;
      const double d = peaks[k + 1]["position"].get<double>() - peaks[k]["position"].get<double>();
      EXPECT_GE(d, 0.7 * peaks[k]["fwhm"].get<double>()) << "beside " << e << " keV";
    }
  }
  EXPECT_EQ(intense, 5);
}

}  // namespace
