// Entering and leaving the evaluation module, fitting through its menus, the
// region display and its read-outs, the version steps and the deletions, on a
// real 8192-channel calibration spectrum.
#include <cmath>

#include "eval_fixture.h"
#include "fit/commands/eval_dialogs.h"
#include "fit/log_records.h"
#include "platform/colours.h"

namespace {

using namespace eval_testing;
using platform::colour::light_green;
using platform::colour::white;
using platform::colour::yellow;

TEST_F(EvalTest, EvalWithoutASpectrumSaysSoAndOpensNothing) {
  keys({"alt+e"});
  run();
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"No spectrum loaded"});
  EXPECT_FALSE(ev().active);
  EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
}

TEST_F(EvalTest, EntryInstallsTheEvaluationAndReturnRestoresTheMainScreen) {
  EVAL_REQUIRE_CALIB();
  const std::size_t pages_before = view::state().pages.pages.size();
  queue_enter();
  at([&] {
    EXPECT_TRUE(ev().active);
    EXPECT_EQ(ui::current_menu_set(), &shell::eval_menu_set());
    EXPECT_TRUE(ev().log.is_open());
    // The bar of the evaluation: Return, Setting, Fit, ... in black on light grey.
    EXPECT_EQ(text_at(8, 2, 6, platform::colour::black).substr(1), "eturn");
    std::vector<int> numbers;
    for (const view::InfoPage& p : view::state().pages.pages) numbers.push_back(p.number);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), fit::page_calibration), 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), fit::page_peak), 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), fit::page_skew), 1);
    EXPECT_TRUE(panel_shows("EVALUATION", yellow));
  });
  queue_return();
  at([&] {
    EXPECT_FALSE(ev().active);
    EXPECT_FALSE(ev().log.is_open());
    EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
    EXPECT_EQ(view::state().pages.pages.size(), pages_before);
    EXPECT_EQ(view::state().evaluation, nullptr);
  });
  run();
  EXPECT_TRUE(std::filesystem::exists(dir.file("eval.log"))) << "kept";
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

TEST_F(EvalTest, QuitEvalWithDeleteRemovesTheLogAndCancelStaysInTheModule) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+r", "esc"});
  at([&] { EXPECT_TRUE(ev().active) << "Cancel keeps the module"; });
  queue_return(true);
  run();
  EXPECT_FALSE(ev().active);
  EXPECT_FALSE(std::filesystem::exists(dir.file("eval.log")));
}

TEST_F(EvalTest, FitFromTypedChannelsShowsTheRegionAndItsReadOut) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);  // the 1660 channel peak (Cs-137)
  at([&] {
    ASSERT_EQ(ev().log.regions().size(), 1u);
    EXPECT_TRUE(ev().showing_region);
    ASSERT_FALSE(ev().block.peaks.empty());
    EXPECT_NEAR(ev().block.peaks[0].position + 1.0, 1660.6, 0.5);
    EXPECT_TRUE(view::state().expanded) << "the region display is the expanded window";
    // The fitted curve (yellow) and the background (light green) in the expanded window.
    EXPECT_GT(count(yellow, 1, 12, 512, 238), 50);
    EXPECT_GT(count(light_green, 1, 12, 512, 238), 50);
    EXPECT_TRUE(panel_shows("AREA [cnt]:", yellow));
    EXPECT_TRUE(panel_shows("POSITION [ch]:", yellow));
    save_picture("eval_singlet");
  });
  // PgUp and PgDn go through the evaluation pages: calibration, peak, skew parameters.
  keys({"pgup"});
  at([&] {
    EXPECT_TRUE(panel_shows("CALIBRATION", yellow));
    EXPECT_TRUE(panel_shows("Width:", yellow));
    EXPECT_TRUE(panel_shows(" Default"));
    save_picture("eval_page_calibration");
  });
  keys({"pgdn", "pgdn"});
  at([&] {
    EXPECT_TRUE(panel_shows("SKEW PARAM.", yellow));
    EXPECT_TRUE(panel_shows("BACKGROUND:", yellow));
    save_picture("eval_page_skew");
  });
  keys({"alt+r"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "QUIT EVAL");
    save_picture("eval_quit");
  });
  keys({"esc"});
  run();
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

}  // namespace
