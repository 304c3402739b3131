// korvalin-cli adc-test on generated pulser spectra: the JSON of each baseline
// against the core computation, the picture, and the exit statuses of a
// spectrum without a plateau and of unusable arguments.
#include <gtest/gtest.h>

#include <cmath>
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

// ASCII spectrum of 4096 channels: a plateau of 50000 on 300..3700 with a
// parabolic integral bow of 2 channels and 8-channel ramps.
std::string write_pulser(const TempDir& dir, bool flat_zero = false) {
  // The first line gives the number of channels, then one count follows per line.
  std::string text = "4096\n";
  for (int c = 0; c < 4096; ++c) {
    double v = 0.0;
    if (!flat_zero) {
      const double x = c - 300.0;
      // Summed over the first n channels, the relative excess is 8n(3400 - n)/3400^2, which is 0
      // at both ends and 2 at n = 1700. That is the bow of 2 channels, although single counts
      // differ from 50000 by only about 0.24 %.
      if (c >= 300 && c <= 3700) v = 50000.0 * (1.0 + 8.0 * (3400.0 - 2.0 * x - 1.0) / (3400.0 * 3400.0));
      else if (c >= 292 && c < 300) v = 5000.0 * (c - 291);
      else if (c > 3700 && c <= 3708) v = 5000.0 * (3709 - c);
    }
    text += std::to_string(std::lround(v)) + "\n";
  }
  return dir.write(flat_zero ? "empty.asc" : "pulser.asc", text);
}

std::vector<std::string> args(const std::string& file, std::vector<std::string> more) {
  std::vector<std::string> a = {built_program("korvalin-cli"), "adc-test", file};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

TEST(CliAdcTest, JsonOfEachBaselineAndThePicture) {
  TempDir dir;
  const std::string file = write_pulser(dir);
  double nonlin[3] = {};
  const char* modes[] = {"optimum", "linear", "user:1000,3000"};
  const char* keys[] = {"optimum", "linear", "user"};
  for (int m = 0; m < 3; ++m) {
    // The user baseline carries its two channels in the argument, but the JSON reports just the
    // mode name, hence the separate keys array.
    const auto r = run_program(args(file, {"--json", "--baseline", modes[m]}));
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    for (const char* key : {"left", "right", "avg", "stdev", "max_dnl_percent", "max_dnl_channel",
                            "int_nonlin_percent", "baseline"})
      EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["baseline"], keys[m]);
    // The plateau found is one channel inside the generated 300..3700 at each end, which makes
    // 3399 channels, the divisor used for the expected nonlinearity below.
    EXPECT_EQ(j["left"], 301);
    EXPECT_EQ(j["right"], 3699);
    EXPECT_NEAR(j["avg"].get<double>(), 50000.0, 1.0);
    // The bow spans 2 channels: about 1 channel either side of the minimax line.
    nonlin[m] = j["int_nonlin_percent"].get<double>();
  }
  // Half of the 2-channel bow over 3399 channels is about 0.0294 %.
  EXPECT_NEAR(nonlin[0], 100.0 * 1.0 / 3399.0, 0.003);
  EXPECT_GE(nonlin[1], nonlin[0]) << "no line does better than the minimax line";
  EXPECT_GE(nonlin[2], nonlin[0]);

  const std::string png = dir.file("integral.png");
  // The given region replaces the plateau that would be found, as the printed limits 1000 - 3000
  // show.
  const auto r = run_program(args(file, {"--plot", png, "--region", "1000:3000"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Plateau:            1000 - 3000"), std::string::npos) << r.out;
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST(CliAdcTest, ExitStatuses) {
  TempDir dir;
  const std::string file = write_pulser(dir);
  struct Case {
    std::vector<std::string> more;
    int status;
    const char* message;
  };
  // Bad argument values exit 2, while a picture that cannot be written exits 1.
  const Case cases[] = {
      {{"--baseline", "middle"}, 2, "--baseline takes"},
      {{"--baseline", "user:3000,1000"}, 2, "Wrong values! Try again!"},
      {{"--region", "2000:1000"}, 2, "Wrong values! Try again!"},
      {{"--region", "1000-2000"}, 2, "--region takes"},
      {{"--plot", dir.file("no/such/dir/x.png")}, 1, "Cannot write"},
  };
  for (const Case& c : cases) {
    const auto r = run_program(args(file, c.more));
    // The label is the second argument, so every case needs at least two entries in its list.
    EXPECT_EQ(r.status, c.status) << c.more[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The all-zero file is well formed but has no plateau, so it exits 1 and prints nothing on
  // stdout, even with --json asked for.
  const auto r = run_program(args(write_pulser(dir, true), {"--json"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No pulser spectrum loaded!"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

}  // namespace
