// The ADC test in the running program: entered from Options/Qual.Assurance with
// queued keys on the headless display, its differential display in view mode 4,
// the integral display with its temporary file, the baselines, the REGION and
// INTERSECTIONS dialogs and Return.
#include <cmath>
#include <filesystem>

#include "../../spectrum/commands/command_fixture.h"
#include "qa/commands/adc_test_commands.h"
#include "shell/module_menus.h"
#include "ui/help.h"
#include "view/view_state.h"

namespace {

using command_testing::CommandTest;
namespace colour = platform::colour;
namespace layout = view::layout;

// Counts the pixels of colour c in a rectangle whose bounds are all inclusive, so (1, 1, 2, 2)
// looks at four pixels. The comparison adds 0 or 1 to n.
int count(int c, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += platform::screen().at(x, y) == c;
  return n;
}

// Keys and at() blocks are queued in the order written and are worked off by run(). Locals
// captured by an at() block must therefore live until run() returns, and message checks placed
// after run() see the whole session.
class AdcTestCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    qa::wire_adc_test_menus();
    // Points the module's temporary file into the test's own directory, so that temp_files() can
    // count what is left there. dir is ready once the base set-up has run.
    shell::program().startup.temp_directory = dir.path().string();
  }
  void TearDown() override {
    // The module's state lives outside the fixture, so it is reset here, before the base takes the
    // program down, and the next test starts with a closed ADC test.
    qa::reset_adc_test();
    CommandTest::TearDown();
  }

  // A pulser plateau on channels 200..3799 of 4096 with 10-channel ramps and a
  // sine pattern of 0.4 % over 128 channels, and one low channel at 2000.
  void load_pulser() {
    spec.channels = 4096;
    for (int c = 0; c < 4096; ++c) {
      double v = 0.0;
      // The ramps meet the plateau at full height: channel 190 gets 4000 and 199 gets 40000; on
      // the far side 3800 gets 40000 and 3809 gets 4000. Channels outside the ramps stay at zero.
      if (c >= 200 && c <= 3799) v = 40000.0 * (1.0 + 0.004 * std::sin(2.0 * 3.14159265358979 * c / 128.0));
      else if (c >= 190 && c < 200) v = 4000.0 * (c - 189);
      else if (c > 3799 && c <= 3809) v = 4000.0 * (3810 - c);
      spec.counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(std::lround(v));
    }
    // 38000 lies about 5 % below the plateau, while the sine moves it by at most 160 counts (0.4
    // %), so channel 2000 is the extreme by a wide margin.
    spec.counts[2000] = 38000;
    view::set_display_group(0);
  }
  void enter() { keys({"alt+o", "q", "a"}); }
  std::string readout() const { return text_at(layout::readout_x, layout::readout_y, 30, colour::blue); }
  std::string panel(int y, int cells = 15) const { return text_at(platform::max_x - 121, y, cells); }
  std::size_t temp_files() const {
    std::size_t n = 0;
    // Looks at the top level of the directory, and the extension must match in upper case.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      n += e.path().extension() == ".TMP";
    return n;
  }
};

TEST_F(AdcTestCommands, EntryShowsTheDifferentialDisplayOnTheExtreme) {
  load_pulser();
  // Switched on beforehand so that the test can see entry turn it off and Return bring it back.
  view::state().log_scale = true;
  enter();
  at([&] {
    const qa::AdcTestView v = qa::adc_test_view();
    ASSERT_TRUE(v.open);
    EXPECT_FALSE(v.integral);
    EXPECT_EQ(view::state().mode, view::mode_adc_test);
    EXPECT_TRUE(view::state().expanded);
    EXPECT_FALSE(view::state().log_scale);
    EXPECT_EQ(ui::help_context(), qa::adc_test_help_topic);
    EXPECT_EQ(ui::current_menu_set(), &shell::adc_test_menu_set());
    // The region found must lie strictly inside the plateau 200..3799; a ramp channel inside it
    // would be a larger extreme than channel 2000.
    EXPECT_GT(v.left, 200);
    EXPECT_LT(v.right, 3799);
    EXPECT_EQ(v.differential.extreme_channel, 2000);
    EXPECT_TRUE(v.differential.reports_negative);
    EXPECT_EQ(view::state().cursor_channel, 2000);
    // 100 (n/avg - 1) at the cursor.
    char expected[64];
    // Channels count from 0 in the code and from 1 on the screen, so cursor 2000 reads 2001. With
    // an average of 40000 the value would be 100 * (0.95 - 1) = -5.000 %.
    std::snprintf(expected, sizeof expected, "CURSOR: 2001 CH    %6.3f%%", 100.0 * (38000.0 / v.differential.avg - 1.0));
    EXPECT_EQ(readout().substr(0, std::string(expected).size()), expected);
    // The blue panel from row 40 down, and the dark-grey band in the full view.
    EXPECT_EQ(platform::screen().at(platform::max_x - 2, 45), colour::blue);
    EXPECT_EQ(text_at(529, 48, 12), "DIFFERENTIAL");
    // A lower bound rather than an exact pixel count, so small changes in the drawing do not break
    // the test.
    EXPECT_GT(count(colour::dark_grey, 1, layout::lower_full_top, layout::area_right, layout::area_bottom), 512);
    save_picture("adc_test_differential");
  });
  keys({"right"});
  at([&] { EXPECT_EQ(readout().substr(0, 18), "CURSOR: 2002 CH   "); });
  keys({"alt+r"});
  at([&] {
    EXPECT_FALSE(qa::adc_test_view().open);
    EXPECT_EQ(view::state().mode, view::mode_spectrum);
    EXPECT_TRUE(view::state().log_scale) << "the view flags come back";
    EXPECT_FALSE(view::state().expanded);
    EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
  });
  run();
}

TEST_F(AdcTestCommands, NoPulserSpectrumKeepsTheViewAsItWas) {
  spec.channels = 4096;
  // Counts alternating between 0 and 1 offer no pulser plateau, so entry has to be refused.
  for (int c = 0; c < 4096; ++c) spec.counts[static_cast<std::size_t>(c)] = c % 2;
  view::set_display_group(0);
  // Set before the attempt, so that a refused entry which still altered the view flags would show.
  view::state().line_drawing = true;
  enter();
  at([&] {
    EXPECT_FALSE(qa::adc_test_view().open);
    EXPECT_EQ(view::state().mode, view::mode_spectrum);
    EXPECT_TRUE(view::state().line_drawing);
    EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
  });
  run();
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().back().text, "No pulser spectrum loaded!");
  EXPECT_EQ(messages.messages().back().kind, platform::message_error);
}

TEST_F(AdcTestCommands, IntegralDisplayKeepsItsCurveInATemporaryFileUntilReturn) {
  load_pulser();
  enter();
  keys({"alt+l", "i"});
  at([&] {
    const qa::AdcTestView v = qa::adc_test_view();
    ASSERT_TRUE(v.integral);
    EXPECT_FALSE(view::state().expanded);
    EXPECT_EQ(temp_files(), 1u);
    // Eight bytes for each curve point from L to R + 1, which makes R - L + 2 points. L = 1000 and
    // R = 3000 would give 2002 points and 16016 bytes.
    EXPECT_EQ(std::filesystem::file_size(v.temp_path), 8u * (v.right - v.left + 2));
    EXPECT_EQ(v.cursor, v.left);
    EXPECT_EQ(text_at(545, 48, 8), "INTEGRAL");
    EXPECT_GT(count(colour::yellow, 1, 12, layout::area_right, layout::area_bottom), 400);
    save_picture("adc_test_integral");
  });
  keys({"left"});
  at([&] { EXPECT_EQ(qa::adc_test_view().cursor, qa::adc_test_view().left) << "held at L"; });
  keys({"right", "right"});
  at([&] {
    const qa::AdcTestView v = qa::adc_test_view();
    EXPECT_EQ(v.cursor, v.left + 2);
    char expected[64];
    // The cursor stands at L + 2, which the screen shows one higher as L + 3, while value() takes
    // the index counted from 0.
    std::snprintf(expected, sizeof expected, "CURSOR: %d CH    %6.3f ch", v.left + 3, v.curve.value(v.left + 2));
    EXPECT_EQ(readout().substr(0, std::string(expected).size()), expected);
  });
  // A press far right goes to R + 1, the whole running sum plus the baseline.
  display.push_click(510, 200);
  at([&] {
    const qa::AdcTestView v = qa::adc_test_view();
    EXPECT_EQ(v.cursor, v.right + 1);
    EXPECT_NEAR(v.curve.value(v.right + 1), v.curve.q.back() + v.curve.b1 * (v.right + 1) + v.curve.b0, 1e-12);
  });
  keys({"alt+r"});
  at([&] { EXPECT_EQ(temp_files(), 0u) << "Return deletes the temporary file"; });
  run();
}

TEST_F(AdcTestCommands, UserDefinedBaselineAsksForIntersectionsAndKeepsThem) {
  load_pulser();
  enter();
  keys({"alt+s", "b", "u"});
  // Filled by the first at() block and used by the later one, so they are declared outside both
  // and captured by reference.
  double i1 = 0, i2 = 0;
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "INTERSECTIONS");
    i1 = qa::baseline_settings().i1;
    i2 = qa::baseline_settings().i2;
    EXPECT_LT(i1, i2);
  });
  // Accepts the proposed intersections unchanged, so the baseline must pass through the i1 and i2
  // read above.
  keys({"enter"});
  at([&] {
    ASSERT_TRUE(qa::adc_test_view().integral);
    EXPECT_EQ(qa::baseline_settings().mode, qa::BaselineMode::user_defined);
    const qa::AdcIntegral& g = qa::adc_test_view().curve;
    // The intersections count channels from 1 and value() from 0: an i1 of 300 is looked up at
    // 299. The curve has the baseline included, so it is zero where the two meet.
    EXPECT_NEAR(g.value(static_cast<int>(i1) - 1), 0.0, 1e-9);
    EXPECT_NEAR(g.value(static_cast<int>(i2) - 1), 0.0, 1e-9);
  });
  // "Integral" again: the dialog shows the last values; wrong ones are refused.
  keys({"alt+l", "i"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "INTERSECTIONS");
  });
  // Empties the first field, so that the entry is 5 and not 5 added to the old number.
  keys({"ctrl+y"});
  type("5");
  keys({"enter"});
  at([&] { EXPECT_EQ(top(), nullptr); });
  run();
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().back().text, "Wrong values! Try again!");
  EXPECT_EQ(qa::baseline_settings().mode, qa::BaselineMode::user_defined);
}

TEST_F(AdcTestCommands, RegionChangeInTheIntegralDisplayReturnsToOptimum) {
  load_pulser();
  enter();
  // Moves the baseline away from optimum first; otherwise the change back to optimum checked below
  // could not be seen. This choice also brings up the integral display, as no other key here asks
  // for it.
  keys({"alt+s", "b", "l"});
  at([&] { EXPECT_EQ(qa::baseline_settings().mode, qa::BaselineMode::linear_fit); });
  keys({"alt+s", "r"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "REGION");
  });
  keys({"ctrl+y"});
  type("1001");
  keys({"tab", "ctrl+y"});
  type("3001");
  keys({"enter"});
  at([&] {
    const qa::AdcTestView v = qa::adc_test_view();
    // The dialog counts channels from 1, so 1001 and 3001 become 1000 and 3000.
    EXPECT_EQ(v.left, 1000);
    EXPECT_EQ(v.right, 3000);
    EXPECT_TRUE(v.integral);
    EXPECT_EQ(qa::baseline_settings().mode, qa::BaselineMode::optimum);
  });
  // Left not below right: refused, the region stays.
  keys({"alt+s", "r", "ctrl+y"});
  // The right field still holds 3001, so this is the edge case of equal bounds: left must be
  // strictly below right.
  type("3001");
  keys({"enter"});
  at([&] {
    EXPECT_EQ(qa::adc_test_view().left, 1000);
    EXPECT_EQ(qa::adc_test_view().right, 3000);
  });
  run();
  EXPECT_EQ(messages.messages().back().text, "Wrong values! Try again!");
}

TEST_F(AdcTestCommands, IntegralWithoutATemporaryFileWarnsAndTheTestStaysOpen) {
  load_pulser();
  // Replaces the directory given in SetUp with one that does not exist, so creating the file
  // fails. The differential display needs no such file and must stay usable.
  shell::program().startup.temp_directory = (dir.path() / "no-such-folder").string();
  enter();
  keys({"alt+l", "i"});
  at([&] {
    EXPECT_TRUE(qa::adc_test_view().open);
    EXPECT_FALSE(qa::adc_test_view().integral);
  });
  run();
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().back().text, "Cannot create temporary file!");
  EXPECT_EQ(messages.messages().back().kind, platform::message_warning);
}

}  // namespace
