/*
 * Exercises opening and closing a fit log against real files in a temporary directory. Each test
 * builds its own spectrum, settings and log, opens the log through one helper, then compares the
 * status, the exact user messages and what is left on disk. Together they cover a refused open, an
 * open that succeeds with a warning, and the repair or replacement of an existing log.
 */
#include "fit/log_session.h"

#include <gtest/gtest.h>

#include "platform/report_message.h"
#include "support/log_test_support.h"
#include "support/temp_dir.h"

namespace {

using fit::LogStatus;

struct Eval {
  // Declared first and therefore destroyed last, so the directory outlives the log whose file lies
  // in it.
  testing_support::TempDir dir;
  model::Spectrum spectrum;
  fit::FitSettings settings;
  model::WidthCalibration width;
  model::EnergyCalibration energy;
  model::PeakList peaks;
  fit::LogBook log;
  Eval() {
    model::reset_spectrum(spectrum, false, model::type_ortec);
    // Two is the smallest count that passes the check for a loaded spectrum; with one, opening is
    // refused.
    spectrum.counts[1000] = 2;
  }
  LogStatus open(const std::string& name, const std::string& setting_file = "", bool new_file = false) {
    // Only the log name is placed in the temporary directory; the setting file is passed on as
    // given.
    return fit::open_log(log, {dir.file(name), new_file, setting_file}, spectrum, settings, width, energy, peaks);
  }
};

TEST(OpenLog, NeedsASpectrumWithMoreThanOneCountSomewhere) {
  Eval e;
  e.spectrum.counts[1000] = 1;
  platform::MessageRecorder rec;
  EXPECT_EQ(e.open("a.log"), LogStatus::no_spectrum);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"No spectrum loaded"});
  EXPECT_FALSE(e.log.is_open());
  // The refusal must come before the log file is created.
  EXPECT_FALSE(std::filesystem::exists(e.dir.file("a.log")));
  // With the dual option the second half counts too.
  model::set_dual_mode(e.spectrum, 1);
  e.spectrum.counts[3000] = 5;
  EXPECT_TRUE(fit::spectrum_is_loaded(e.spectrum));
}

TEST(OpenLog, ReadsTheSettingFileAgainAndOpensEvenWithoutIt) {
  Eval e;
  const std::string set = e.dir.write("fit.set", "[SETTING EXPERTS]\nSigma = 3.0,3.0,6.0,3.0,3.0,2.5\n");
  e.settings.sigma_convergence = 4.0f;
  platform::MessageRecorder rec;
  ASSERT_EQ(e.open("a.log", set), LogStatus::ok);
  // The sixth Sigma value replaces the 4.0 set above.
  EXPECT_FLOAT_EQ(e.settings.sigma_convergence, 2.5f);
  EXPECT_TRUE(rec.texts().empty());
  ASSERT_EQ(fit::close_log(e.log, false, e.peaks), LogStatus::ok);

  // A missing setting file yields a message, yet the status stays ok.
  ASSERT_EQ(e.open("a.log", "gone.set"), LogStatus::ok);
  EXPECT_TRUE(e.log.is_open());
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"'gone.set' is not found\nin the current directory"});
  ASSERT_EQ(fit::close_log(e.log, true, e.peaks), LogStatus::ok);
  EXPECT_FALSE(std::filesystem::exists(e.dir.file("a.log")));
}

TEST(OpenLog, RefusesAForeignFileAndReportsACutFit) {
  Eval e;
  platform::MessageRecorder rec;
  const std::string text = "this is a peak list, not a log\n";
  e.dir.write("list.log", text);
  const std::string set = e.dir.write("fit.set", "[SETTING EXPERTS]\nSigma = 3.0,3.0,6.0,3.0,3.0,2.5\n");
  EXPECT_EQ(e.open("list.log", set), LogStatus::not_a_log);
  EXPECT_EQ(testing_support::read_file(e.dir.file("list.log")), text);
  EXPECT_FLOAT_EQ(e.settings.sigma_convergence, 4.0f);  // not read: nothing changed
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"'" + e.dir.file("list.log") + "' is not a log file!"});

  // A log whose last block was cut short.
  const auto block = fit::encode_region_block(log_test::make_block(100, 150, {120.0f}));
  std::string bytes(block.begin(), block.end());
  // The 300 extra bytes are fewer than the 556 of a region record, so the second block ends inside
  // its region.
  bytes += bytes.substr(0, 300);
  e.dir.write("cut.log", bytes);
  rec.clear();
  ASSERT_EQ(e.open("cut.log"), LogStatus::ok);
  EXPECT_EQ(e.log.regions().size(), 1u);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"The last fit in 'cut.log' was not stored completely and has been removed!"});

  // A new file replaces the old one of that name.
  ASSERT_EQ(fit::close_log(e.log, false, e.peaks), LogStatus::ok);
  ASSERT_EQ(e.open("cut.log", "", true), LogStatus::ok);
  EXPECT_TRUE(e.log.regions().empty());
}

}  // namespace
