// The Nuclide ID module driven through its menus on the headless display: entry
// checks, the menu set, loading a peak list, the analysis, the reports, the
// method switch, the dialogs and Return.
#include <filesystem>
#include <string>
#include <vector>

#include "nuclide_id/commands/nuclide_commands.h"
#include "nuclide_id/commands/nuclide_dialogs.h"
#include "qa/efficiency.h"
#include "shell/module_menus.h"
#include "spectrum/commands/command_fixture.h"
#include "ui/edit_field.h"
#include "ui/help.h"
#include "ui/text_viewer.h"

namespace command_testing {
namespace {

using Strings = std::vector<std::string>;

// A PKL peak list with energies in keV (the layout of the program's report).
std::string pkl(const std::vector<std::pair<double, double>>& peaks) {
  // Only the live time of 1000.00 sec is looked at later: the load test expects it, not the true
  // time of 1100, as the measurement time.
  std::string t = "Thu Dec 31 08:54:00 2026      Spectrum:    test.mca      Logfile:             \r\n\r\n\r\n"
                  "Internal Version : v512\r\nAcquisition Date : 08-16-2006 22:04:59\r\n"
                  "Live Time: 1000.00 sec\r\nTrue Time: 1100.00 sec\r\n\r\n"
                  "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\r\n"
                  " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\r\n\r\n";
  int n = 0;
  // With the values used here a row takes 81 characters with its line end, so 160 leaves room;
  // snprintf would cut a longer row, not overrun the buffer.
  char row[160];
  for (auto [e, a] : peaks) {
    // The channel is made up as four times the energy, so 661.66 keV stands at channel 2646.640;
    // peaks are numbered from 1.
    std::snprintf(row, sizeof row, "%3d      1.0 %11.3f %11.3f %8.3f   1.50   0.01 %11.0f %7.1f\r\n", ++n, e * 4.0, e,
                  0.02, a, 1.0);
    t += row;
  }
  return t;
}

// Drives the module by queued keys and checks. The menus are wired again for each test, and the
// temporary directory is the test's own directory, which lets a test list it at the end to find
// leftover files.
class NuclideModuleTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    nuclide_id::wire_nuclide_menus();
    shell::program().startup.program_directory = KORVALIN_BIN_DIR;
    shell::program().startup.temp_directory = dir.path().string();
  }
  // A spectrum with counts whose file exists.
  void have_spectrum() {
    // The file is really written, because entering the module checks that it still exists, not
    // only that counts are in memory.
    spec.path = dir.write("rock.asc", "2\r\n5\r\n7\r\n");
    spec.display_name = "rock.asc";
    spec.counts[10] = 50;
    spec.header.set_live_time_cs(100000);
  }
  // Only queues the keys; the module is entered when run() or run_all() works through the queue.
  void enter() { keys({"alt+o", "n"}); }
  // Runs the queued input and checks that all of it was used, so that no check
  // queued with at() was skipped.
  void run_all() {
    bool finished = false;
    at([&] { finished = true; });
    run();
    EXPECT_TRUE(finished) << "the input ended before its last check";
  }
  // Input afresh for one more run in the same test.
  void fresh() {
    // A finished run may not leave its exit request to the next one, and the display has to be
    // attached again; needed between two run_all() calls of one test.
    shell::shell_state().exit_request = false;
    platform::attach_display(&display);
  }
  static nuclide_id::NuclideState& g() { return nuclide_id::nuclide_state(); }
  // Null when the topmost window is no dialog, so the checks test it before they use it.
  static ui::Dialog* dialog() { return dynamic_cast<ui::Dialog*>(top()); }
  // Keeps the edit fields in the order of the dialog's controls and skips all other controls, so
  // f[6] is the seventh edit field. It uses dialog() unchecked: call it only after that was found
  // not to be null.
  static std::vector<ui::EditField*> fields() {
    std::vector<ui::EditField*> out;
    for (const auto& c : dialog()->controls())
      if (auto* f = dynamic_cast<ui::EditField*>(c.get())) out.push_back(f);
    return out;
  }
  // The name must parse and the nuclide must be in the loaded library, since neither result is
  // checked before it is used.
  double q(const char* name) {
    return nuclide_id::find_nuclide(g().library, *nuclide_id::parse_nuclide(name))->q;
  }
};

// Two refusals in two runs: first no spectrum at all, then a spectrum in memory whose file was
// removed after loading. Both times the main menus stay in force.
TEST_F(NuclideModuleTest, EntryNeedsASpectrumAndItsFile) {
  enter();
  run_all();
  EXPECT_EQ(messages.texts(), Strings{"Please load a spectrum before starting NuclidID!"});
  EXPECT_FALSE(g().active);
  messages.clear();
  fresh();
  have_spectrum();
  std::filesystem::remove(spec.path);
  enter();
  run_all();
  EXPECT_EQ(messages.texts(), Strings{"Please load this spectrum again before start NuclidID!"});
  EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
}

TEST_F(NuclideModuleTest, LoadAnalyseReportSwitchMethodAndReturn) {
  have_spectrum();
  // One line of 137Cs and two of 60Co, so that the analysis has to find both nuclides with a high
  // q.
  const std::string list = dir.write("calib.pkl", pkl({{661.66, 36883}, {1173.23, 20490}, {1332.49, 18060}}));
  enter();
  // Runs when the queue reaches it, after the keys queued before and before those queued after. A
  // failed ASSERT in it leaves only this lambda; the rest of the input still runs.
  at([&] {
    EXPECT_TRUE(g().active);
    EXPECT_EQ(ui::current_menu_set(), &shell::nuclide_menu_set());
    EXPECT_EQ(g().library.kind, nuclide_id::method_naa_thermal);
    EXPECT_EQ(g().library_base, "Standard");
    EXPECT_STREQ(ui::pulldown_items(shell::nuclide_menu_set(), 1)[0].label, "Method: NAA ");
    EXPECT_STREQ(ui::pulldown_items(shell::nuclide_menu_set(), 4)[0].label, "Info: Standard");
    EXPECT_EQ(ui::help_context(), nuclide_id::nuclide_help_topic);
    save_picture("nuclide_module_entered");
  });
  // Report before any analysis.
  keys({"alt+e", "s"});
  at([&] { EXPECT_EQ(messages.texts(), Strings{"Sorry, you must make an analysis first!"}); });
  // File/Load peaklist.
  keys({"alt+f", "p"});
  at([&] {
    ui::FileDialog* fd = file_dialog();
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->title(), "SELECT PEAKLIST TO ANALIZE");
  });
  type(list);
  keys({"enter"});
  at([&] {
    EXPECT_TRUE(g().id.peaks_loaded);
    EXPECT_EQ(g().peak_list_base, "calib");
    // Loading moves the lower limit to 5 keV below the lowest peak: 661.66 - 5 = 656.66.
    EXPECT_NEAR(g().settings.lower, 656.66, 1e-3);
    EXPECT_DOUBLE_EQ(g().settings.measurement_time, 1000.0);
  });
  keys({"alt+a"});
  at([&] {
    EXPECT_TRUE(g().id.done);
    EXPECT_GT(q("137Cs"), 0.9);
    EXPECT_GT(q("60Co"), 0.9);
  });
  // Report/File/Long into calib.nur.
  keys({"alt+e", "f", "l"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SPECIFY REPORT FILE");
  });
  type(dir.file("calib.nur"));
  keys({"enter"});
  // Looks at the file only after Enter was handled; the spectrum, the peak list and a q value of
  // 60Co must all be named in it.
  at([&] {
    const std::string r = testing_support::read_file(dir.file("calib.nur"));
    EXPECT_NE(r.find(" Spectrum :  rock.asc\r\n"), std::string::npos) << r.substr(0, 400);
    EXPECT_NE(r.find(" Peaklist       :  calib.pkl\r\n"), std::string::npos);
    EXPECT_NE(r.find("Q(   60Co)="), std::string::npos);
  });
  // Report/Screen: the viewer, left with Esc; its temporary file is gone after.
  keys({"alt+e", "s"});
  at([&] {
    save_picture("nuclide_report_screen");
  });
  keys({"escape"});
  // Setting/Method/PGAA.
  keys({"alt+s", "m", "p"});
  // A new method brings its own library and menu label and drops the result of the analysis, but
  // the peak list stays loaded and still sets the energy range.
  at([&] {
    EXPECT_EQ(g().library.kind, nuclide_id::method_pgaa);
    EXPECT_STREQ(ui::pulldown_items(shell::nuclide_menu_set(), 1)[0].label, "Method: PGAA");
    EXPECT_FALSE(g().id.done);
    // The PGAA library was restricted to the peak list's range at load.
    EXPECT_NEAR(g().library.lower, 656.66, 1e-3);
  });
  keys({"alt+f", "r"});
  // Return has to give up both the library and the peak list, or a later entry would start with
  // old data. The label is read from the module's own menu set, although that set is no longer
  // shown.
  at([&] {
    EXPECT_EQ(ui::current_menu_set(), &shell::main_menu_set());
    EXPECT_FALSE(g().library.loaded());
    EXPECT_FALSE(g().id.peaks_loaded);
    EXPECT_STREQ(ui::pulldown_items(shell::nuclide_menu_set(), 1)[0].label, "Method: <none>");
  });
  run_all();
  // The messages were not cleared in this test, so this also proves that no step after the early
  // report request complained.
  EXPECT_EQ(messages.texts(), Strings{"Sorry, you must make an analysis first!"});
  // No temporary report or LineStore is left in the temporary directory.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    // The test's directory is also the program's temporary directory, so a name other than the two
    // inputs and the saved report is a leftover.
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "rock.asc" || name == "calib.pkl" || name == "calib.nur") << name;
  }
}

// The evaluation's efficiency correction, when on, is named in the report.
TEST_F(NuclideModuleTest, TheReportNamesTheEfficiencyCorrectionThatIsOn) {
  have_spectrum();
  const std::string list = dir.write("calib.pkl", pkl({{661.66, 36883}, {1173.23, 20490}, {1332.49, 18060}}));
  // An empty curve is enough, as only the file name is looked for in the report.
  qa::efficiency_correction().load(qa::EfficiencyCurve{}, "det.eff");
  ASSERT_TRUE(qa::efficiency_correction().is_on());
  enter();
  keys({"alt+f", "p"});
  type(list);
  keys({"enter", "alt+a", "alt+e", "f", "l"});
  type(dir.file("calib.nur"));
  keys({"enter"});
  at([&] {
    const std::string r = testing_support::read_file(dir.file("calib.nur"));
    EXPECT_NE(r.find("Eff. corr.   :  det.eff\r\n"), std::string::npos) << r.substr(0, 600);
  });
  keys({"alt+f", "r"});
  run_all();
  // The correction is shared by the whole program and would still be on for the tests that follow.
  qa::efficiency_correction().release();
}

TEST_F(NuclideModuleTest, AnalysisWithoutPeakListAndParameterChecks) {
  have_spectrum();
  enter();
  keys({"alt+a"});
  at([&] { EXPECT_EQ(messages.texts(), Strings{"Please load a peaklist before analysis!"}); });
  keys({"alt+s", "p"});
  at([&] {
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "ANALYSIS PARAMETERS");
    // The fields are known by position only, so a change in the order of the dialog's controls
    // needs new indices here.
    std::vector<ui::EditField*> f = fields();
    ASSERT_EQ(f.size(), 10u);
    f[0]->set_content("300");   // lower = upper: refused
    f[1]->set_content("300");
    f[8]->set_content("30");    // half-life factor: taken
    f[9]->set_content("1.0");   // matching limit: refused
    f[6]->set_content("0");     // rate 0: refused
    save_picture("nuclide_parameters");
  });
  keys({"enter"});
  at([&] {
    // The list still starts with the message of the earlier analysis. The three refusals follow in
    // the order of the dialog's own checks, not of the field numbers: field 9, then 6, then 0 and
    // 1.
    EXPECT_EQ(messages.texts(), (Strings{"Please load a peaklist before analysis!",
                                         "Error in peak matching probability limit!", "Error in sum peak rate!",
                                         "Error in energy range values!"}));
    // Each field is judged by itself: the good factor is taken although others were refused, and
    // the refused ones keep their former values, such as 0.1 for the limit.
    EXPECT_DOUBLE_EQ(g().settings.half_life_factor, 30.0);
    EXPECT_DOUBLE_EQ(g().settings.match_limit, 0.1);
    EXPECT_DOUBLE_EQ(g().settings.min_parent_rate, 100.0);
    EXPECT_DOUBLE_EQ(g().settings.upper, 10000.0);
  });
  run_all();
}

TEST_F(NuclideModuleTest, DialogsOfTheModule) {
  have_spectrum();
  enter();
  keys({"alt+s", "e"});
  at([&] {
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "MEASUREMENT PARAMETERS");
    std::vector<ui::EditField*> f = fields();
    ASSERT_EQ(f.size(), 10u);
    EXPECT_FALSE(f[4]->is_disabled());  // cooling time, NAA
    EXPECT_TRUE(f[6]->is_disabled());   // thermal flux, PGAA only
    f[0]->set_content("granite 4");
    f[4]->set_content("2");
    for (const auto& c : dialog()->controls())  // the fourth radio button: days
      if (auto* r = dynamic_cast<ui::CheckBox*>(c.get()); r && r->text() == "day") r->press();
    save_picture("nuclide_measurement");
  });
  keys({"enter"});
  at([&] {
    EXPECT_EQ(g().settings.sample_code, "granite 4");
    EXPECT_DOUBLE_EQ(g().settings.cooling_time, 2.0);
    EXPECT_EQ(g().settings.time_unit, nuclide_id::unit_day);
    // The time is kept as entered, with its unit, and also in seconds: 2 days are 172800.
    EXPECT_DOUBLE_EQ(g().settings.cooling_seconds, 2.0 * 86400.0);
  });
  keys({"alt+s", "r"});
  at([&] {
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "NUCLID ID REPORT SETTINGS");
    save_picture("nuclide_report_settings");
  });
  keys({"escape"});
  keys({"alt+s", "n"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    save_picture("nuclide_range");
  });
  // "->" moves the selected first entry (16N) to "To skip:"; OK deselects it.
  keys({"tab", "space", "enter"});
  at([&] {
    // Exactly one nuclide fewer is selected, so the move did not touch any other.
    EXPECT_EQ(nuclide_id::count_selected(g().library), g().library.nuclide_count - 1);
    EXPECT_FALSE(nuclide_id::find_nuclide(g().library, nuclide_id::make_code(16, 7))->selected());
  });
  keys({"alt+l", "i"});
  at([&] {
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "LIBRARY INFO");
    EXPECT_EQ(dialog()->help_topic(), nuclide_id::library_info_help_topic);
    save_picture("nuclide_library_info");
  });
  keys({"escape"});
  keys({"alt+l", "n"});
  at([&] {
    save_picture("nuclide_browse_nuclides");
  });
  keys({"escape"});
  run_all();
  // The text after << is evaluated only when the check fails, so [0] is not applied to an empty
  // list.
  EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
  // Blanks in front bring the mass number to three places: two for 7Be, one for 60Co, none for
  // 110mAg.
  EXPECT_EQ(nuclide_id::aligned_nuclide_name("60Co"), " 60Co");
  EXPECT_EQ(nuclide_id::aligned_nuclide_name("110mAg"), "110mAg");
  EXPECT_EQ(nuclide_id::aligned_nuclide_name("7Be"), "  7Be");
}

TEST_F(NuclideModuleTest, SettingsFilesThroughTheMenus) {
  have_spectrum();
  enter();
  at([&] {
    g().settings.sample_code = "saved code";
    // The flag is cleared directly in the library, so the file has a deselected nuclide to store
    // besides the sample code.
    nuclide_id::find_nuclide(g().library, nuclide_id::make_code(60, 27))->flags &=
        static_cast<std::uint8_t>(~nuclide_id::nuclide_selected);
  });
  keys({"alt+s", "s"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SPECIFY NUCLIDE ID SETTING FILE");
  });
  type(dir.file("lab.nus"));
  keys({"enter"});
  at([&] {
    const std::string text = testing_support::read_file(dir.file("lab.nus"));
    EXPECT_NE(text.find("Sample code: saved code\r\n"), std::string::npos) << text.substr(0, 300);
    // Both stored things are changed after saving; otherwise loading could do nothing and the
    // checks below would still hold.
    g().settings.sample_code = "changed";
    nuclide_id::select_all(g().library);
  });
  keys({"alt+s", "l"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SELECT NUCLIDE ID SETTING FILE");
  });
  type(dir.file("lab.nus"));
  keys({"enter"});
  at([&] {
    EXPECT_EQ(g().settings.sample_code, "saved code");
    EXPECT_FALSE(nuclide_id::find_nuclide(g().library, nuclide_id::make_code(60, 27))->selected());
    EXPECT_EQ(nuclide_id::count_selected(g().library), g().library.nuclide_count - 1);
  });
  // Switched to PGAA, the NAA file is refused.
  keys({"alt+s", "m", "p", "alt+s", "l"});
  // The file dialog still opens under PGAA; the refusal comes after the file was chosen, and it is
  // the only message of the whole test.
  type(dir.file("lab.nus"));
  keys({"enter"});
  run_all();
  EXPECT_EQ(messages.texts(), Strings{"Please set NAA method manually!"});
}

}  // namespace
}  // namespace command_testing
