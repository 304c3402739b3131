// The wiring of the program's parts (app::install_program): the evaluation's Tip
// lists read the reference database, its Eff. corr. entries switch the loaded
// curve, and a setting file's curve file is loaded at once.
#include "app/run_state.h"

#include <gtest/gtest.h>

#include <string>

#include "fit/commands/calibration_dialog.h"
#include "fit/setting_file.h"
#include "platform/report_message.h"
#include "qa/commands/efficiency_correction_commands.h"
#include "qa/efficiency.h"
#include "qa/reference_database.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "support/temp_dir.h"
#include "ui/menu_engine.h"
#include "ui/menu_set.h"

namespace {

// The tests work on program-wide objects, so each one starts from reset run state with the hooks
// installed afterwards, and leaves an empty reference database behind for the next.
class ProgramWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    app::reset_run_state();
    app::install_program();
  }
  void TearDown() override {
    qa::reference_database() = qa::ReferenceDatabase{};
    app::reset_run_state();
  }
  testing_support::TempDir dir;
};

// Asks for the source twice without installing the program again. The second answer must reflect
// the newly parsed database, so a source captured once at installation would fail here.
TEST_F(ProgramWiring, TipListsShowTheReferenceDatabaseAsItIsNow) {
  qa::reference_database() = qa::ReferenceDatabase{};
  qa::reference_database().status = "'Nuclid.std' not found!\n(Searched in '/nowhere')";
  fit::GammaLineSource before = fit::gamma_line_source();
  EXPECT_FALSE(before.loaded);
  EXPECT_EQ(before.status, "'Nuclid.std' not found!");  // one line beside "Tip:"

  qa::parse_reference_database("#Cs-137 T1/2: 11018.3 9.5\n661.657 0.003 0.8499 0.0020\n"
                               "#Co-60 T1/2: 1925.23 0.29\n1173.228 0.003 0.9985 0.0003\n",
                               "/lab", qa::reference_database());
  const fit::GammaLineSource now = fit::gamma_line_source();
  ASSERT_TRUE(now.loaded);
  EXPECT_EQ(now.directory, "/lab");
  ASSERT_TRUE(now.lines_near);
  // 661.657 lies 11.657 from the requested 650 and is within the 50 asked for; 1173.228 is 523.228
  // away and must stay out.
  const std::vector<std::string> lines = now.lines_near(650.0, 50.0);
  ASSERT_EQ(lines.size(), 1u);
  double energy = 0.0, sigma = 0.0;
  // The list entry is display text, so it is parsed back to show that the energy and its
  // uncertainty survive the round trip.
  ASSERT_TRUE(fit::parse_gamma_line(lines[0], energy, sigma)) << lines[0];
  EXPECT_DOUBLE_EQ(energy, 661.657);
  EXPECT_DOUBLE_EQ(sigma, 0.003);
  EXPECT_TRUE(now.lines_near(2000.0, 50.0).empty());
}

TEST_F(ProgramWiring, EffCorrEntriesAreTheEfficiencyCommands) {
  const ui::MenuItem* entry = ui::find_item(shell::eval_menu_set(), 1, "Eff. corr.");
  ASSERT_NE(entry, nullptr);
  // The menu entry's argument selects the pulldown that holds Load, On and Off, in that order.
  const ui::MenuItem* items = ui::pulldown_items(shell::eval_menu_set(), entry->argument);
  EXPECT_EQ(items[0].action, qa::efficiency_correction_load_command);
  EXPECT_TRUE(ui::is_disabled(items[1].action));  // On and Off wait for a curve
  EXPECT_TRUE(ui::is_disabled(items[2].action));
}

TEST_F(ProgramWiring, ASettingFilesEfficiencyCurveIsLoadedAtOnce) {
  // A file that cannot be a curve is used on purpose: its error message is the evidence that
  // loading was tried straight away.
  dir.write("bad.eff", "not a curve");
  const std::string set = dir.write("with_curve.set", "[SETTING CALIBRATION]\nEfficiencyFile = " + dir.file("bad.eff") + "\n");
  dir.write("plain.set", "[SETTING CALIBRATION]\nEcalMode = 0\n");
  shell::ProgramState& p = shell::program();
  platform::MessageRecorder rec;
  ASSERT_TRUE(fit::load_setting_file(dir.file("plain.set"), p.fit.settings, p.fit.width, p.fit.energy));
  // The recorder has to be empty here, since the comparison below expects exactly one message in
  // total.
  EXPECT_TRUE(rec.texts().empty());  // no curve named, nothing loaded
  // An unusable curve does not make the setting file itself fail: the call still returns true and
  // no curve is loaded.
  ASSERT_TRUE(fit::load_setting_file(set, p.fit.settings, p.fit.width, p.fit.energy));
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Illegal efficiency file!"});
  EXPECT_FALSE(qa::efficiency_correction().loaded());
}

}  // namespace
