/*
 * Checks the text reports down to the column: the peak list, the short list and the CSV table,
 * along with file_line and mean_background, which supply parts of them. The tests fill an
 * Evaluation, format it into a string and split that with lines_of, so the line numbers used here
 * depend on which optional heading lines are present. An efficiency correction adds a line, and a
 * start time of 0 removes the measurement block. Expected values follow from the fixture's peaks
 * and its 0.5 keV per channel.
 */
#include "reports/text_reports.h"

#include <gtest/gtest.h>

#include <sstream>

#include "report_fixture.h"

namespace {

using report_test::Evaluation;
using report_test::lines_of;
using report_test::peak;
using report_test::region;

// Two regions: a peak at 400.5 and one at 1000.25 channels.
void store_two(Evaluation& ev) {
  // The higher peak is stored first, so the tests also see that the rows are sorted by position.
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  ev.store(region(390, 410, {peak(400.5f, 0.2f, 2.5f, 0.06f, 800.0f, 60.0f)}));
}

// Compares the whole text, so a change of a single blank fails here. In the first row 0.8 is chi2r
// over its limit, 1.2 / 1.5, 1.25 is the fwhm of 2.5 channels in keV, and 7.5 is 100 * 60 / 800.
TEST(PeakListReport, CalibratedListHasTheExactLayout) {
  Evaluation ev;
  store_two(ev);
  auto in = ev.inputs();
  std::string text;
  ASSERT_EQ(reports::format_peak_list(in, text), reports::ReportStatus::written);
  const std::string expected =
      "Wed May 17 10:20:30 2023      Spectrum:     test.chn      Logfile:     test.log\n"
      "Eu-152 calibration\n"
      "\n"
      "Internal Version : v512\n"
      "Acquisition Date : 05-17-2023 10:20:30\n"
      "Live Time: 3600.00 sec\n"
      "True Time: 3612.34 sec\n"
      "\n"
      "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n"
      " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\n"
      "\n"
      "  1      0.8     400.500     200.250    0.100   1.25   0.03         800     7.5\n"
      "  2      0.8    1000.250     500.125    0.050   1.50   0.02       12345     1.2\n";
  EXPECT_EQ(text, expected);
  for (const std::string& line : lines_of(text)) EXPECT_LE(line.size(), 79u) << line;
  // Pins the place of this heading: columns 40 to 44 hold E-UNC in a calibrated list and something
  // else in an uncalibrated one.
  EXPECT_EQ(lines_of(text)[9].substr(40, 5), "E-UNC");
}

TEST(PeakListReport, WithoutCalibrationPositionsStandInForEnergies) {
  Evaluation ev(false);
  store_two(ev);
  ev.spectrum.header.set_start_time(0);  // no measurement block either
  auto in = ev.inputs();
  std::string text;
  ASSERT_EQ(reports::format_peak_list(in, text), reports::ReportStatus::written);
  const auto lines = lines_of(text);
  // Two file lines, a blank, two headings, a blank and two rows; the version, date and time lines
  // are gone with the start time.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA");
  EXPECT_EQ(lines[4], " No.    SLIM     CHANNEL      ENERGY   Ch-UNC     Ch    UNC      COUNTS    %UNC");
  // Ch-UNC starts one column earlier, so this cut gives "h-UNC".
  EXPECT_NE(lines[4].substr(40, 5), "E-UNC");
  // The energy column repeats the position, and the width and uncertainties stay in channels: 3.00
  // instead of 1.50.
  EXPECT_EQ(lines[7], "  2      0.8    1000.250    1000.250    0.100   3.00   0.04       12345     1.2");
}

TEST(PeakListReport, IntensitiesReplaceCountsWithTheEfficiencyCorrectionOn) {
  Evaluation ev;
  store_two(ev);
  report_test::ConstantEfficiency eff;
  auto in = ev.inputs(eff);
  std::string pkl, sho;
  ASSERT_EQ(reports::format_peak_list(in, pkl), reports::ReportStatus::written);
  ASSERT_EQ(reports::format_short_list(in, sho), reports::ReportStatus::written);
  const auto p = lines_of(pkl);
  EXPECT_EQ(p[7], "Efficiency correction: det1.eff");
  EXPECT_EQ(p[10], " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC   INTENSITY    %UNC");
  // 12345 / 0.25; 100*sqrt((150/12345)^2 + 0.0004) = 2.34
  EXPECT_EQ(p[13], "  2      0.8    1000.250     500.125    0.050   1.50   0.02  4.9380e+04     2.3");
  const auto s = lines_of(sho);
  EXPECT_EQ(s[9], "---ENERGY---SIGMA----POSITION---SIGMA---INTENSITY-----SIGMA--WIDTH--SIGMA--C/L%");
  // The intensity and its uncertainty fill their fields completely and touch. The last column is
  // chi2r in percent of its limit, 100 * 1.2 / 1.5 = 80.
  EXPECT_EQ(s[11], "  500.125   0.050    1000.250   0.100  4.9380e+041.1556e+03   3.00   0.04    80");

  // Without an energy calibration the correction cannot apply.
  Evaluation plain(false);
  store_two(plain);
  auto in2 = plain.inputs(eff);
  std::string text;
  ASSERT_EQ(reports::format_peak_list(in2, text), reports::ReportStatus::written);
  EXPECT_NE(text.find("Ch-UNC     Ch    UNC      COUNTS"), std::string::npos);
}

// The file line of PKL and SHO lists stays within 79 characters: names of up
// to 12 characters fill their fields as always; longer ones take the blanks,
// and past that are shortened in the middle, keeping their extensions.
TEST(ListFileLine, LongNamesKeepTheLineWithin79Characters) {
  const std::string when = "Wed May 17 10:20:30 2023";
  const std::string long_spectrum = "eu152_calibration_run_of_the_new_detector_in_the_low_level_lab.chn";
  const std::string long_log = "eu152_calibration_run_of_the_new_detector_in_the_low_level_lab.log";
  struct Case {
    const char* name;
    std::string spectrum, log, line;
  };
  // The full layout uses 24 characters for the date, 6 blanks, 10 for "Spectrum: ", 12 for the
  // name, 6 blanks, 9 for "Logfile: " and 12 for the name, which makes 79. With single blanks the
  // fixed parts need 45, leaving 34 for the names: a log name of 7 leaves 27 for the spectrum, and
  // two long names get 17 each.
  const Case cases[] = {
      {"twelve characters each", "abcdefgh.chn", "abcdefgh.log",
       "Wed May 17 10:20:30 2023      Spectrum: abcdefgh.chn      Logfile: abcdefgh.log"},
      {"short names are right-aligned in their fields", "a.chn", "b.log",
       "Wed May 17 10:20:30 2023      Spectrum:        a.chn      Logfile:        b.log"},
      {"a longer name takes the blanks", "calibration_2026.chn", "cal.log",
       "Wed May 17 10:20:30 2023    Spectrum: calibration_2026.chn     Logfile: cal.log"},
      {"a long spectrum name is shortened, the log name stays whole", long_spectrum, "cal.log",
       "Wed May 17 10:20:30 2023 Spectrum: eu152_ca...ow_level_lab.chn Logfile: cal.log"},
      {"both shortened", long_spectrum, long_log,
       "Wed May 17 10:20:30 2023 Spectrum: eu15...el_lab.chn Logfile: eu15...el_lab.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = reports::file_line(when, c.spectrum, c.log);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), 79u);
  }
}

// Every line of the lists written for a spectrum and log with long names, and
// with long correction names, stays within 79 characters.
TEST(ListFileLine, ListsOfLongNamesKeepEveryLineWithin79Characters) {
  Evaluation ev;
  store_two(ev);
  ev.spectrum.display_name = "eu152_calibration_run_of_the_new_detector.chn";
  auto in = ev.inputs();
  // Set on the inputs because inputs() always passes "test.log" as the log name.
  in.log_name = "eu152_calibration_run_of_the_new_detector.log";
  // Both formatters have the same signature, so one loop can call them through a pointer.
  for (auto format : {reports::format_peak_list, reports::format_short_list}) {
    std::string text;
    ASSERT_EQ(format(in, text), reports::ReportStatus::written);
    for (const std::string& line : lines_of(text)) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_NE(lines_of(text)[0].find("Spectrum: eu15...tector.chn Logfile: eu15...tector.log"), std::string::npos) << lines_of(text)[0];
  }
}

TEST(ShortListReport, ColumnsAndTheBlankEnergyOfAnUncalibratedSpectrum) {
  for (bool calibrated : {true, false}) {
    SCOPED_TRACE(calibrated ? "calibrated" : "uncalibrated");
    Evaluation ev(calibrated);
    store_two(ev);
    auto in = ev.inputs();
    std::string text;
    ASSERT_EQ(reports::format_short_list(in, text), reports::ReportStatus::written);
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[8], "---ENERGY---SIGMA----POSITION---SIGMA--------AREA-----SIGMA--WIDTH--SIGMA--C/L%");
    // The blank text is as wide as the energy and its uncertainty together, 9 + 8 = 17 characters,
    // so the position columns stay where they are.
    const std::string energy = calibrated ? "  500.125   0.050" : std::string(17, ' ');
    EXPECT_EQ(lines[10], energy + "    1000.250   0.100       12345       150   3.00   0.04    80");
  }
}

TEST(PeakListReport, DualSecondHalfFollowsUncorrectedWithEnergiesOfItsHalf) {
  Evaluation ev(true, true);  // 2048 channels a half
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  // Shifted by the half length of 2048, so this peak sits at 1000.25 within its own half.
  ev.store(region(990 + 2048, 1010 + 2048, {peak(3048.25f, 0.1f, 3.0f, 0.04f, 12000.0f, 150.0f)}));
  auto in = ev.inputs();
  for (auto format : {reports::format_peak_list, reports::format_short_list}) {
    std::string text;
    ASSERT_EQ(format(in, text), reports::ReportStatus::written);
    const auto lines = lines_of(text);
    const auto at = std::find(lines.begin(), lines.end(), "UNCORRECTED:");
    // Stops the test before the iterator is used; the lines before and after the marker are read
    // through it.
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "");
    ASSERT_NE(at + 1, lines.end());
    // The position keeps its channel number in the whole spectrum, while the energy is worked out
    // from 3048.25 - 2048 = 1000.25.
    EXPECT_NE((at + 1)->find("3048.250"), std::string::npos);
    EXPECT_NE((at + 1)->find("500.125"), std::string::npos);  // energy of 1000.25 in its half
    EXPECT_NE((at - 2)->find("1000.250"), std::string::npos);
  }
}

// Splits at each comma, even inside quotes, so it suits title and data rows whose fields contain
// none. Blanks are kept, because the tests compare padded fields, and an empty field after a final
// comma is dropped.
std::vector<std::string> fields_of(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream s(row);
  for (std::string f; std::getline(s, f, ',');) out.push_back(f);
  return out;
}

TEST(CsvReport, HeadingAndRowsFollowTheColumnTitles) {
  Evaluation ev;
  store_two(ev);
  auto in = ev.inputs();
  std::string text;
  ASSERT_EQ(reports::format_csv_report(in, text), reports::ReportStatus::written);
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "\"Wed May 17 10:20:30 2023\",,,,\"Spectrum:     test.chn\",,,,\"Logfile:     test.log\"");
  EXPECT_EQ(lines[1], "\"Eu-152 calibration\",,,,,");
  EXPECT_EQ(lines[2], "\"Internal Version:\",,\"v512\",,");
  EXPECT_EQ(lines[3], "\"Acquisition Date:\",, \"05-17-2023\",,\"10:20:30:000\",,");
  EXPECT_EQ(lines[4], "\"Elapsed Live Time:\",,3600.00,\"sec\",,\"Elapsed True Time:\",,3612.34,\"sec\"");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "\"Corrections:\",,\"none\",,");
  const auto titles = fields_of(lines[8]);
  ASSERT_EQ(titles.size(), 33u);
  EXPECT_EQ(titles[0], "\" Energy\"");
  EXPECT_EQ(titles[32], "\"AvgBkg\"");
  const auto row = fields_of(lines[10]);
  ASSERT_EQ(row.size(), 33u);
  // Most values are the fixture's own numbers. The amplitude of 4115 +- 50 is a third of the area
  // and its uncertainty, 3.150 is 1.05 * 3.0, and the final 100 is the mean of the flat
  // background.
  const std::vector<std::string> expected = {
      "  500.125", "  0.050", "  1000.250", "  0.100", "   1.2", "    1.5", "      4115", "     50", "  3.000",
      "  0.040",   "   3.150", "  0.040",   "     12345", "    150", "  0.300", "  0.020", "  0.500", "  0.030",
      "    100.000", "      2.000", "   0.000", "  0.000", "  0.000", "  0.000", "  0.000", "  0.000", "  0.000",
      "  0.000",   "  0.000", "  0.000", "    990", "   1010", "     100"};
  EXPECT_EQ(row, expected);
}

TEST(CsvReport, EnergyColumnsHoldPositionsWithoutCalibration) {
  Evaluation ev(false);
  store_two(ev);
  auto in = ev.inputs();
  std::string text;
  ASSERT_EQ(reports::format_csv_report(in, text), reports::ReportStatus::written);
  const auto row = fields_of(lines_of(text)[9]);
  EXPECT_EQ(row[0], "  400.500");
  EXPECT_EQ(row[1], "  0.200");
  EXPECT_EQ(row[2], "   400.500");
}

TEST(CsvReport, AbsentBackgroundTermsReportZeroWhateverTheRecordHolds) {
  Evaluation ev;
  fit::RegionBlock b = region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)});
  b.region.step_index = 9;  // a step but no long tail and no curvature
  b.region.step = -0.012;
  b.region.sigma_step = 0.004f;
  // Values other than 0 are needed here: if the report copied them without looking at step_index,
  // they would show up in the zero columns checked below.
  b.region.tail = 0.07;  // stale values the fit left behind
  b.region.sigma_tail = 0.01f;
  b.region.v = 3.3;
  b.region.sigma_v = 0.2f;
  b.region.curv = 0.5;
  b.region.sigma_curv = 0.1f;
  ev.store(b);
  auto in = ev.inputs();
  // Adds two columns at the end, the Gaussian position and its distance from the centroid, which
  // makes 35 instead of 33.
  in.weight_line = true;
  std::string text;
  ASSERT_EQ(reports::format_csv_report(in, text), reports::ReportStatus::written);
  const auto lines = lines_of(text);
  EXPECT_EQ(fields_of(lines[8]).size(), 35u);
  const auto row = fields_of(lines[9]);
  ASSERT_EQ(row.size(), 35u);
  EXPECT_EQ(row[22], "  0.000");  // curv
  EXPECT_EQ(row[23], "  0.000");
  EXPECT_EQ(row[24], " -0.012");  // step
  EXPECT_EQ(row[25], "  0.004");
  for (int k = 26; k < 30; ++k) EXPECT_EQ(row[static_cast<std::size_t>(k)], "  0.000") << k;  // tail and v
  // The step of -0.012 of the amplitude lowers the background left of the peak.
  EXPECT_LT(std::stod(row[32]), 100.0);
  // Gaussian position = centroid + W*A*B^2/(1.772*exp(s^2/(4*B^2)) + A*B) = 1000.25 + 0.0272
  EXPECT_EQ(row[33], "1000.277");
  // With the fixture's width of 1.8, skew of 0.3 and 0.5 and an edge of 1.0, the shift is 1.8 *
  // 0.3 * 0.25 / (1.772 * e + 0.15) = 0.135 / 4.967, about 0.027.
  EXPECT_EQ(row[34], "  0.027");
}

TEST(TextReports, EmptyLogReportsNothing) {
  Evaluation ev;
  auto in = ev.inputs();
  // A marker to show that the formatters leave the caller's text alone when they have nothing to
  // report.
  std::string text = "untouched";
  EXPECT_EQ(reports::format_peak_list(in, text), reports::ReportStatus::nothing_to_report);
  EXPECT_EQ(reports::format_csv_report(in, text), reports::ReportStatus::nothing_to_report);
  // A region whose only peak carries a negative area gives no peak either.
  fit::RegionBlock b = region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, -5.0f, 150.0f)});
  // The log now has a region, so an empty result has to come from looking at the peaks and not
  // from counting regions.
  ev.store(b);
  EXPECT_EQ(reports::format_short_list(in, text), reports::ReportStatus::nothing_to_report);
  EXPECT_EQ(text, "untouched");
}

TEST(TextReports, MeanBackgroundOfAFlatRegionIsItsLevel) {
  fit::RegionBlock b = region(10, 40, {peak(25.0f, 0.1f, 3.0f, 0.04f, 1000.0f, 30.0f)});
  b.region.slope = 1.0f;  // 100 + i over i = 1..31: mean 116
  // The peak's own area of 1000 must not enter the mean; it covers just the background terms. The
  // block is passed directly, without a log.
  EXPECT_NEAR(reports::mean_background(b), 116.0, 1e-9);
}

}  // namespace
