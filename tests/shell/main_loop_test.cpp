/*
 * Feeds scripted keys, clicks and in-between checks through a queue to the shell's main loop, then
 * compares the spectrum area's log of calls with the expected order. Configuration text, the
 * command line request and the spectrum loader are set before start(), because startup reads them
 * there. Input is queued next, and run_main_loop() works through it, so a check given to
 * at_this_point() sees the state left by the input queued ahead of it. Most logs open with "start"
 * and close with "release", which shows that leaving the loop lets go of the area.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/scan_codes.h"
#include "shell/main_menus.h"
#include "shell/program_loop.h"
#include "shell/program_state.h"
#include "platform/report_message.h"
#include "shell/start_screen.h"
#include "support/ui/session.h"
#include "ui/help.h"
#include "ui/menu_set.h"

namespace {

using testing_support::SessionTest;
namespace colour = platform::colour;
using Strings = std::vector<std::string>;

// Tests take more than 500 yellow pixels as the start screen being up and 0 as it being cleared.
// The rectangle begins at column 1 and row 12, leaving out the axis line in column 0 and the menu
// bar in rows 0 to 11.
class MainLoop : public SessionTest {
 protected:
  // Yellow pixels of the start screen's title and version in the spectrum area.
  int start_screen_pixels() const { return count(colour::yellow, 1, 12, shell::spectrum_right, shell::spectrum_bottom); }
};

TEST_F(MainLoop, HelpAndScreenDumpKeepTheStartScreenAndTheFirstOtherKeyClearsIt) {
  platform::MessageRecorder messages;
  start();
  ASSERT_GT(start_screen_pixels(), 500);
  // F1 opens the help window (empty here: the test's program directory holds
  // no help file); Esc closes it and the start screen is still there.
  display.push_key("f1");
  display.push_key("esc");
  display.push_key("alt+p");
  // Runs after F1, Esc and Alt+P but before "x", so it shows that none of those three used up the
  // first event.
  at_this_point([&] {
    EXPECT_GT(start_screen_pixels(), 500);
    EXPECT_EQ(ui::last_help_topic(), 1);  // the help context of the main loop
    EXPECT_EQ(messages.texts(), (Strings{"Error loading help file!", "Screen saved to tmp00001.BMP.\n(Directory: '" +
                                                                         dir.path().string() + "')"}));
    EXPECT_EQ(shell::shell_state().first_event, shell::first_event_start_screen);
    EXPECT_TRUE(platform::pointer_visible());
  });
  display.push_key("x");
  at_this_point([&] {
    EXPECT_EQ(start_screen_pixels(), 0);
    EXPECT_EQ(shell::shell_state().first_event, 0u);
    // The axis line fills column 0 from row 12 to the bottom row inclusive: with the bottom at 467
    // that is 467 - 11 = 456 pixels. Clearing the start screen must leave it whole.
    EXPECT_EQ(count(colour::white, 0, 12, 0, shell::spectrum_bottom), shell::spectrum_bottom - 11);  // axis line kept
  });
  shell::run_main_loop();
  // F1, Esc and Alt+P are missing from the log because they are handled before the area is offered
  // a character.
  EXPECT_EQ(area.log, (Strings{"start", "char x", "release"}));
  // A 640 x 480 picture at two pixels a byte takes 153600 bytes; the headers (54) and 16 palette
  // entries of 4 bytes (64) make 153718.
  EXPECT_EQ(testing_support::read_file(dir.file("tmp00001.BMP")).size(), 153718u);
}

TEST_F(MainLoop, AClickTheSpectrumAreaTakesKeepsTheStartScreenAnyOtherClickClearsIt) {
  start();
  area.take_clicks = true;
  display.push_click(100, 200);
  at_this_point([&] {
    EXPECT_GT(start_screen_pixels(), 500);
    area.take_clicks = false;
  });
  display.push_click(100, 470);  // the status line
  at_this_point([&] { EXPECT_EQ(start_screen_pixels(), 0); });
  shell::run_main_loop();
  // The area is offered both clicks first; only the one it declines goes on to the status line.
  EXPECT_EQ(area.log, (Strings{"start", "click 100 200", "click 100 470", "status 100 470", "release"}));
  EXPECT_EQ(shell::shell_state().last_mouse_column, 100);
}

TEST_F(MainLoop, MenuBarClicksComeBeforeTheStatusLine) {
  start();
  display.push_click(10, 5);  // File
  // The pixel just below the bar is black on an empty screen, so light grey there means the File
  // pull-down is open.
  at_this_point([&] { EXPECT_EQ(platform::screen().at(1, 13), colour::light_grey); });
  display.push_key("esc");
  display.push_click(600, 5);  // on the bar but on no entry: offered to the status line
  shell::run_main_loop();
  // The click on File has no "status" entry because the menu bar took it after the area declined
  // it.
  EXPECT_EQ(area.log, (Strings{"start", "click 10 5", "click 600 5", "status 600 5", "release"}));
}

TEST_F(MainLoop, ExpandedViewFromTheConfigurationWaitsForTheFirstEvent) {
  write_configuration("[qelt initial]\nexpanddrawing = on\n");
  platform::MessageRecorder messages;  // the test's program directory holds no help file
  start();
  EXPECT_EQ(shell::shell_state().first_event, shell::first_event_start_screen | shell::first_event_expand);
  display.push_key("f1");
  display.push_key("esc");  // closes the help window
  at_this_point([&] { EXPECT_EQ(area.log, Strings{"start"}); });
  display.push_key("a");
  display.push_key("b");
  shell::run_main_loop();
  // The expanded view is drawn once, ahead of the first key's own handling, and "b" does not
  // repeat it.
  EXPECT_EQ(area.log, (Strings{"start", "expand", "char a", "char b", "release"}));
}

TEST_F(MainLoop, CharacterKeysGoToTheViewAndCommitAMarkingUnlessTheyExtendedIt) {
  start();
  area.marking = true;
  area.character_answer = 2;  // the key extended the marking
  display.push_key(",");
  // With answer 1 the key did not extend the marking, so the commit follows "char a".
  at_this_point([&] { area.character_answer = 1; });
  display.push_key("a");
  // Sets a marking again so that the extended key has one to commit. Here the commit comes before
  // the key is passed on, the reverse of the order for characters.
  at_this_point([&] { area.marking = true; });
  display.push_key("left");  // an extended key commits first
  display.push_key("alt+w");  // no bar entry has W: the view's extended keys get it
  display.push_key("alt+f");  // the accelerators take it: the view does not see it
  display.push_key("esc");
  shell::run_main_loop();
  EXPECT_EQ(area.log, (Strings{"start", "char ,", "char a", "commit", "commit", "extended 75", "extended 17",
                               "release"}));
}

TEST_F(MainLoop, AMarkingWaitingToBeCommittedIsCommittedAtTheStartOfAPass) {
  start();
  area.to_commit = true;
  display.push_key("a");
  shell::run_main_loop();
  // The commit is logged ahead of "char a" although the key was already waiting in the queue.
  EXPECT_EQ(area.log, (Strings{"start", "commit", "char a", "release"}));
}

TEST_F(MainLoop, APendingRedrawWaitsUntilNoShiftCtrlOrAltIsHeld) {
  start();
  area.pending_redraw = true;
  display.set_shift_state(platform::shift::ctrl);
  display.push_key("ctrl+left");
  // Single steps are used so that the shift state can be changed between two passes. The first
  // pass still delivers the key while Ctrl holds the redraw back.
  shell::main_loop_step();
  EXPECT_EQ(area.log, (Strings{"start", "extended 115"}));
  display.set_shift_state(0);
  display.push_key("a");
  shell::main_loop_step();
  // Once Ctrl is up, the redraw comes before the next key is handled.
  EXPECT_EQ(area.log, (Strings{"start", "extended 115", "redraw", "char a"}));
}

TEST_F(MainLoop, ExitFromTheFileMenuEndsTheLoop) {
  start();
  display.push_key("alt+f");
  display.push_key("e");
  // Queued behind Exit, so it fails the test if the loop goes on taking input.
  at_this_point([&] { ADD_FAILURE() << "the loop should have ended with Exit"; });
  bool released = false;
  shell::add_exit_action([&] { released = true; });
  shell::run_main_loop();
  EXPECT_TRUE(shell::shell_state().exit_request);
  EXPECT_FALSE(shell::shell_state().graphics_up);
  EXPECT_TRUE(released);
  EXPECT_EQ(area.log, (Strings{"start", "release"}));
}

TEST_F(MainLoop, TheCommandLineSpectrumReplacesTheStartScreenAndEnablesWrite) {
  // One byte is enough content, since the loader set below only records its arguments and never
  // opens the file.
  dir.write("co60.chn", "x");
  shell::program().startup.request = shell::parse_command_line({"/ortec", "co60.chn"}, dir.path().string());
  std::vector<std::pair<int, std::string>> loads;
  shell::set_spectrum_loader([&](int type, const std::string& path) { loads.emplace_back(type, path); });
  start();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].first, 2);
  // The bare name from the command line reaches the loader joined to the directory given to the
  // parser.
  EXPECT_EQ(loads[0].second, dir.file("co60.chn"));
  EXPECT_EQ(shell::shell_state().first_event, 0u);
  EXPECT_EQ(ui::opened_pulldown(ui::pulldown_items(shell::main_menu_set(), shell::pulldown_file)[1]),
            shell::pulldown_write);
  EXPECT_EQ(platform::current_directory(), dir.path().string());
  EXPECT_EQ(shell::program().spectrum.type, 2);
}

TEST_F(MainLoop, TheCommandLineSpectrumIsReadWithTheReaderOfItsType) {
  const std::string sample = std::string(KORVALIN_SOURCE_DIR) + "/data/program/samples/beach_hpge.chn";
  shell::program().startup.request = shell::parse_command_line({"/Ortec", sample}, dir.path().string());
  shell::set_spectrum_loader(shell::load_startup_spectrum);
  start();
  const model::Spectrum& s = shell::program().spectrum;
  EXPECT_EQ(s.channels, 4096);
  EXPECT_EQ(s.display_name, "beach_hpge.chn");
  EXPECT_GT(model::channel_count(s, 100), 0u);
  EXPECT_EQ(area.log, (Strings{"start", "read"}));
  EXPECT_EQ(count(colour::yellow, 1, 12, 512, 467), 0);  // the start screen made way for the spectrum
}

TEST_F(MainLoop, ACommandLineNameThatDoesNotExistReadsNothingButEnablesWrite) {
  shell::program().startup.request = shell::parse_command_line({"/Ortec", "missing.chn"}, dir.path().string());
  shell::set_spectrum_loader(shell::load_startup_spectrum);
  platform::MessageRecorder messages;
  start();
  EXPECT_EQ(messages.texts(), Strings{"Illegal spectrum name on the command line!\n(" + dir.file("missing.chn") + ")"});
  EXPECT_EQ(model::channel_count(shell::program().spectrum, 100), 0u);
  // Write is enabled by the request itself, even though the load failed and channel 100 stayed at
  // zero.
  EXPECT_FALSE(ui::is_disabled(ui::pulldown_items(shell::main_menu_set(), shell::pulldown_file)[1].action));
}

TEST_F(MainLoop, CommandLineMessagesComeOnceTheStartScreenIsUp) {
  shell::program().startup.request = shell::parse_command_line({"/CHN", "x.chn"}, dir.path().string());
  std::vector<int> kinds;
  std::vector<int> title_pixels;
  // The reporter counts title pixels while it is being called, which proves that the start screen
  // was drawn before the message came.
  shell::start_graphics_session([&](int kind, const std::string& text, int topic) {
    kinds.push_back(kind);
    EXPECT_EQ(topic, 272);
    EXPECT_EQ(text, shell::illegal_type_message());
    title_pixels.push_back(count(colour::yellow, 1, 12, 512, 467));
    return platform::button_ok;
  });
  EXPECT_EQ(kinds, std::vector<int>{0});
  ASSERT_EQ(title_pixels.size(), 1u);
  EXPECT_GT(title_pixels[0], 500);
  // Nothing is loaded for an illegal type and the start screen stays.
  EXPECT_EQ(shell::shell_state().first_event, shell::first_event_start_screen);
  EXPECT_TRUE(ui::is_disabled(ui::pulldown_items(shell::main_menu_set(), shell::pulldown_file)[1].action));
}

TEST_F(MainLoop, StartupAdjustsTheOptionsMenuAndTheDualOff) {
  write_configuration("[qelt initial]\ndualoption = on\n");
  start();
  const ui::MenuSet& set = shell::main_menu_set();
  EXPECT_EQ(ui::opened_pulldown(ui::pulldown_items(set, shell::pulldown_options)[0]), shell::pulldown_quality);
  EXPECT_EQ(ui::opened_pulldown(ui::pulldown_items(set, shell::pulldown_options)[2]), shell::pulldown_dual);
  EXPECT_FALSE(ui::is_disabled(ui::pulldown_items(set, shell::pulldown_dual)[2].action));
  EXPECT_EQ(shell::program().spectrum.channels, 2048);
  // Options / Dual LFC / Uncorrected switches the half.
  display.push_key("alt+o");
  display.push_key("d");
  display.push_key("u");
  shell::run_main_loop();
  // Half 0 is the uncorrected one, chosen through the keys O, D and U.
  EXPECT_EQ(shell::program().spectrum.selected_half, 0);
}

}  // namespace
