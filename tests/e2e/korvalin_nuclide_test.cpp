// The Nuclide ID module in the real korvalin program, scripted on the headless
// display: a real calibration spectrum, a peak list, the analysis and the long
// report written by the module.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// Runs the built korvalin as a separate process on the headless display, where a generated script
// loads a peak list, analyses it and saves the long report as calib.nur. The test then judges the
// run by its exit status and the text of that file. List, script and report share one temporary
// directory, and the script names the list and the report by paths made from it.
std::string korvalin() { return testing_support::built_program("korvalin"); }

TEST(KorvalinNuclide, AnalysesAPeakListAndWritesTheReport) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  const std::string chn = testing_support::shared_data("spectra/iaea1995/CALIB.CHN");
  KORVALIN_REQUIRE_SHARED_DATA(chn);
  TempDir dir;
  // The rows are the 661.65 keV line of Cs-137 and the 1173 and 1332 keV pair of Co-60, the two
  // nuclides whose Q values are looked for in the report.
  const std::string list = dir.write(
      "calib.pkl",
      "Thu Dec 31 08:54:00 2026      Spectrum:    CALIB.CHN      Logfile:             \r\n\r\n\r\n"
      "Internal Version : v512\r\nAcquisition Date : 01-19-1999 16:12:00\r\n"
      "Live Time: 2000.00 sec\r\nTrue Time: 2000.00 sec\r\n\r\n"
      "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\r\n"
      " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\r\n\r\n"
      "  1      1.0    1660.000     661.647    0.010   1.50   0.01       36883     0.6\r\n"
      "  2      1.0    2943.000    1173.177    0.012   1.50   0.01       20490     0.8\r\n"
      "  3      1.0    3337.000    1332.508    0.012   1.50   0.01       18060     0.8\r\n");
  // Each text line types into the file dialog that the keys before it opened, so the order
  // matters: list, analysis, report, Return.
  const std::string script = "key alt+o n\n"           // Options/Nuclide ID
                             "key alt+f p\n"           // File/Load peaklist
                             "text " + list + "\n"
                             "key enter\n"
                             "key alt+a\n"             // Analyze
                             "key alt+e f l\n"         // Report/File/Long
                             "text " + dir.file("calib.nur") + "\n"
                             "key enter\n"
                             "key alt+f r\n";          // Return
  const auto r = testing_support::run_program(
      {korvalin(), "/Ortec", chn}, dir.path().string(),
      {"KORVALIN_DISPLAY=headless", "KORVALIN_SCRIPT=" + dir.write("script.txt", script), "TEMP=" + dir.path().string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string report = read_file(dir.file("calib.nur"));
  ASSERT_FALSE(report.empty()) << r.err;
  EXPECT_NE(report.find(" Spectrum :  CALIB.CHN\r\n"), std::string::npos) << report.substr(0, 600);
  EXPECT_NE(report.find(" Method         :  NAA (Thermal)\r\n"), std::string::npos);
  // The match stops after the first decimal, so a Q printed as 0.91 or 0.99 passes alike.
  EXPECT_NE(report.find("  Q(   60Co)= 0.9"), std::string::npos);
  EXPECT_NE(report.find("  Q(  137Cs)= 0.9"), std::string::npos);
}

}  // namespace
