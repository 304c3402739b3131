/*
 * Checks how fit settings and the width and energy calibrations are written to a text file and
 * read back. Saving and loading run on real files in a temporary directory, while the row parser
 * and formatter are also called directly. Loading changes the objects it is given, so what a file
 * leaves out, or gives in a form that is not accepted, is checked against the values held before
 * the load. The optional read report tells which calibration rows were met and whether the width
 * pair was refused.
 */
#include "fit/setting_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/report_message.h"

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Compares the whole text for default objects, so a changed default, key name, number format or
// row order fails here. The text has plain LF line ends; CR LF appears only in the saved file.
TEST(SettingFile, WriterProducesTheExactText) {
  const fit::FitSettings s;
  const model::WidthCalibration w;
  const model::EnergyCalibration e;
  EXPECT_EQ(fit::setting_file_text(s, w, e),
            ";Comment:\n\n[SETTING CALIBRATION]\n"
            "Fwhm1 = 400.000000,3.000000\n"
            "Fwhm2 = 8000.000000,5.000000\n"
            "Energy1 = 0.000000,0.000000\n"
            "EnSigma1 = 0.000000,0.000000\n"
            "Energy2 = 1000.000000,1000.000000\n"
            "EnSigma2 = 0.000000,0.000000\n"
            "EcalMode = 0\n\n"
            "[SETTING EXPERTS]\n"
            "Nought = 0.3,0.5,1.0,1.0,0.1,1.0\n"
            "Max = 2.0,2.0,1.6,0.1,3.0\n"
            "Min = 0.2,0.2,0.65,2.5,500.0\n"
            "N = 0,0,0,0,0,0,0,0\n"
            "Sigma = 4.0,3.0,6.0,3.0,3.0,4.0\n"
            "Limit = 0.10, 1e-06, 1e-06,1,150\n");
}

TEST(SettingFile, SavedFileLoadsBackEveryValue) {
  TempDir dir;
  // The values set below differ from the defaults, so a field lost in writing or reading shows up
  // as its default in the comparison.
  fit::FitSettings s;
  s.a0 = 0.4f;
  s.step_nought = 0.2f;
  s.max_c = 2.5f;
  s.w_min = 0.55f;
  s.h_min = 250.5f;
  s.hold_b = 1;
  s.step_mode = -2;
  s.width_mode = 1;
  s.sigma_convergence = 3.5f;
  s.f_min = 0.25;
  s.epsilon = 1e-7;
  s.accuracy_mode = 3;
  s.max_iterations = 99;
  model::WidthCalibration w;
  ASSERT_TRUE(model::set_width_points(w, 100, 1.5, 3000, 2.5));
  model::EnergyCalibration e;
  e.c1 = 120.25;
  e.e1 = 121.78;
  e.sigma_c1 = 0.02;
  e.c2 = 2700.5;
  e.e2 = 1408.0;
  e.sigma_e2 = 0.003;
  e.mode = model::energy_fitted;
  model::set_energy_points(e);
  const std::string path = dir.file("lab.set");
  ASSERT_TRUE(fit::save_setting_file(path, s, w, e));
  // Text files are written with CR LF line ends.
  EXPECT_NE(testing_support::read_file(path).find("[SETTING EXPERTS]\r\n"), std::string::npos);

  // Fresh default objects, so that matching values can only have come from the file.
  fit::FitSettings s2;
  model::WidthCalibration w2;
  model::EnergyCalibration e2;
  ASSERT_TRUE(fit::load_setting_file(path, s2, w2, e2));
  // Rows are compared as formatted text, so the settings need to agree only to the precision the
  // file holds.
  for (auto row : fit::all_settings_rows)
    EXPECT_EQ(fit::format_settings_row(s2, row), fit::format_settings_row(s, row));
  EXPECT_EQ(e2.mode, model::energy_fitted);  // written as "EcalMode", read back
  EXPECT_NEAR(e2.c1, 120.25, 1e-6);
  EXPECT_NEAR(e2.sigma_e2, 0.003, 1e-6);
  // The file holds the energy points but no gain, so the reader has to work it out again from what
  // it read.
  EXPECT_NEAR(e2.gain, e.gain, 1e-9);
  EXPECT_NEAR(model::fwhm_at(w2, 3000), 2.5, 1e-9);
  // The label is the file name without its directory.
  EXPECT_EQ(w2.source, "lab.set");
  EXPECT_EQ(e2.source, "lab.set");
  EXPECT_EQ(fit::setting_file_text(s2, w2, e2), fit::setting_file_text(s, w, e));
}

TEST(SettingFile, ReaderRulesAndInvariants) {
  TempDir dir;
  const std::string path = dir.write("x.set",
                                     "[setting experts] ; any case\r\n"
                                     "MAX = 1.0,1.0,1.0,0.2,4.0\r\n"
                                     "min = 0.95,0.5\r\n"
                                     "n = 1,x,1\r\n"
                                     "limit = 0.2,1e-5,abc,2,7\r\n"
                                     "[other section]\r\n"
                                     "nought = 9,9,9,9,9,9\r\n"
                                     "[SETTING CALIBRATION]\r\n"
                                     "nonlinfile = /data/det1.lin\r\n"
                                     "energy1 = 10\r\n"
                                     "ecal_mode = 1\r\n");
  fit::FitSettings s;
  model::WidthCalibration w;
  model::EnergyCalibration e;
  fit::SettingFileRead read;
  ASSERT_TRUE(fit::load_setting_file(path, s, w, e, &read));
  // The row gives 1.0 for the first three maxima, and each is raised to 1.1, while the 0.2 for the
  // tail is taken as it is.
  EXPECT_FLOAT_EQ(s.max_a, 1.1f);
  EXPECT_FLOAT_EQ(s.max_b, 1.1f);
  EXPECT_FLOAT_EQ(s.w_max, 1.1f);
  EXPECT_FLOAT_EQ(s.max_tail, 0.2f);
  // A minimum of 0.95 is lowered to 0.9; 0.5 is already below that and stays.
  EXPECT_FLOAT_EQ(s.min_a, 0.9f);
  EXPECT_FLOAT_EQ(s.min_b, 0.5f);
  EXPECT_FLOAT_EQ(s.w_min, 0.65f);  // not in the row: unchanged
  EXPECT_EQ(s.hold_a, 1);
  EXPECT_EQ(s.hold_b, 0);           // parsing stopped at "x"
  EXPECT_EQ(s.hold_width, 0);
  EXPECT_DOUBLE_EQ(s.f_min, 0.2);
  EXPECT_DOUBLE_EQ(s.epsilon, 1e-5);
  // Reading this row stops at "abc", so this field keeps its default and the 2 after it never
  // reaches accuracy_mode.
  EXPECT_DOUBLE_EQ(s.step_accuracy, 1e-6);
  EXPECT_EQ(s.accuracy_mode, 1);
  EXPECT_FLOAT_EQ(s.a0, 0.3f);      // the other section is ignored
  EXPECT_EQ(read.nonlinearity_file, "/data/det1.lin");
  EXPECT_TRUE(read.energy_set);
  EXPECT_FALSE(read.width_set);
  // No width row was in the file, so the label stays, whereas the single energy1 row is enough to
  // relabel the energy calibration.
  EXPECT_EQ(w.source, "Default");
  EXPECT_EQ(e.source, "x.set");
  EXPECT_DOUBLE_EQ(e.c1, 10.0);
  // The energy1 row has one number only: the channel becomes 10 and the energy keeps its old
  // value.
  EXPECT_DOUBLE_EQ(e.e1, 0.0);
  // The key "ecal_mode" is accepted as well as the "EcalMode" that the writer uses.
  EXPECT_EQ(e.mode, 1);

  EXPECT_FALSE(fit::load_setting_file(dir.file("missing.set"), s, w, e));
}

TEST(SettingFile, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.write("keep.set", "old");
  // Saving does not create missing directories.
  EXPECT_FALSE(fit::save_setting_file(dir.file("no/such/dir.set"), {}, {}, {}));
  // Without write permission on the directory no file can be created or renamed in it, though
  // keep.set itself may still be writable.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool saved = fit::save_setting_file(path, {}, {}, {});
  // Restored before any check, because removing the directory's contents needs write permission on
  // it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  if (!saved) {
    EXPECT_EQ(testing_support::read_file(path), "old");  // root may write anyway
  }
}

// Width points that the "Wrong WIDTH parameters" rule refuses change nothing:
// points, line and label stay; the message says why.
TEST(SettingFile, RefusedWidthPairsKeepTheOldCalibrationAndSaySo) {
  struct Case {
    const char* name;
    const char* lines;
    bool refused;
  };
  // The pair is judged after the file's points are put over the stored ones. In the one-point case
  // the stored first point (100, 1.5) meets the new second point (100, 1.0): the same channel with
  // a smaller width, so it is refused.
  const Case cases[] = {
      {"equal channels", "fwhm1 = 500,2.0\r\nfwhm2 = 500,3.0\r\n", true},
      {"falling width", "fwhm1 = 500,3.0\r\nfwhm2 = 4000,2.0\r\n", true},
      {"flat width", "fwhm1 = 500,2.0\r\nfwhm2 = 4000,2.0\r\n", true},
      {"one point that makes the line fall", "fwhm2 = 100,1.0\r\n", true},
      {"a rising pair is taken", "fwhm1 = 500,2.0\r\nfwhm2 = 4000,3.0\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("w.set", std::string("[SETTING CALIBRATION]\r\n") + c.lines);
    fit::FitSettings s;
    model::WidthCalibration w;
    ASSERT_TRUE(model::set_width_points(w, 100, 1.5, 3000, 2.5));
    // Neither the default label nor the file name, so both a kept and a replaced label can be
    // recognised.
    w.source = "Manual";
    const model::WidthCalibration before = w;
    model::EnergyCalibration e;
    fit::SettingFileRead read;
    // Has to exist before the load to catch its message.
    platform::MessageRecorder rec;
    ASSERT_TRUE(fit::load_setting_file(path, s, w, e, &read));
    // Set even for a refused pair: it says that width rows were read, and width_refused says what
    // became of them. The load as a whole still succeeds.
    EXPECT_TRUE(read.width_set);
    EXPECT_EQ(read.width_refused, c.refused);
    if (c.refused) {
      EXPECT_EQ(rec.texts(), std::vector<std::string>{"Wrong WIDTH parameters"});
      EXPECT_EQ(w.source, "Manual");
      EXPECT_EQ(std::vector<double>({w.c1, w.w1, w.c2, w.w2, w.a, w.b}),
                std::vector<double>({before.c1, before.w1, before.c2, before.w2, before.a, before.b}));
    } else {
      EXPECT_TRUE(rec.texts().empty());
      EXPECT_EQ(w.source, "w.set");
      EXPECT_NEAR(model::fwhm_at(w, 4000), 3.0, 1e-9);
    }
  }
}

// A DOS end-of-file mark (Ctrl-Z) ends the text: what follows it is not read,
// and the mark itself is no line.
TEST(SettingFile, CtrlZEndsTheText) {
  struct Case {
    const char* name;
    std::string tail;
    float sigma_convergence;
  };
  // A hex escape takes in every hex digit that follows it, so text starting with a digit or a
  // letter from a to f must not come directly after \x1a in the same literal.
  const Case cases[] = {
      {"mark after the last line end", "\x1a", 4.0f},
      {"lines after the mark are not read", "\x1a\r\nSigma = 4.0,3.0,6.0,3.0,3.0,9.0\r\n", 4.0f},
      {"a mark inside a line ends the text there",
       "Sigma = 4.0,3.0,6.0,3.0,3.0,7.5\x1a\r\nMax = 2.0,2.0,1.2,0.1,3.0\r\n", 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("z.set", "[SETTING EXPERTS]\r\nMax = 2.0,2.0,1.5,0.1,3.0\r\n" + c.tail);
    fit::FitSettings s;
    model::WidthCalibration w;
    model::EnergyCalibration e;
    ASSERT_TRUE(fit::load_setting_file(path, s, w, e));
    // Comes from the row before the mark. In the last case a later Max row would make it 1.2 if
    // reading went on.
    EXPECT_FLOAT_EQ(s.w_max, 1.5f);
    EXPECT_FLOAT_EQ(s.sigma_convergence, c.sigma_convergence);
  }
}

// Saving through a link rewrites the file it names; the link stays.
TEST(SettingFile, SaveThroughALinkKeepsTheLink) {
  TempDir dir;
  const std::string target = dir.write("lab.set", "old");
  const std::string link = dir.file("current.set");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(fit::save_setting_file(link, {}, {}, {}));
  // Looks at the link itself without following it; replacing the path by a new file would leave a
  // regular file here.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(testing_support::read_file(target).find("[SETTING CALIBRATION]\r\n"), std::string::npos);
}

// The return value counts the fields taken, from the left: 2 for a short row, 0 for "junk" and 8
// for a full row. Fields not reached keep their values, so a short row is no error.
TEST(ExpertsRows, ParseKeepsFieldsThatDoNotParse) {
  fit::FitSettings s;
  EXPECT_EQ(fit::parse_settings_row(s, fit::SettingsRow::nought, "0.4,0.6"), 2);
  EXPECT_FLOAT_EQ(s.a0, 0.4f);
  EXPECT_FLOAT_EQ(s.b0, 0.6f);
  EXPECT_FLOAT_EQ(s.skew_edge_ratio, 1.0f);
  EXPECT_EQ(fit::parse_settings_row(s, fit::SettingsRow::sigma, "junk"), 0);
  EXPECT_FLOAT_EQ(s.sigma_peak_search, 4.0f);
  EXPECT_EQ(fit::parse_settings_row(s, fit::SettingsRow::n, "0,0,0,0,0,-3,1,1"), 8);
  EXPECT_EQ(s.step_mode, -3);
  EXPECT_EQ(fit::format_settings_row(s, fit::SettingsRow::n), "0,0,0,0,0,-3,1,1");
}

}  // namespace
