/*
 * Drives the efficiency module from its menu with queued keys, and the efficiency correction of
 * the evaluation side by calling its menu actions directly. The fixture loads a small reference
 * database and writes two peak lists made from one smooth curve, so that loads, fits and saved
 * files can be compared with known input. Key presses and at() checks are queued and worked off by
 * run(), except in the correction test, where the file dialog opened by an action consumes the
 * queue itself. The database lives outside the fixture and is cleared after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "spectrum/commands/command_fixture.h"
#include "app/run_state.h"
#include "qa/commands/efficiency_commands.h"
#include "qa/commands/efficiency_correction_commands.h"
#include "qa/efficiency_file.h"
#include "qa/peak_list_files.h"
#include "qa/reference_database.h"
#include "shell/module_menus.h"
#include "ui/message_box.h"

namespace {

using command_testing::CommandTest;

// The two nuclides share no energy, so a peak list made for one yields nothing for the other. Xx-1
// comes first, which makes it the one already marked in the nuclide list, and it is the nuclide
// that has a certificate, so its set can be loaded as absolute.
const char* const database =
    "#Xx-1 T1/2: 1000 2\n"
    "100 0.01 0.5 0.005\n200 0.01 0.4 0.004\n400 0.01 0.3 0.003\n800 0.01 0.6 0.006\n1600 0.01 0.2 0.002\n"
    "#Yy-2 T1/2: 50 0.1\n"
    "150 0.01 0.5 0.005\n300 0.01 0.5 0.005\n600 0.01 0.5 0.005\n1200 0.01 0.5 0.005\n"
    "#CERTIFICATE\n#SRC ; test\nNuclide: Xx-1\nActivity: 50 (1 %)\nRefDate: 01-01-2020 00:00:00\n#\n";

// A PKL list of the given lines with areas of a smooth efficiency curve.
std::string pkl(const std::vector<std::pair<double, double>>& lines, double decays) {
  std::string t = "Sun Mar  1 00:00:00 2020      Spectrum:     test.chn      Logfile:      test.log\n";
  t += "test\n\nInternal Version : v512\nAcquisition Date : 03-01-2020 00:00:00\nLive Time: 1000.00 sec\n"
       "True Time: 1100.00 sec\n\n";
  t += "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n";
  t += " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\n\n";
  int n = 0;
  for (const auto& [e, intensity] : lines) {
    // The logarithm of the efficiency is a quadratic in ln(e), so a polynomial of degree 2 can
    // describe it. For e = 200, x is -0.202 and the efficiency about 0.00475; with intensity 0.4
    // and 4e8 decays the area is near 760,000 counts.
    const double x = std::log(e) - 5.5, eff = std::exp(-5.5 - 0.8 * x - 0.25 * x * x);
    char buf[128];
    // The fixed widths keep the numbers in the columns of the header above. The sine term scatters
    // the areas by at most 1 %, so the fit does not get perfectly smooth data.
    std::snprintf(buf, sizeof buf, "%3i%9.1f%12.3f%12.3f%9.3f%7.2f%7.2f%12.0f%8.1f\n", ++n, 1.0, e * 4.0, e, 0.01,
                  1.5, 0.02, eff * intensity * decays * (1.0 + 0.01 * std::sin(e)), 1.0);
    t += buf;
  }
  return t;
}

// load_relative() and load_absolute() expect the module to be entered already, since their keys go
// to its Data menu. The order of the calls decides the order of the sets and of their pages.
class EfficiencyModuleTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    app::wire_quality_assurance_menus();
    qa::parse_reference_database(database, dir.path().string(), qa::reference_database());
    ASSERT_TRUE(qa::reference_database().loaded);
    // The energies and intensities repeat those in the database, so that five peaks of abs.pkl
    // belong to Xx-1 and four peaks of rel.pkl to Yy-2.
    dir.write("abs.pkl", pkl({{100, 0.5}, {200, 0.4}, {400, 0.3}, {800, 0.6}, {1600, 0.2}}, 4e8));
    dir.write("rel.pkl", pkl({{150, 0.5}, {300, 0.5}, {600, 0.5}, {1200, 0.5}}, 1e6));
  }
  void TearDown() override {
    // Leaves an empty database behind, so that a later test has to load its own.
    qa::reference_database() = qa::ReferenceDatabase{};
    CommandTest::TearDown();
  }
  void enter() { keys({"alt+o", "q", "e"}); }
  // "Load" of rel.pkl with Yy-2 (the second nuclide) marked as well as the first.
  void load_relative() {
    keys({"alt+d", "l"});
    type("rel.pkl");
    keys({"enter", "down", "space", "enter"});
  }
  void load_absolute() {
    keys({"alt+d", "a"});
    type("abs.pkl");
    // The first Enter closes the file dialog, the second accepts the choice offered after it.
    keys({"enter", "enter"});
  }
  // Returns a reference to the live module, so inside an at() block it shows the state reached by
  // the keys queued before that block.
  static const qa::EfficiencyModule& module() { return qa::efficiency_module(); }
  static std::string status_line() { return text_at(8, platform::max_y - 10, 40, platform::colour::blue); }
};

TEST_F(EfficiencyModuleTest, NotEnteredWithoutTheDatabase) {
  // Takes away what SetUp loaded; the status text set next is what the refused entry must show.
  qa::reference_database() = qa::ReferenceDatabase{};
  qa::reference_database().status = "'Nuclid.std' not found!\n(Searched in '/opt')";
  enter();
  run();
  EXPECT_FALSE(qa::efficiency_module_active());
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], "'Nuclid.std' not found!\n(Searched in '/opt')");
  EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
}

TEST_F(EfficiencyModuleTest, LoadCalculateSaveReportAndReturn) {
  enter();
  at([&] {
    EXPECT_TRUE(qa::efficiency_module_active());
    EXPECT_EQ(ui::current_menu_set(), &shell::efficiency_menu_set());
    EXPECT_EQ(view::state().mode, view::mode_efficiency);
  });
  load_relative();
  at([&] {
    ASSERT_EQ(module().sets.size(), 1u);
    // The first nuclide was marked as well, but none of its lines occurs in rel.pkl, so the set is
    // credited to Yy-2 alone.
    EXPECT_EQ(module().sets[0].header.nuclide, "Yy-2");
    EXPECT_EQ(view::state().pages.pages[0].number, 12);
    // Pairs of a y position and the text expected there; lines of the page are 12 pixels apart.
    expect_shown({{20, "rel.pkl"}, {32, "Yy-2"}, {44, "PEAKS:        4"}});
    char expected[64];
    // y holds the natural logarithm of the efficiency, so exp() is needed to get the value that
    // the status line prints.
    std::snprintf(expected, sizeof expected, "  150 keV  (%8.2e \xF1", std::exp(module().sets[0].points[0].y));
    // 22 characters are compared: 12 up to the opening bracket, 8 for the number, one blank and
    // the sign. The uncertainty after it is left out.
    EXPECT_EQ(status_line().substr(0, 22), expected);
  });
  load_absolute();
  at([&] {
    ASSERT_EQ(module().sets.size(), 2u);
    EXPECT_EQ(view::state().pages.pages[1].number, 18);
    // A newly loaded set is appended and its page becomes the current one.
    EXPECT_EQ(view::state().pages.current, 1);
    expect_shown({{20, "abs.pkl"}, {32, "SRC"}, {44, "Xx-1"}, {56, "PEAKS:        5"}, {80, "  50.00  \xF1 1.0%"}});
    EXPECT_EQ(text_at(view::layout::page_text_x, 68, 15, platform::colour::yellow), "ACTIVITY [kBq]:");
    save_picture("efficiency_absolute_set");
  });
  keys({"alt+c"});
  at([&] {
    ASSERT_TRUE(module().fit_held);
    // One page for each of the two sets, followed by the page of the fit.
    EXPECT_EQ(view::state().pages.pages.size(), 3u);
    EXPECT_EQ(view::state().pages.pages[2].number, 13);
    EXPECT_EQ(view::state().pages.current, 2);
    // The range spans both sets: 100 and 1600 come from the absolute list, while the relative one
    // reaches from 150 to 1200.
    expect_shown({{20, "Not Saved"}, {32, "100-1600 keV"}});
    EXPECT_EQ(text_at(view::layout::page_text_x, 68, 13, platform::colour::yellow), "COEFFICIENTS:");
    // The relative list came without a known activity. Fitted together with the absolute set it
    // gets an estimate, and this flag records that.
    EXPECT_TRUE(module().sets[0].estimated_activity);
    EXPECT_EQ(text_at(468, platform::max_y - 10, 4, platform::colour::red), "DATA");
    save_picture("efficiency_fit_page");
  });
  // The cursor-mode field switches to the curve cursor, whose read-out is the curve.
  display.push_click(480, platform::max_y - 5);
  keys({"right"});
  at([&] {
    EXPECT_TRUE(qa::efficiency_curve_cursor());
    const double e = qa::efficiency_cursor_energy();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%5.0f keV  (%8.2e", e, module().fit.curve.efficiency(e));
    // Compares as many characters as were formatted and leaves the uncertainty that follows
    // unchecked.
    EXPECT_EQ(status_line().substr(0, std::strlen(expected)), expected);
    EXPECT_EQ(text_at(468, platform::max_y - 10, 5, platform::colour::red), "CURVE");
  });
  // Save asks for a name the first time and keeps it.
  keys({"alt+f", "s"});
  at([&] { ASSERT_NE(file_dialog(), nullptr); EXPECT_EQ(file_dialog()->title(), "SAVE LAST EFFICIENCY FIT AS..."); });
  type("det1.eff");
  keys({"enter"});
  keys({"alt+e", "s"});
  at([&] { ASSERT_NE(file_dialog(), nullptr); EXPECT_EQ(file_dialog()->title(), "SPECIFY REPORT FILE"); });
  keys({"enter"});  // det1.sho proposed
  // The fit was saved under a name before this, so Return leaves at once without the question
  // about changes.
  keys({"alt+f", "r"});
  run();

  EXPECT_FALSE(qa::efficiency_module_active());
  EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
  EXPECT_EQ(view::state().mode, view::mode_spectrum);
  qa::EfficiencyCurve curve;
  // Reads the saved file back through the module's own reader, which checks that the content is
  // usable and not just that the file exists.
  EXPECT_TRUE(qa::read_efficiency_curve(dir.file("det1.eff"), curve));
  // rfind with position 0 can match just at the start, so a result of 0 means that the report
  // begins with this text.
  EXPECT_EQ(testing_support::read_file(dir.file("det1.sho")).rfind("EFFICIENCY REPORT FROM  det1.eff\r\n", 0), 0u);
  // The streamed operand is evaluated when the check fails, so indexing the list does no harm
  // while it is empty.
  EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

TEST_F(EfficiencyModuleTest, DeleteRemovePolynomialAndTheUnsavedQuestion) {
  enter();
  // Loaded in the opposite order to the test above, so here the relative set has index 1 and page
  // 1, and the fit page is page 2.
  load_absolute();
  load_relative();
  keys({"alt+c"});
  // The polynomial dialog refuses 9 and takes 3, refitting.
  keys({"alt+s", "p"});
  at([&] { ASSERT_NE(top(), nullptr); EXPECT_EQ(top()->title(), "POLYNOMIAL SETTING"); });
  // Removes the single digit of the proposed degree 5, so that the new entry is 9 and not 59.
  keys({"backspace"});
  type("9");
  keys({"enter"});
  at([&] {
    // A refused entry must leave the old degree in place, not a value cut back to the limit.
    EXPECT_EQ(module().settings.degree, 5);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back(), "'DEGREE' must be between 1 and 8 !");
  });
  keys({"alt+s", "p", "backspace"});
  type("3");
  keys({"enter"});
  at([&] {
    EXPECT_EQ(module().settings.degree, 3);
    EXPECT_TRUE(module().fit_held);
    // Checks the curve as well as the setting: the accepted degree has to reach a new fit without
    // another calculate command.
    EXPECT_EQ(module().fit.curve.polynomial.degree, 3);
  });
  // PgUp to the relative set's page: Del removes its first point and refits.
  keys({"pgup"});
  at([&] {
    EXPECT_EQ(view::state().pages.current, 1);
    // Looked up by label in the module's third pull-down; the entry must be enabled while the page
    // of a data set is shown.
    EXPECT_NE(ui::find_item(shell::efficiency_menu_set(), 2, "Remove")->action, ui::disabled_action);
  });
  keys({"del"});
  at([&] {
    // Four peaks were loaded, so three remain. A fit is still held after the change, without a new
    // command.
    EXPECT_EQ(module().sets[1].points.size(), 3u);
    EXPECT_TRUE(module().fit_held);
  });
  // "Remove" takes the whole set; the fit runs again with the absolute one.
  keys({"alt+d", "r"});
  at([&] {
    ASSERT_EQ(module().sets.size(), 1u);
    // The five points of the absolute set are enough for the four coefficients of degree 3, so a
    // fit can still be made.
    EXPECT_TRUE(module().fit_held);
    EXPECT_FALSE(module().saved);
  });
  // Return with unsaved work asks; Cancel stays, No leaves.
  keys({"alt+f", "r"});
  at([&] {
    // The cast gives null when some other dialog is on top, and the assertion then ends the block
    // before box is used.
    auto* box = dynamic_cast<ui::MessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "EFFICIENCY MODULE");
    ASSERT_EQ(box->lines().size(), 2u);
    EXPECT_EQ(box->lines()[1], "Do you want to save changes?");
  });
  keys({"escape"});
  at([&] { EXPECT_TRUE(qa::efficiency_module_active()); });
  keys({"alt+f", "r", "n"});
  run();
  EXPECT_FALSE(qa::efficiency_module_active());
}

TEST_F(EfficiencyModuleTest, OpenTakesTheFileAndABadFileChangesNothing) {
  // A file written by the module, and one that is not an efficiency file.
  qa::EfficiencyModule m;
  // Differs from the degree 5 that the module offers, so the check after opening shows that the
  // setting came from the file.
  m.settings.degree = 2;
  model::PeakList list;
  model::EnergyCalibration energy;
  (void)qa::load_peak_list(dir.file("abs.pkl"), qa::PeakFileKind::pkl, qa::LoadMode::efficiency, list, energy);
  // Builds the set through the same functions without the screen; the return value 1 is the one
  // set added.
  ASSERT_EQ(qa::add_data_sets(m, qa::reference_database(), list, "abs.pkl", {true, 0, {}}), 1);
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  ASSERT_TRUE(qa::write_efficiency_file(m, dir.file("good.eff")));
  dir.write("bad.eff", "not an efficiency file");

  enter();
  keys({"alt+f", "o"});
  at([&] { ASSERT_NE(file_dialog(), nullptr); EXPECT_EQ(file_dialog()->title(), "SELECT EFFICIENCY FILE"); });
  type("bad.eff");
  keys({"enter"});
  at([&] {
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back(), "Illegal efficiency file!");
    // The module was empty before the attempt and must still be, since a file that cannot be read
    // may not leave a partly filled module.
    EXPECT_TRUE(module().sets.empty());
  });
  keys({"alt+f", "o"});
  type("good.eff");
  keys({"enter"});
  at([&] {
    ASSERT_TRUE(module().fit_held);
    EXPECT_TRUE(module().saved);
    EXPECT_EQ(module().file_name, "good.eff");
    EXPECT_EQ(module().settings.degree, 2);
    // m stays in scope until run() returns, so the curve read from the file can be compared with
    // the one it was written from.
    EXPECT_NEAR(module().fit.curve.efficiency(500.0), m.fit.curve.efficiency(500.0), 1e-12);
    expect_shown({{20, "good.eff"}});
  });
  // Del with the curve cursor drops the fit.
  display.push_click(480, platform::max_y - 5);
  // What Del removes depends on the cursor mode: with the data cursor a point, as in the test
  // above, and with the curve cursor the fit.
  keys({"del"});
  at([&] {
    EXPECT_FALSE(module().fit_held);
    EXPECT_FALSE(qa::efficiency_curve_cursor());
  });
  // The last key answers No to the question about unsaved changes, so the module closes without
  // writing a file.
  keys({"alt+f", "r", "n"});
  run();
}

}  // namespace

namespace {

TEST_F(EfficiencyModuleTest, EvaluationSideLoadsAndSwitchesTheCorrection) {
  qa::EfficiencyModule m;
  m.settings.degree = 2;
  model::PeakList list;
  model::EnergyCalibration energy;
  (void)qa::load_peak_list(dir.file("abs.pkl"), qa::PeakFileKind::pkl, qa::LoadMode::efficiency, list, energy);
  ASSERT_EQ(qa::add_data_sets(m, qa::reference_database(), list, "abs.pkl", {true, 0, {}}), 1);
  ASSERT_EQ(qa::calculate_efficiency(m), qa::EfficiencyFitStatus::ok);
  // Writes the file without opening the module; m is kept to compare the loaded correction with
  // the curve it came from.
  ASSERT_TRUE(qa::write_efficiency_file(m, dir.file("det.eff")));

  ui::MenuItem* items = ui::pulldown_items(shell::eval_menu_set(), 9);  // the "Eff. corr." pull-down
  // The pull-down is taken by its index, so this label check stops the test if the menu order has
  // changed.
  ASSERT_STREQ(items[0].label, "Load");
  qa::attach_efficiency_correction_menu(&items[0], &items[1], &items[2]);
  EXPECT_TRUE(ui::is_disabled(items[1].action));  // On and Off wait for a curve
  EXPECT_TRUE(ui::is_disabled(items[2].action));
  bool calibrated = false;
  // The lambda refers to the local variable, so setting calibrated later changes the answer
  // without installing the check again. It must not be called after this test has ended.
  qa::set_efficiency_calibration_check([&] { return calibrated; });

  // Without a calibration the curve is loaded but stays off.
  display.push_action([&] { ASSERT_NE(file_dialog(), nullptr); EXPECT_EQ(file_dialog()->title(), "SELECT EFFICIENCY FILE"); });
  type("det.eff");
  keys({"enter"});
  // The dialog opened here reads the queue itself, so the check, the name and Enter had to be
  // queued before the action is called. That is why no run() is needed.
  items[0].action(0);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], "Efficiency: No energy calibration");
  EXPECT_TRUE(qa::efficiency_correction().loaded());
  EXPECT_FALSE(qa::efficiency_correction().is_on());
  // On becomes available as soon as a curve is loaded, even though it could not be switched on
  // yet; Off stays disabled because there is nothing to switch off.
  EXPECT_FALSE(ui::is_disabled(items[1].action));
  EXPECT_TRUE(ui::is_disabled(items[2].action));

  calibrated = true;
  // Uses the curve kept from the first load, with no second file dialog.
  items[1].action(0);
  EXPECT_TRUE(qa::efficiency_correction().is_on());
  EXPECT_EQ(qa::efficiency_correction().file_name(), "det.eff");
  // The comparison allows just a few units in the last place, so the file has to keep the
  // coefficients to nearly full double precision.
  EXPECT_DOUBLE_EQ(qa::efficiency_correction().efficiency(700.0), m.fit.curve.efficiency(700.0));
  EXPECT_DOUBLE_EQ(qa::efficiency_correction().relative_variance(700.0), m.fit.curve.relative_variance(700.0));
  EXPECT_TRUE(ui::is_disabled(items[1].action));
  EXPECT_FALSE(ui::is_disabled(items[2].action));
  items[2].action(0);
  EXPECT_FALSE(qa::efficiency_correction().is_on());

  dir.write("bad.eff", "xx");
  EXPECT_FALSE(qa::reload_efficiency_correction(dir.file("bad.eff")));
  EXPECT_EQ(messages.texts().back(), "Illegal efficiency file!");
  EXPECT_EQ(qa::efficiency_correction().file_name(), "det.eff");  // the old curve stays
  // Clears the correction here because the fixture's own TearDown() does not call this.
  qa::reset_efficiency_correction_commands();
}

}  // namespace

namespace {

TEST_F(EfficiencyModuleTest, ALoadThatMatchesNothingLeavesTheModuleAsItWas) {
  enter();
  keys({"alt+d", "l"});
  at([&] { ASSERT_NE(file_dialog(), nullptr); EXPECT_EQ(file_dialog()->title(), "SELECT PEAK AREA FILE #1"); });
  type("rel.pkl");
  keys({"enter", "enter"});  // only Xx-1, the first nuclide, is marked: none of its lines is in rel.pkl
  at([&] {
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back(), "Not enough peaks identified!");
    EXPECT_TRUE(module().sets.empty());
    // The number in the dialog title depends on successful loads, so a load that found nothing
    // must not advance it; the next dialog asks for file #1 again.
    EXPECT_EQ(module().load_count, 0);
    // Nothing was added, so there is nothing to save and Return below leaves without a question.
    EXPECT_TRUE(module().saved);
  });
  keys({"alt+c"});  // nothing to fit: nothing happens
  keys({"alt+d", "l"});
  at([&] { ASSERT_NE(file_dialog(), nullptr); EXPECT_EQ(file_dialog()->title(), "SELECT PEAK AREA FILE #1"); });
  keys({"escape"});
  keys({"alt+f", "s"});
  // Without a fit the Save command answers with this message and opens no file dialog.
  at([&] { EXPECT_EQ(messages.texts().back(), "Please calculate polynomial before save!"); });
  keys({"alt+f", "r"});
  run();
  EXPECT_FALSE(qa::efficiency_module_active());
  // The two messages are the failed load and the refused save; calculating with no data and
  // cancelling the dialog must add none.
  EXPECT_EQ(messages.texts().size(), 2u);
}

}  // namespace
