// The evaluation run end to end through the main loop and the menus: Auto to the
// end and stopped with Esc, fits from the cursor marks, refits and their
// versions, deletions, and the log book and reports compared byte for byte
// with what korvalin-cli fit writes for the same regions and settings.
#include <regex>
#include <sstream>

#include "eval_fixture.h"
#include "fit/commands/eval_dialogs.h"
#include "fit/log_records.h"
#include "support/run_program.h"

namespace {

using namespace eval_testing;


class EvalFlow : public EvalTest {
 protected:
  void queue_auto() {
    keys({"alt+f"});
    select_all_and_type("1");
    keys({"tab"});
    select_all_and_type(std::to_string(program().spectrum.channels));
    keys({"tab", "tab", "tab", "space", "enter"});  // Try, Width, Auto
  }
  // The report lines with the date of writing taken out.
  static std::vector<std::string> undated_lines(const std::string& text) {
    static const std::regex date(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4})");
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(std::regex_replace(line, date, "<date>"));
    return out;
  }
};

TEST_F(EvalFlow, AutoToTheEndWritesTheLogBookAndReportsThatKorvalinCliWrites) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_auto();
  // Every report to a file.
  keys({"alt+e", "p", "f"});
  type(dir.file("eval.pkl"));
  keys({"enter", "alt+e", "s", "f"});
  type(dir.file("eval.sho"));
  keys({"enter", "alt+e", "c"});
  type(dir.file("eval.csv"));
  keys({"enter", "alt+e", "a"});
  type(dir.file("eval.ptf"));
  keys({"enter"});
  queue_return();
  run();
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"No (more) peaks found"}) << "Auto ends at the last peak";
  EXPECT_GE(ev().driver.regions_stored, 8);

  // The same run by the batch tool, with the same (default) configuration.
  std::filesystem::create_directory(dir.file("cli"));
  const std::string ini = dir.write("cli/qelt.ini", "");
  const auto r = testing_support::run_program(
      {testing_support::built_program("korvalin-cli"), "fit", calib_chn(), "--auto", "--config", ini, "--log",
       dir.file("cli/eval.log"), "--pkl", dir.file("cli/eval.pkl"), "--sho", dir.file("cli/eval.sho"), "--csv",
       dir.file("cli/eval.csv"), "--ptf", dir.file("cli/eval.ptf")},
      dir.file("cli"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_bytes(dir.file("eval.log")), file_bytes(dir.file("cli/eval.log"))) << "log books differ";
  for (const char* ext : {"pkl", "sho", "csv"}) {
    const std::string window = file_bytes(dir.file(std::string("eval.") + ext));
    ASSERT_FALSE(window.empty()) << ext;
    EXPECT_EQ(undated_lines(window), undated_lines(file_bytes(dir.file(std::string("cli/eval.") + ext)))) << ext;
  }
  EXPECT_EQ(file_bytes(dir.file("eval.ptf")), file_bytes(dir.file("cli/eval.ptf")));
  EXPECT_EQ(file_bytes(dir.file("eval.spe")), file_bytes(dir.file("cli/eval.spe")));
}

TEST_F(EvalFlow, EscBetweenRegionsStopsAuto) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_auto();
  keys({"esc"});  // waiting when the first region is stored
  run();
  EXPECT_EQ(ev().driver.regions_stored, 1);
  EXPECT_EQ(ev().log.regions().size(), 1u);
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

TEST_F(EvalFlow, TheCursorMarksAreOfferedAndEnablePeakIntegration) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  // Without marks the Peak Integration box is disabled.
  keys({"alt+f"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "REGION TO FIT");
    auto* d = top_as<ui::Dialog>();
    ASSERT_NE(d, nullptr);
    bool found = false;
    for (const auto& c : d->controls())
      if (c->text() == "Peak Integration") {
        found = true;
        EXPECT_TRUE(c->is_disabled());
      }
    EXPECT_TRUE(found);
  });
  keys({"esc"});
  // The expand box marks channels 2940..2965 (as the view reports a box release).
  at([&] { view::state().evaluation->set_region(2940, 2965); });
  keys({"alt+f"});
  at([&] {
    const std::vector<ui::EditField*> f = fields();
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0]->content(), "2940");
    EXPECT_EQ(f[1]->content(), "2965");
    EXPECT_EQ(f[3]->content().substr(0, 2), "3.") << "the FWHM estimate at IL";
  });
  keys({"tab", "tab", "tab", "tab", "space", "enter"});  // Peak Integration
  run();
  ASSERT_EQ(ev().log.regions().size(), 1u);
  EXPECT_EQ(ev().block.peaks.size(), 1u);
  EXPECT_NEAR(ev().block.peaks[0].position + 1.0, 2951.3, 1.0);
  EXPECT_FALSE(ev().marks) << "the marks are used up";
}

TEST_F(EvalFlow, ARefitIsANewVersionAndTheReadOutStepsBetweenThem) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);
  queue_fit(1642, 1688);
  std::int32_t newer = 0;
  at([&] {
    ASSERT_EQ(ev().log.regions().size(), 1u) << "the refit supersedes the first fit";
    newer = ev().block_offset;
    EXPECT_NE(ev().block.region.previous, fit::no_link);
    EXPECT_TRUE(panel_shows("<<REFITS", platform::colour::light_green));
    save_picture("eval_refits");
  });
  // "<<" in the read-out (F10 and Esc after it only make the check wait for the click).
  display.push_click(layout::X - 96, 408);
  keys({"f10", "esc"});
  at([&] {
    EXPECT_EQ(ev().block_offset, 0) << "the first version is shown and active";
    ASSERT_EQ(ev().log.regions().size(), 1u);
    EXPECT_EQ(ev().log.regions()[0].offset, 0);
    EXPECT_TRUE(panel_shows("REFITS>>", platform::colour::light_green));
  });
  display.push_click(layout::X - 100 + 8 * 9, 408);  // ">>" back to the refit
  keys({"f10", "esc"});
  at([&] {
    EXPECT_EQ(ev().block_offset, newer);
    EXPECT_EQ(ev().log.regions().size(), 1u);
    EXPECT_TRUE(panel_shows("<<REFITS", platform::colour::light_green));
  });
  run();
}

TEST_F(EvalFlow, DeletingRegionsStepsBackAndTheOnlyOneEndsTheRegionDisplay) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);
  queue_fit(2075, 2115);
  at([&] { ASSERT_EQ(ev().log.regions().size(), 2u); });
  // Logbook/Region opens on the current (second) region; Delete.
  keys({"alt+l", "r"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "REGION MANIPULATION");
    save_picture("eval_region_manipulation");
  });
  display.push_click(240 + 235, 15 + 102);  // "Delete"
  at([&] {
    EXPECT_EQ(ev().log.regions().size(), 1u);
    EXPECT_TRUE(ev().showing_region);
    EXPECT_EQ(ev().current, 0);
  });
  keys({"alt+l", "r"});
  display.push_click(240 + 235, 15 + 102);
  run();
  EXPECT_TRUE(ev().log.regions().empty());
  EXPECT_FALSE(ev().showing_region) << "the full spectrum view returns";
  for (const model::PeakEntry& e : program().peaks.entries()) EXPECT_TRUE(e.is_preset());
  EXPECT_GT(std::filesystem::file_size(dir.file("eval.log")), 2 * fit::fit_region_size) << "kept in the file";
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

TEST_F(EvalFlow, RegionManipulationWithoutRegionsWarnsAndCancelChangesNothing) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+l", "r"});
  at([&] { EXPECT_EQ(top(), nullptr) << "no window"; });
  queue_fit(1640, 1690);
  keys({"alt+l", "r", "esc"});
  run();
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"No more regions!"});
  EXPECT_EQ(ev().log.regions().size(), 1u);
}

}  // namespace
