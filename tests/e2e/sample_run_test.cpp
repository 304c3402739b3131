// The bundled sample spectrum and `make run`, which starts the program on it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using testing_support::TempDir;

// `make run` starts the program in a folder of the build tree with a copy of the
// sample: start-up changes into the spectrum's folder, so the files Roi/Save and
// File/Write make land there, never in the source tree.
TEST(MakeRun, StartsTheSampleFromTheBuildTree) {
  const std::string make = testing_support::find_on_path("make");
  if (make.empty()) GTEST_SKIP() << "make is not installed";
  TempDir build;
  const auto r = testing_support::run_program(
      {make, "-n", "-C", KORVALIN_SOURCE_DIR, "run", "BUILD=" + build.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string run_dir = build.path().string() + "/run";
  EXPECT_NE(r.out.find("cp " + build.path().string() + "/bin/samples/beach_hpge.chn " + run_dir + "/"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("cd " + run_dir + " && " + build.path().string() + "/bin/korvalin /Ortec beach_hpge.chn"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("data/program/samples"), std::string::npos) << r.out;
}

// The width calibration stored in the sample's trailer is its own detector's:
// an Auto fit that starts from it keeps most regions within the chi-square
// limit (another detector's calibration, twice as wide, left 16 of 21 above).
TEST(BundledSample, StoredWidthCalibrationFitsItsPeaks) {
  const std::string cli = testing_support::built_program("korvalin-cli");
  const std::string sample = testing_support::built_program("samples/beach_hpge.chn");
  if (access(cli.c_str(), X_OK) != 0 || access(sample.c_str(), R_OK) != 0) GTEST_SKIP() << "not built";
  TempDir dir;
  const auto r = testing_support::run_program({cli, "fit", "--auto", "--json", sample}, dir.path().string(),
                                              {"TEMP=" + dir.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  int regions = 0, above = 0;
  for (const auto& region : j.at("regions")) {
    ++regions;
    above += region.at("chi2r").get<double>() > region.at("chi2_limit").get<double>();
  }
  EXPECT_GE(regions, 15);
  EXPECT_LE(above * 5, regions) << above << " of " << regions << " regions above the limit";
}

}  // namespace
