#include "ui/menu_engine.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/run_state.h"
#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/scan_codes.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "ui/help.h"
#include "ui/hot_keys.h"

namespace ui {
namespace {

using platform::screen;
namespace colour = platform::colour;
namespace scan = platform::scan;

// Commands of the test menus record what ran and what the screen showed then.
std::vector<int> calls;
int pixel_at_command = -1;
void record(int argument) {
  calls.push_back(argument);
  pixel_at_command = screen().at(20, 30);
}

// A display that notes where the menus were when the beep sounded.
class WatchedDisplay : public platform::HeadlessDisplay {
 public:
  void beep(int hz, int ms) override {
    HeadlessDisplay::beep(hz, ms);
    pixel_at_beep = screen().at(20, 30);
  }
  int pixel_at_beep = -1;
};

// A small set: Alpha opens pull-down 0 (One, Two, More -> pull-down 1 with
// Deep), Beta runs a command, Gamma is disabled.
MenuBarEntry test_bar[3];
MenuItem test_items[2 * 4];
MenuSet test_set{test_bar, 3, test_items, 2, 4};

void build_test_set() {
  test_bar[0] = bar_entry("Alpha", 'A', open_pulldown_action, 0, 40);
  test_bar[1] = bar_entry("Beta", 'B', record, 2, 41);
  test_bar[2] = bar_entry("Gamma", 'G', disabled_action, 0, 42);
  for (MenuItem& i : test_items) i = MenuItem{};
  test_items[0] = menu_item("One", 'O', record, 10, 50);
  test_items[1] = menu_item("Two", 'T', record, 11, 0);
  test_items[2] = menu_item("More", 'M', open_pulldown_action, 1, 52);
  test_items[3] = menu_item("Off", 'f', disabled_action, 0, 53);
  test_items[4] = menu_item("Deep", 'D', record, 20, 0);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::reset_run_state();
    platform::attach_display(&display);
    screen().reset();
    calls.clear();
    pixel_at_command = -1;
    build_test_set();
  }
  void TearDown() override {
    app::reset_run_state();
  }
  void use(MenuSet& set) {
    reset_menus(&set);
    draw_menu_bar();
  }
  // Queues a look at the screen at this point of the input.
  void at_this_point(std::function<void()> check) { display.push_action(std::move(check)); }
  int px(int x, int y) { return screen().at(x, y); }
  // Colours found in a rectangle.
  std::set<int> colours_in(int x1, int y1, int x2, int y2) {
    std::set<int> s;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) s.insert(px(x, y));
    return s;
  }
  WatchedDisplay display;
};

TEST_F(MenuTest, BarEntriesGetTheirPlaceAndHotLettersWhenDrawn) {
  use(shell::main_menu_set());
  const MenuSet& set = shell::main_menu_set();
  const int x[] = {0, 48, 120, 160, 208, 280};
  const int width[] = {48, 72, 40, 48, 72, 48};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(set.bar[i].x, x[i]) << set.bar[i].label;
    EXPECT_EQ(set.bar[i].width, width[i]) << set.bar[i].label;
  }
  EXPECT_EQ(px(600, 0), colour::light_grey);
  EXPECT_EQ(px(600, 11), colour::light_grey);
  EXPECT_EQ(px(600, 12), 0);
  EXPECT_TRUE(colours_in(8, 2, 15, 9).count(colour::red));  // the F of File
  EXPECT_FALSE(colours_in(16, 2, 23, 9).count(colour::red));
  EXPECT_TRUE(colours_in(16, 2, 23, 9).count(colour::black));
  // Eval starts disabled: dark grey, no red letter.
  EXPECT_TRUE(colours_in(168, 2, 175, 9).count(colour::dark_grey));
  EXPECT_FALSE(colours_in(168, 2, 199, 9).count(colour::red));
  EXPECT_FALSE(colours_in(168, 2, 199, 9).count(colour::black));
}

TEST_F(MenuTest, AltFOpensTheFilePulldownAtTheEntryWithItsFirstItemHighlighted) {
  use(shell::main_menu_set());
  at_this_point([&] {
    EXPECT_EQ(px(1, 1), colour::light_green);  // File highlighted
    // Box x 0..72, y 12..64 (three items, longest label 5).
    EXPECT_EQ(px(1, 13), colour::light_grey);
    EXPECT_EQ(px(72, 64), colour::light_grey);
    EXPECT_EQ(px(73, 64), 0);
    EXPECT_EQ(px(4, 40), colour::black);   // frame 4 pixels inside
    EXPECT_EQ(px(68, 40), colour::black);
    EXPECT_EQ(px(9, 21), colour::black);   // Open is disabled: highlighted in black
    EXPECT_TRUE(colours_in(16, 46, 23, 53).count(colour::red));  // E of Exit
    EXPECT_EQ(help_context(), 101);
  });
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::alt_f));
  EXPECT_EQ(px(1, 13), 0);  // the screen under it came back
  EXPECT_EQ(px(1, 1), colour::light_grey);
  EXPECT_EQ(help_context(), 1);
  EXPECT_EQ(display.beep_count(), 0);
}

TEST_F(MenuTest, AcceleratorsRunEnabledBarEntriesOnly) {
  use(shell::main_menu_set());
  // Alt+E with Eval disabled: not handled.
  EXPECT_FALSE(menu_accelerator(scan::e));
  // Alt+W: no bar entry has W.
  EXPECT_FALSE(menu_accelerator(scan::w));
  EXPECT_FALSE(menu_accelerator(scan::home));
  // Eval enabled: Alt+E runs its command at once, without a pull-down.
  set_entry_action(*find_bar_entry(shell::main_menu_set(), "Eval"), record, 7);
  draw_menu_bar();
  EXPECT_TRUE(menu_accelerator(scan::e));
  EXPECT_EQ(calls, std::vector<int>{7});
  EXPECT_EQ(display.beep_count(), 0);
}

TEST_F(MenuTest, AcceleratorLettersFollowTheKeyboardRows) {
  const std::pair<int, char> cases[] = {{120, '1'}, {128, '9'}, {129, '0'}, {16, 'q'}, {25, 'p'}, {30, 'a'},
                                        {38, 'l'},  {44, 'z'},  {50, 'm'},  {26, 0},   {51, 0},   {130, 0}};
  for (auto [code, letter] : cases) EXPECT_EQ(accelerator_letter(static_cast<std::uint8_t>(code)), letter) << code;
  build_test_set();
  test_bar[0] = bar_entry("1 first", '1', record, 1, 0);
  use(test_set);
  EXPECT_TRUE(menu_accelerator(scan::alt_1));  // Alt+digit
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(MenuTest, F10HighlightsTheCurrentEntryWithoutOpeningItAndEnterOpensIt) {
  use(shell::main_menu_set());
  display.push_key("alt+o");
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::o));  // Alt+O (scan 24)
  EXPECT_EQ(current_bar_entry(), 4);
  at_this_point([&] {
    EXPECT_EQ(px(210, 1), colour::light_green);  // Options highlighted
    EXPECT_EQ(px(210, 13), 0);                   // nothing open
    EXPECT_EQ(help_context(), 127);
  });
  display.push_key("enter");
  at_this_point([&] { EXPECT_EQ(px(210, 13), colour::light_grey); });
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::f10));
  EXPECT_EQ(px(210, 13), 0);
}

TEST_F(MenuTest, ADisabledItemsLetterBeepsOnlyOnceTheMenusAreClosed) {
  use(shell::main_menu_set());
  display.push_key("o");  // Open is disabled
  EXPECT_TRUE(menu_accelerator(scan::alt_f));
  EXPECT_EQ(display.beep_count(), 1);
  EXPECT_EQ(display.pixel_at_beep, 0);  // the pull-down was gone when it beeped
  // The same for Enter on a disabled bar entry reached with the arrows.
  display.push_key("right");
  display.push_key("right");
  display.push_key("right");  // Eval: no pull-down, only highlighted
  at_this_point([&] {
    EXPECT_EQ(px(162, 1), colour::light_green);
    EXPECT_EQ(display.beep_count(), 1);
  });
  display.push_key("enter");
  EXPECT_TRUE(menu_accelerator(scan::f10));
  EXPECT_EQ(display.beep_count(), 2);
}

TEST_F(MenuTest, PulldownsAreKeptOnTheScreenEndingOnePixelBeforeTheEdge) {
  use(shell::main_menu_set());
  // File's box is 72 x 52.
  set_pulldown_position(600, 12);
  at_this_point([&] {
    EXPECT_EQ(px(638, 20), colour::light_grey);
    EXPECT_EQ(px(639, 20), 0);
    EXPECT_EQ(px(566, 20), colour::light_grey);
    EXPECT_EQ(px(565, 20), 0);
  });
  display.push_key("esc");
  run_pulldown(shell::pulldown_file);
  set_pulldown_position(10, 450);
  at_this_point([&] {
    EXPECT_EQ(px(20, 478), colour::light_grey);
    EXPECT_EQ(px(20, 479), 0);
    EXPECT_EQ(px(20, 426), colour::light_grey);
    EXPECT_EQ(px(20, 425), 0);
  });
  display.push_key("esc");
  run_pulldown(shell::pulldown_file);
  EXPECT_EQ(px(638, 20), 0);
}

TEST_F(MenuTest, OneClickOnAnotherBarEntryClosesTheOpenPulldownAndOpensThatEntry) {
  use(shell::main_menu_set());
  display.push_click(60, 5);  // on Display
  at_this_point([&] {
    EXPECT_EQ(px(50, 1), colour::light_green);
    EXPECT_EQ(px(1, 1), colour::light_grey);
    EXPECT_EQ(px(49, 13), colour::light_grey);  // Display's box starts at x 48
    EXPECT_EQ(px(1, 13), 0);                    // File's box is gone
    EXPECT_EQ(help_context(), 116);
  });
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::alt_f));
  EXPECT_EQ(current_bar_entry(), 1);
  // A press outside every menu closes them all.
  display.push_click(300, 300);
  EXPECT_TRUE(menu_bar_click(10, 5));
  EXPECT_EQ(px(1, 13), 0);
  EXPECT_EQ(px(1, 1), colour::light_grey);
  // Presses below the bar or past its last entry are not the bar's.
  EXPECT_FALSE(menu_bar_click(10, 12));
  EXPECT_FALSE(menu_bar_click(500, 5));
}

TEST_F(MenuTest, ClickingAnItemRunsItAndTheCommandFindsTheScreenRestored) {
  build_test_set();
  use(test_set);
  platform::set_fill_style(screen(), platform::FillStyle::solid, colour::cyan);
  platform::bar(screen(), 0, 12, 200, 100);
  draw_menu_bar();
  // Alpha's box: x 0..64, items at y 20..31, 32..43, 44..55.
  display.push_click(30, 35);  // Two
  EXPECT_TRUE(menu_bar_click(5, 5));
  EXPECT_EQ(calls, std::vector<int>{11});
  EXPECT_EQ(pixel_at_command, colour::cyan);
}

TEST_F(MenuTest, LeftAndRightMoveAcrossTheBarWrappingAndOpenTheNeighbour) {
  use(shell::main_menu_set());
  display.push_key("right");
  at_this_point([&] {
    EXPECT_EQ(px(50, 1), colour::light_green);
    EXPECT_EQ(px(49, 13), colour::light_grey);
  });
  display.push_key("left");
  display.push_key("left");  // from File to Help, wrapping
  at_this_point([&] {
    EXPECT_EQ(px(282, 1), colour::light_green);
    EXPECT_EQ(px(281, 13), colour::light_grey);
    EXPECT_EQ(help_context(), 131);
  });
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::alt_f));
  EXPECT_EQ(current_bar_entry(), 5);
}

TEST_F(MenuTest, EscClosesANestedPulldownAloneAndAFirstLevelOneEndsTheBar) {
  use(shell::main_menu_set());
  shell::adjust_main_menus(config::Configuration{});
  draw_menu_bar();
  display.push_key("q");
  at_this_point([&] {
    // Options box: x 208..352 (longest label 14); the nested box at the parent's
    // right edge, 18 below the parent's top for the first item.
    EXPECT_EQ(px(353, 31), colour::light_grey);
    EXPECT_EQ(px(353, 29), 0);
    EXPECT_EQ(help_context(), 19);
  });
  display.push_key("esc");
  at_this_point([&] {
    EXPECT_EQ(px(353, 31), 0);
    EXPECT_EQ(px(210, 13), colour::light_grey);
    EXPECT_EQ(help_context(), 128);
  });
  display.push_key("down");
  display.push_key("down");
  display.push_key("enter");  // Dual LFC, item 2: nested box at y 12 + 24 + 18
  at_this_point([&] {
    EXPECT_EQ(px(353, 55), colour::light_grey);
    EXPECT_EQ(px(353, 53), 0);
  });
  display.push_key("esc");
  display.push_key("esc");
  at_this_point([&] { ADD_FAILURE() << "the bar should have stopped with the first-level Esc"; });
  EXPECT_TRUE(menu_accelerator(scan::o));  // Alt+O
  EXPECT_EQ(px(210, 13), 0);
  EXPECT_EQ(px(210, 1), colour::light_grey);
}

TEST_F(MenuTest, HelpContextFollowsTheHighlightAndF1AndAltPWorkInsideMenus) {
  build_test_set();
  use(test_set);
  std::vector<int> topics;
  set_help_viewer([&](int topic) { topics.push_back(topic); });
  int dumps = 0;
  set_screen_dump([&] { ++dumps; });
  display.push_key("f1");  // One: 50
  display.push_key("up");  // Off: 53
  display.push_key("f1");
  display.push_key("up");  // More: 52
  display.push_key("up");  // Two has no topic: its pull-down's first item's, 50
  display.push_key("f1");
  display.push_key("alt+p");
  at_this_point([&] {
    EXPECT_EQ(dumps, 1);
    EXPECT_EQ(px(1, 13), colour::light_grey);  // still open
  });
  display.push_key("down");  // More
  display.push_key("m");     // opens Deep: no topic of its own or of its first item
  display.push_key("f1");
  display.push_key("esc");
  display.push_key("f1");
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::a));
  EXPECT_EQ(help_context(), 1);
  display.push_key("f1");
  display.push_key("esc");
  EXPECT_TRUE(menu_accelerator(scan::f10));
  EXPECT_EQ(topics, (std::vector<int>{50, 53, 50, 52, 52, 40}));
  EXPECT_EQ(help_context(), 1);
  EXPECT_TRUE(calls.empty());
  set_help_viewer(nullptr);
}

TEST_F(MenuTest, ChoosingANestedItemClosesEveryMenuBeforeItsCommand) {
  build_test_set();
  use(test_set);
  platform::set_fill_style(screen(), platform::FillStyle::solid, colour::magenta);
  platform::bar(screen(), 0, 12, 300, 200);
  display.push_key("M");  // hot letters compare without regard to case
  display.push_key("d");
  EXPECT_TRUE(menu_accelerator(scan::a));
  EXPECT_EQ(calls, std::vector<int>{20});
  EXPECT_EQ(pixel_at_command, colour::magenta);
  // A key that matches no item is ignored; a disabled item's letter still selects it.
  display.push_key("z");
  display.push_key("f");
  EXPECT_TRUE(menu_accelerator(scan::a));
  EXPECT_EQ(display.beep_count(), 1);
  // On the bar, the disabled Gamma: skipped by Alt+G, but its letter selects it inside the bar.
  EXPECT_FALSE(menu_accelerator(scan::g));
  display.push_key("g");
  EXPECT_TRUE(menu_accelerator(scan::f10));
  EXPECT_EQ(display.beep_count(), 2);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MenuTest, WriteIsGreyUntilASpectrumHasBeenRead) {
  use(shell::main_menu_set());
  auto write_label_colours = [&] { return colours_in(16, 34, 55, 41); };
  at_this_point([&] {
    EXPECT_TRUE(write_label_colours().count(colour::dark_grey));
    EXPECT_FALSE(write_label_colours().count(colour::red));
  });
  display.push_key("esc");
  menu_accelerator(scan::alt_f);
  shell::enable_write_menu();
  at_this_point([&] {
    EXPECT_TRUE(write_label_colours().count(colour::black));
    EXPECT_TRUE(write_label_colours().count(colour::red));
  });
  display.push_key("w");
  at_this_point([&] {  // Write's pull-down, at File's right edge, 12 + 12 + 18 down
    EXPECT_EQ(px(73, 43), colour::light_grey);
    EXPECT_EQ(px(73, 41), 0);
  });
  display.push_key("esc");
  display.push_key("esc");
  menu_accelerator(scan::alt_f);
}

TEST_F(MenuTest, ModulesInstallTheirSetAndRestoreTheMainOne) {
  use(shell::main_menu_set());
  display.push_key("alt+h");
  display.push_key("esc");
  menu_accelerator(scan::h);  // current entry: Help
  install_menu_set(shell::eval_menu_set());
  EXPECT_EQ(current_menu_set(), &shell::eval_menu_set());
  EXPECT_EQ(current_bar_entry(), 0);
  EXPECT_STREQ(shell::eval_menu_set().bar[0].label, "Return");
  EXPECT_TRUE(colours_in(8, 2, 15, 9).count(colour::dark_grey));  // Return: not wired yet
  install_menu_set(shell::adc_test_menu_set());
  restore_menu_set();
  EXPECT_EQ(current_menu_set(), &shell::eval_menu_set());
  restore_menu_set();
  EXPECT_EQ(current_menu_set(), &shell::main_menu_set());
  EXPECT_EQ(current_bar_entry(), 5);
  EXPECT_TRUE(colours_in(8, 2, 15, 9).count(colour::red));  // File's F again
  restore_menu_set();  // nothing left to restore
  EXPECT_EQ(current_menu_set(), &shell::main_menu_set());
}

}  // namespace
}  // namespace ui
