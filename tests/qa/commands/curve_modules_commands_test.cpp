// The nonlinearity and resolution modules in the running program: entered from
// Options/Qual.Assurance with queued keys on the headless display, a peak list
// loaded through the file dialog and the nuclide list, the fit, the baseline
// and intersections, the pages, the files and Return.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "qa/commands/curve_module_commands.h"
#include "qa/commands/curve_module_screen.h"
#include "qa/commands/nonlinearity_correction_commands.h"
#include "qa/reference_database.h"
#include "shell/module_menus.h"
#include "spectrum/commands/command_fixture.h"
#include "ui/help.h"
#include "view/view_state.h"

namespace {

using command_testing::CommandTest;

// Headers start with '#' and name a nuclide; the first number on the lines below is the energy
// that pkl() repeats. The 5 + 2 + 1 lines give the eight points expected after a load, and the
// three nuclides are what mark_all_nuclides() steps through.
const char* const database =
    "#Ba-133 T1/2: 3849 2\n"
    "80.998 0.001 0.33 0.003\n276.399 0.001 0.07 0.001\n302.851 0.001 0.18 0.001\n"
    "356.013 0.001 0.62 0.002\n383.849 0.001 0.09 0.001\n"
    "#Co-60 T1/2: 1925 0.5\n"
    "1173.228 0.003 0.9985 0.0003\n1332.492 0.004 0.9998 0.0001\n"
    "#Cs-137 T1/2: 11000 10\n661.657 0.003 0.85 0.002\n"
    "#\n";

// A PKL list of the database's lines as a fit writes it: the channels bent by a
// half sine of 1.5 channels, the energies those of the list's own calibration.
std::string pkl() {
  std::string t = "Thu Dec 31 09:00:00 2026      Spectrum:  test.spe         Logfile:             \n\n\n"
                  "Internal Version : v512\nAcquisition Date : 12-31-2026 09:00:00\nLive Time: 1000.00 sec\n"
                  "True Time: 1000.00 sec\n\n"
                  "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n"
                  " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\n\n";
  int i = 0;
  for (double e : {80.998, 276.399, 302.851, 356.013, 383.849, 661.657, 1173.228, 1332.492}) {
    // x is the channel on the straight line energy = 1 + 0.25 x, and the half sine bends it. For
    // 661.657, x is 2642.628, the sine term takes off 1.474 and the channel becomes 2641.154.
    const double x = (e - 1.0) / 0.25, channel = x - 1.5 * std::sin(3.14159265 * x / 6000.0);
    char line[160];
    // The energy is computed from the bent channel, so 661.657 is listed as about 661.289, some
    // 0.37 below the true line. The width follows sqrt(1 + 0.002 e), whose constant 1.0 is what
    // the resolution fit has to find again.
    std::snprintf(line, sizeof line, "%3d    %5.1f  %10.3f  %10.3f   %6.3f %6.2f %6.2f  %10.0f    %4.1f\n", ++i, 1.0,
                  channel, 1.0 + 0.25 * channel, 0.004, std::sqrt(1.0 + 0.002 * e), 0.01, 100000.0, 0.5);
    t += line;
  }
  return t;
}

// The reference database and both modules live outside the fixture, so SetUp fills them and
// TearDown empties them around each test. The peak list is written to the test's directory, where
// the file dialogs find it by its bare name.
class CurveModules : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    qa::wire_curve_module_menus();
    qa::parse_reference_database(database, dir.path().string(), qa::reference_database());
    // The modules refuse entry without a loaded database, so a parse failure stops the test here
    // and not later at some unrelated check.
    ASSERT_TRUE(qa::reference_database().loaded);
    dir.write("cal.pkl", pkl());
  }
  void TearDown() override {
    qa::reset_curve_modules();
    // Puts an empty database back, so that a later test cannot enter a module on the strength of
    // this one's data.
    qa::reference_database() = qa::ReferenceDatabase{};
    CommandTest::TearDown();
  }
  // The nuclide list: all three marked (the first is marked already).
  void mark_all_nuclides() { keys({"down", "space", "down", "space", "enter"}); }
  static std::string status_line() { return text_at(8, platform::max_y - 10, 40, platform::colour::blue); }
  // Page rows are 12 pixels apart starting at y = 20, so row 1 is read at 32 and row 4 at 68.
  static std::string page_text(int row, int cells = 15) { return text_at(platform::max_x - 124, 20 + 12 * row, cells); }
};

TEST_F(CurveModules, NonlinearitySessionFromLoadToSavedCurve) {
  keys({"alt+o", "q", "n"});
  at([&] {
    EXPECT_TRUE(qa::nonlinearity_module_active());
    EXPECT_EQ(view::state().mode, view::mode_nonlinearity);
    EXPECT_EQ(ui::current_menu_set(), &shell::nonlinearity_menu_set());
    EXPECT_EQ(ui::help_context(), qa::nonlinearity_help_topic);
  });
  keys({"alt+d", "l"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SELECT PEAK POSITION FILE #1");
  });
  type("cal.pkl");
  keys({"enter"});
  mark_all_nuclides();
  at([&] {
    ASSERT_EQ(qa::nonlinearity_module().sets.size(), 1u);
    // All eight listed peaks are identified although their energies lie up to 0.375 off the lines,
    // so the default settings of this module must cover the bow.
    EXPECT_EQ(qa::nonlinearity_module().sets[0].points.size(), 8u);
    EXPECT_EQ(view::state().pages.pages.front().number, qa::nonlinearity_set_page_number);
    EXPECT_EQ(page_text(1, 7), "cal.pkl");
  });
  // Runs the fit, which adds its own page after the data-set page and makes it current.
  keys({"alt+c"});
  at([&] {
    const qa::NonlinearityModule& m = qa::nonlinearity_module();
    ASSERT_TRUE(m.fit_held);
    EXPECT_EQ(view::state().pages.current, 1) << "the fit page is shown";
    EXPECT_EQ(view::state().pages.pages[1].number, qa::nonlinearity_fit_page_number);
    EXPECT_EQ(page_text(1, 9), "Not Saved");
    // The mode is right-aligned in the 15 cells of the panel, so the leading blanks are part of
    // what is checked.
    EXPECT_EQ(page_text(4, 15), "        Optimum");
    // A loose lower bound: the list is bent by up to 1.5 channels, so a curve that came out nearly
    // flat would mean the fit missed the bow.
    EXPECT_GT(m.fit.plus_max, 0.3);
    save_picture("nonlinearity_fit_page");
  });
  // The degree dialog of this module is "POLYNOMIAL SETTINGS"; Esc keeps the degree.
  const int degree = qa::nonlinearity_module().settings.degree;
  keys({"alt+s", "p"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "POLYNOMIAL SETTINGS");
  });
  keys({"esc"});
  // degree was read while the keys were still being queued, before run() started, so it is the
  // value from before the module was entered.
  at([&] { EXPECT_EQ(qa::nonlinearity_module().settings.degree, degree); });
  keys({"alt+s", "b", "u"});
  // Assigned inside the next at() block and used there; being captured by reference, they have to
  // stay in scope until run() returns.
  double left = 0, right = 0;
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "INTERSECTIONS");
  });
  keys({"enter"});
  at([&] {
    const qa::NonlinearityModule& m = qa::nonlinearity_module();
    EXPECT_EQ(qa::baseline_settings().mode, qa::BaselineMode::user_defined);
    left = qa::baseline_settings().i1;
    right = qa::baseline_settings().i2;
    EXPECT_LT(left, right);
    // u_of() turns a channel into the variable the polynomial is evaluated in. The displayed curve
    // includes the baseline, so it must vanish at the left intersection.
    EXPECT_NEAR(qa::displayed_curve(m.fit, m.fit.curve.polynomial.u_of(left)), 0.0, 1e-9);
    EXPECT_EQ(page_text(4, 15), "   User Defined");
  });
  keys({"pgdn"});  // back to the data-set page, cyclically
  at([&] { EXPECT_EQ(view::state().pages.current, 0); });
  keys({"right"});
  at([&] {
    // Points are indexed from 0, so one step to the right from the first point selects index 1.
    EXPECT_EQ(qa::curve_screen_cursor().index, 1);
    EXPECT_NE(status_line().find(" ch  ("), std::string::npos) << status_line();
    save_picture("nonlinearity_data_page");
  });
  keys({"alt+f", "s"});
  type("bow.lin");
  keys({"enter"});
  at([&] {
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "bow.lin"));
    EXPECT_TRUE(qa::nonlinearity_module().saved);
  });
  // The curve has just been saved, and these two keys alone leave the module.
  keys({"alt+f", "r"});
  at([&] {
    EXPECT_FALSE(qa::nonlinearity_module_active());
    EXPECT_EQ(view::state().mode, view::mode_spectrum);
    EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
  });
  run();
}

TEST_F(CurveModules, ResolutionSessionAndItsYScales) {
  keys({"alt+o", "q", "f"});
  at([&] {
    EXPECT_TRUE(qa::resolution_module_active());
    EXPECT_EQ(view::state().mode, view::mode_resolution);
  });
  // This load takes the peaks with the energies given in the file, so no nuclide list has to be
  // answered after the dialog.
  keys({"alt+d", "e"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SELECT PEAK TABLE FILE #1");
  });
  type("cal.pkl");
  keys({"enter"});
  double a = 0;
  at([&] {
    const qa::ResolutionModule& m = qa::resolution_module();
    ASSERT_TRUE(m.fit_held) << "the fit follows every load";
    a = m.fit.curve.a;
    // pkl() generates widths with a squared width of 1 + 0.002 e, so a should return as 1.0. The
    // tolerance allows for the widths being written with two decimals.
    EXPECT_NEAR(a, 1.0, 0.05);
    EXPECT_EQ(view::state().pages.pages.back().number, qa::resolution_fit_page_number);
    save_picture("resolution_fit_page");
  });
  keys({"alt+s", "y", "l"});
  at([&] {
    EXPECT_FALSE(qa::resolution_module().settings.squared);
    // Switching the y scale changes how the fit is shown, so the coefficient must equal the one
    // kept from before the switch.
    EXPECT_DOUBLE_EQ(qa::resolution_module().fit.curve.a, a);
    save_picture("resolution_linear");
  });
  // The list's energies lie up to 0.4 keV off the lines: a wider identification window.
  keys({"alt+s", "i"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "THRESHOLDS FOR");
  });
  keys({"backspace"});
  type("200");
  keys({"enter"});
  at([&] { EXPECT_EQ(qa::resolution_module().settings.identification, 200); });
  keys({"alt+d", "s"});
  type("cal.pkl");
  keys({"enter"});
  mark_all_nuclides();
  at([&] {
    // The second load goes through the nuclide list and is appended; set 0 remains the one loaded
    // from the peak table.
    ASSERT_EQ(qa::resolution_module().sets.size(), 2u);
    EXPECT_EQ(qa::resolution_module().sets[1].header.nuclides.size(), 3u);
  });
  keys({"alt+f", "s"});
  type("det.fwh");
  keys({"enter"});
  keys({"alt+f", "r"});
  at([&] { EXPECT_FALSE(qa::resolution_module_active()); });
  run();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "det.fwh"));
}

TEST_F(CurveModules, NotEnteredWithoutTheDatabase) {
  // Undoes what SetUp loaded. The status text set below is what each refused entry reports, so two
  // attempts give two messages.
  qa::reference_database() = qa::ReferenceDatabase{};
  qa::reference_database().status = "'Nuclid.std' not found!\n(Searched in '/opt')";
  keys({"alt+o", "q", "n"});
  keys({"alt+o", "q", "f"});
  run();
  EXPECT_FALSE(qa::nonlinearity_module_active());
  EXPECT_FALSE(qa::resolution_module_active());
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, "'Nuclid.std' not found!\n(Searched in '/opt')");
}

}  // namespace

namespace {

// The evaluation side: a *.lin file made by the module corrects the program's
// energies by exactly g x + h + N(x), and the Load/On/Off entries follow.
TEST_F(CurveModules, NonlinearityCorrectionShiftsTheEvaluationsEnergies) {
  keys({"alt+o", "q", "n", "alt+d", "l"});
  type("cal.pkl");
  keys({"enter"});
  mark_all_nuclides();
  keys({"alt+c", "alt+f", "s"});
  type("bow.lin");
  keys({"enter", "alt+f", "r"});
  // Runs the whole module session now, because the code below needs the finished file on disk and
  // calls the evaluation side directly instead of through queued keys.
  run();
  const std::string lin = (dir.path() / "bow.lin").string();
  ASSERT_TRUE(std::filesystem::exists(lin));

  // The evaluation's entries: Setting / Nonlin corr. / Load, On, Off.
  ui::MenuSet& eval = shell::eval_menu_set();
  ui::MenuBarEntry* setting = ui::find_bar_entry(eval, "Setting");
  ASSERT_NE(setting, nullptr);
  ui::MenuItem* sub = ui::find_item(eval, ui::opened_pulldown(*setting), "Nonlin corr.");
  ASSERT_NE(sub, nullptr);
  // Finds the entries by label and not by position, so the test does not depend on their order in
  // the menu.
  const int pd = ui::opened_pulldown(*sub);
  ui::MenuItem* load = ui::find_item(eval, pd, "Load");
  ui::MenuItem* on = ui::find_item(eval, pd, "On");
  ui::MenuItem* off = ui::find_item(eval, pd, "Off");
  qa::attach_nonlinearity_correction_menu(load, on, off);
  // Before a curve is loaded there is nothing to switch, so both entries start out disabled.
  EXPECT_TRUE(ui::is_disabled(on->action));
  EXPECT_TRUE(ui::is_disabled(off->action));

  model::EnergyCalibration& e = shell::program().fit.energy;
  // Both points lie on the line the peak list was made with: (1251 - 126) / (5000 - 500) = 0.25
  // per channel, and 126 - 0.25 * 500 = 1.
  e.c1 = 500.0;
  e.e1 = 126.0;
  e.c2 = 5000.0;
  e.e2 = 1251.0;
  e.mode = model::energy_fixed;
  qa::set_nonlinearity_calibration(&e);
  // Taken before the curve is loaded, as the uncorrected reference for the comparisons that
  // follow.
  const double linear = e.gain * 2800.0 + e.offset;
  ASSERT_TRUE(qa::reload_nonlinearity_correction(lin));
  // Loading also switches the correction on, and the entry for the state already in force is the
  // disabled one.
  EXPECT_TRUE(ui::is_disabled(on->action));
  EXPECT_FALSE(ui::is_disabled(off->action));
  const qa::NonlinearityCurve& n = qa::nonlinearity_correction().curve();
  // g and h make g x + h + N(x) zero at both calibration points. With N(c1) = 0.9 and N(c2) = 0.3,
  // g is 0.6 / 4500 and h is -0.9667; at c2 that gives 0.6667 - 0.9667 + 0.3 = 0.
  const double g = (n.value(e.c1) - n.value(e.c2)) / (e.c2 - e.c1), h = -(e.c1 * g + n.value(e.c1));
  // The correction is a shift in channels, so it is multiplied by the gain to become an energy.
  EXPECT_NEAR(model::energy_of(e, 2800.0, 0.0).energy - linear, e.gain * (g * 2800.0 + h + n.value(2800.0)), 1e-6);
  EXPECT_GT(std::fabs(g * 2800.0 + h + n.value(2800.0)), 0.1) << "a bow of 1.5 channels";
  // The calibration points keep their linear energies, so the correction does not disturb the
  // calibration it is applied to.
  for (double c : {e.c1, e.c2}) EXPECT_NEAR(model::energy_of(e, c, 0.0).energy, e.gain * c + e.offset, 1e-6);

  qa::nonlinearity_correction_off_command(0);
  EXPECT_DOUBLE_EQ(model::energy_of(e, 2800.0, 0.0).energy, linear);
  EXPECT_FALSE(ui::is_disabled(on->action));
  qa::nonlinearity_correction_on_command(0);
  EXPECT_NEAR(model::energy_of(e, 2800.0, 0.0).energy - linear, e.gain * (g * 2800.0 + h + n.value(2800.0)), 1e-6);

  dir.write("bad.lin", "not a curve");
  // A recorder of its own starts empty, so the count below covers just the failed load.
  platform::MessageRecorder bad;
  EXPECT_FALSE(qa::reload_nonlinearity_correction((dir.path() / "bad.lin").string()));
  ASSERT_EQ(bad.messages().size(), 1u);
  EXPECT_EQ(bad.messages()[0].text, "Illegal nonlinearity file!");
  EXPECT_TRUE(qa::nonlinearity_correction().is_on()) << "the loaded curve stays";
}

}  // namespace
