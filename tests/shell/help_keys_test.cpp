// F1 and the Help menu of the running program open the help viewer on the built
// help file at the current help context, and Esc brings back exactly the screen
// that was there. Pictures of the viewer are written for people to look at.
#include <gtest/gtest.h>

#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "shell/main_loop.h"
#include "shell/module_menus.h"
#include "ui/menu_engine.h"
#include "shell/program_loop.h"
#include "shell/program_state.h"
#include "platform/report_message.h"
#include "support/ui/session.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/window.h"

namespace {

using testing_support::SessionTest;

std::vector<std::uint8_t> screen_pixels() {
  const std::uint8_t* p = platform::screen().data();
  return {p, p + platform::screen_width * platform::screen_height};
}

std::string picture(const std::string& name) {
  return std::string(KORVALIN_BIN_DIR) + "/../screens/" + name + ".png";
}

class HelpKeys : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The built help file lies beside the test programs.
    shell::program().startup.program_directory = KORVALIN_BIN_DIR;
  }
  // Checks, when the queue gets there, that the help window shows `topic`.
  void expect_topic(int topic, const std::string& shot = "") {
    at_this_point([topic] {
      ASSERT_NE(ui::current_help_window(), nullptr);
      EXPECT_EQ(ui::current_help_window()->current_topic(), topic);
    });
    if (!shot.empty()) display.push_shot(picture(shot));
  }
  // Remembers the screen now, to compare with it later.
  void remember_screen() {
    at_this_point([this] { saved = screen_pixels(); });
  }
  void expect_screen_unchanged(const char* what) {
    at_this_point([this, what] { EXPECT_TRUE(screen_pixels() == saved) << what; });
  }
  std::vector<std::uint8_t> saved;
};

TEST_F(HelpKeys, F1AndTheHelpMenuOpenTheTopicOfWhatIsOnTheScreen) {
  platform::MessageRecorder messages;
  start();
  display.push_key("x");  // clears the start screen
  // F1 on the main screen: the main context, topic 1.
  remember_screen();
  display.push_key("f1");
  expect_topic(1, "help_contents");
  display.push_key("esc");
  expect_screen_unchanged("after F1 on the main screen");

  // F1 in a pull-down: the topic of the highlighted item.
  display.push_key("alt+f");
  remember_screen();
  display.push_key("f1");
  expect_topic(101, "help_file_open");
  // A link from there, and Back.
  display.push_key("right");
  display.push_key("enter");
  expect_topic(303);
  display.push_key("backspace");
  expect_topic(101);
  display.push_key("esc");
  expect_screen_unchanged("after F1 in the File menu");
  display.push_key("down");
  display.push_key("f1");
  expect_topic(113);
  display.push_key("esc");
  display.push_key("esc");

  // Alt+H: Contents and About.
  display.push_key("alt+h");
  display.push_key("c");
  expect_topic(1);
  display.push_key("esc");
  display.push_key("alt+h");
  display.push_key("a");
  at_this_point([] {
    ASSERT_NE(ui::top_window(), nullptr);
    EXPECT_EQ(ui::top_window()->title(), "ABOUT KORVALIN-PC");
  });
  display.push_shot(picture("help_about"));
  display.push_key("f1");
  expect_topic(213);
  display.push_key("esc");
  display.push_key("enter");
  at_this_point([] { EXPECT_EQ(ui::open_window_count(), 0); });
  shell::run_main_loop();
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(HelpKeys, AltHInAModuleOpensTheModulesPage) {
  platform::MessageRecorder messages;
  start();
  display.push_key("x");
  const struct {
    ui::MenuSet& set;
    int topic;
  } modules[] = {{shell::eval_menu_set(), 11},       {shell::adc_test_menu_set(), 19},
                 {shell::efficiency_menu_set(), 52}, {shell::nonlinearity_menu_set(), 33},
                 {shell::resolution_menu_set(), 134}, {shell::nuclide_menu_set(), 154}};
  for (const auto& m : modules) {
    at_this_point([&m] { ui::install_menu_set(m.set); });
    display.push_key("alt+h");
    expect_topic(m.topic);
    display.push_key("esc");
    at_this_point([] { ui::restore_menu_set(); });
  }
  shell::run_main_loop();
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
