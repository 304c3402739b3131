// The dialogs of the evaluation's menus driven with keys and clicks: ADD PEAK
// and PEAK MANIPULATION, the Calibration dialog, setting files, Experts, the
// Fine Tune dialogs, cnt/cps and REGION TO FIT's refusals; and pictures of each.
#include <cmath>

#include "eval_fixture.h"
#include "fit/commands/calibration_dialog.h"
#include "fit/commands/eval_dialogs.h"
#include "fit/setting_file.h"
#include "model/calibration.h"
#include "ui/controls.h"

namespace {

using namespace eval_testing;

// Plays queued keys, clicks and checks through the evaluation's dialogs on the headless display,
// then compares settings, peaks, energies and messages in the program state. Each EvalDialogs test
// loads CALIB.CHN and enters the module with a new log book, and several fit a region first
// because their dialog works on its peaks. Queued input takes effect only in run(), in the order
// queued, so a check on a dialog that is still open must sit in at(), while code after run() sees
// the final state. The two plain tests at the end call the readout and parsing functions directly.
class EvalDialogs : public EvalTest {
 protected:
  // Screen point of a control's client coordinates in a dialog at (x1, y1).
  void click(int dialog_x, int dialog_y, int x, int y) { display.push_click(dialog_x + x, dialog_y + y); }
  // Replaces the text of field `i` of the dialog on top (as typing over it would).
  void set_field(std::size_t i, const std::string& text) {
    // The index and text are captured by value because the action runs later, after set_field has
    // returned. The field is looked up at that moment too, in whichever dialog is then on top.
    at([this, i, text] {
      const auto f = fields();
      ASSERT_LT(i, f.size());
      f[i]->set_content(text);
    });
  }
  // Queued like the input around it, so the picture shows the dialog as it stands at that point of
  // the sequence.
  void picture_of_top(const std::string& name) {
    at([this, name] {
      ASSERT_NE(top(), nullptr) << name;
      save_picture(name);
    });
  }
};

// The channel is typed counted from 1 and stored counted from 0: 1200.5 becomes 1199.5. The sigma
// of 0.05 lies under the floor of 0.1, so it is raised and reported instead of being refused.
TEST_F(EvalDialogs, AddPeakCorrectsATinySigmaAndThePeakListMarksItAsPreset) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+l", "p"});
  picture_of_top("eval_peak_manipulation_empty");
  click(240, 15, 205, 111);  // "Insert"
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "ADD PEAK");
    const auto f = fields();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]->content(), "1.000") << "the cursor channel, counted from 1";
    EXPECT_EQ(f[1]->content(), "0.500") << "peakadderror";
    f[0]->set_content("1200.5");
    f[1]->set_content("0.05");
    save_picture("eval_add_peak");
  });
  keys({"enter"});
  keys({"alt+l", "p"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "PEAK MANIPULATION");
    save_picture("eval_peak_manipulation");
  });
  keys({"enter"});  // View on a preset peak does nothing
  run();
  // The exact list also shows that View on the preset peak raised no message of its own.
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"'Position sigma' is corrected to 0.1!"});
  ASSERT_EQ(program().peaks.count(), 1);
  const model::PeakEntry& e = program().peaks.entry(0);
  EXPECT_TRUE(e.is_preset());
  EXPECT_FLOAT_EQ(e.position, 1199.5f);
  EXPECT_FLOAT_EQ(e.sigma, 0.1f);
  EXPECT_FALSE(ev().showing_region);
}

// Opens the dialog twice on the same fitted peak. Esc must leave the count at 1 before Delete
// takes it to 0, so the removal can only come from the button.
TEST_F(EvalDialogs, PeakManipulationDeletesAFittedPeakAndCancelKeepsTheList) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);
  keys({"alt+l", "p", "esc"});
  at([&] { EXPECT_EQ(program().peaks.count(), 1); });
  keys({"alt+l", "p"});
  at([&] {
    auto* d = top_as<ui::Dialog>();
    ASSERT_NE(d, nullptr);
    auto* list = dynamic_cast<ui::ListBox*>(d->controls()[0].get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->line(0).substr(0, 6), " 1660.") << list->line(0);
    EXPECT_EQ(list->line(0).back(), ' ') << "a fitted peak with a real area";
  });
  click(240, 15, 205, 77);  // "Delete"
  run();
  EXPECT_EQ(program().peaks.count(), 0);
  EXPECT_EQ(ev().log.regions().size(), 1u) << "the region stays in the log book";
}

// One Enter carries a bad width pair and a good energy pair. The width pair, falling from 5.0 to
// 3.0, is refused with a message, yet the energy points and the mode are still taken over.
TEST_F(EvalDialogs, TheCalibrationDialogGivesEnergiesAndRefusesAShrinkingWidth) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);
  // Copied while the input is only queued, so it holds the calibration from before the fit and the
  // dialog.
  const model::WidthCalibration width_before = program().fit.width;
  keys({"alt+s", "c"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "KORVALIN-PC CALIBRATION");
    EXPECT_EQ(fields().size(), 12u);
  });
  // Width points whose FWHM falls with the channel; the energy points of the
  // Co-57 122.06 keV and Co-60 1332.49 keV lines.
  set_field(1, "5.0");
  set_field(3, "3.0");
  set_field(4, "300.587");
  set_field(5, "122.06");
  set_field(8, "3353.313");
  set_field(9, "1332.49");
  click(60, 60, 371 + 5, 58 + 6);  // "Fixed  position"
  picture_of_top("eval_calibration");
  keys({"enter"});
  at([&] {
    EXPECT_TRUE(panel_shows("ENERGY [keV]:", platform::colour::yellow));
    EXPECT_TRUE(panel_shows(" 661.", platform::colour::white)) << "Cs-137 at 661.66 keV";
    save_picture("eval_energy_readout");
  });
  run();
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong WIDTH parameters"});
  const model::WidthCalibration& w = program().fit.width;
  EXPECT_EQ(w.a, width_before.a) << "a and b keep their values";
  EXPECT_EQ(w.b, width_before.b);
  EXPECT_EQ(w.w1, 5.0) << "the points stay as entered";
  EXPECT_EQ(w.source, "Manual");
  const model::EnergyCalibration& e = program().fit.energy;
  EXPECT_EQ(e.mode, model::energy_fixed);
  EXPECT_TRUE(model::has_energy(e));
  // The typed channels are counted from 1, so point 1 lies at 299.587 and the gain is 1210.43 /
  // 3052.726 = 0.39651. Channel 1659.6 then gives 122.06 + 1360.013 * 0.39651, about 661.32.
  // Without the shift by one it would be about 660.92, outside the tolerance.
  EXPECT_NEAR(model::energy_of(e, 1659.6, 0.01).energy, 661.6, 0.3);
}

TEST_F(EvalDialogs, TheFillBoxTakesTheFittedPeakNearestTheCursor) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);
  keys({"alt+s", "c"});
  click(60, 60, 306 + 5, 123 + 6);  // beside energy point 1
  at([&] {
    const auto f = fields();
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[4]->content().substr(0, 5), "1660.");
    // The expected text is built from the fit's own sigma with three decimals, so the test does
    // not depend on the exact result of the fit.
    char sigma[16];
    std::snprintf(sigma, sizeof sigma, "%.3f", ev().block.peaks[0].sigma_position);
    EXPECT_EQ(f[6]->content(), sigma) << "its position uncertainty";
  });
  keys({"esc"});
  run();
  // The fill box writes into the edit fields only; the calibration itself stays untouched until
  // the dialog is accepted.
  EXPECT_EQ(program().fit.energy.c1, 0.0) << "Cancel changes nothing";
}

TEST_F(EvalDialogs, SettingFilesKeepWhatTheFineTuneAndExpertsDialogsSet) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  // Fine Tune/Sigma: peak search 5.5.
  keys({"alt+s", "t", "s"});
  picture_of_top("eval_sigma_limits");
  set_field(1, "5.5");
  keys({"enter"});
  // Save *.set, then change the value and load the file again.
  keys({"alt+s", "s"});
  type(dir.file("x.set"));
  keys({"enter", "alt+s", "t", "s"});
  set_field(1, "3.0");
  keys({"enter"});
  // Confirms that 3.0 had really replaced 5.5, so the 5.5 found at the end must come from the
  // loaded file.
  at([&] { EXPECT_FLOAT_EQ(program().fit.settings.sigma_peak_search, 3.0f); });
  keys({"alt+s", "l"});
  type(dir.file("x.set"));
  keys({"enter"});
  run();
  // front() is evaluated only when the expectation fails, and then the list has at least one
  // entry.
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
  EXPECT_FLOAT_EQ(program().fit.settings.sigma_peak_search, 5.5f);
  const std::string text = file_bytes(dir.file("x.set"));
  EXPECT_NE(text.find("[SETTING EXPERTS]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Sigma = 5.5,"), std::string::npos) << text;
}

// Shows two treatments of bad values: accuracy mode 7 is refused and keeps the dialog open, while
// limits of 1.0 are accepted and raised to 1.1.
TEST_F(EvalDialogs, ExpertsRefusesARowOutOfRangeAndAppliesTheInvariants) {
  EVAL_REQUIRE_CALIB();
  const fit::FitSettings before = program().fit.settings;
  queue_enter();
  keys({"alt+s", "e"});
  at([&] {
    const auto f = fields();
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0]->content(), "0.3,0.5,1.0,1.0,0.1,1.0");
    EXPECT_EQ(f[3]->content(), "0,0,0,0,0,0,0,0");
    EXPECT_EQ(f[5]->content(), "0.10, 1e-06, 1e-06,1,150");
    save_picture("eval_experts");
  });
  set_field(5, "0.10,1e-06,1e-06,7,150");  // accuracy mode 7
  keys({"enter"});
  at([&] {
    ASSERT_NE(top(), nullptr) << "the dialog stays open";
    EXPECT_EQ(top()->title(), "EVAL PARAMETERS FOR EXPERTS");
  });
  keys({"esc"});
  // Esc after the refusal must leave the old mode in place, with no part of the rejected row
  // applied.
  at([&] { EXPECT_EQ(program().fit.settings.accuracy_mode, before.accuracy_mode); });
  keys({"alt+s", "e"});
  set_field(1, "1.0,1.0,1.0,0.1,3.0");  // MaxA, MaxB and Wmax below 1.1
  set_field(3, "0,0,0,0,1,0,0,1");      // no curvature, variable widths
  keys({"enter"});
  run();
  // One message for both visits: raising the three limits to 1.1 is silent here, unlike the Wmax
  // correction in the peak shapes dialog.
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"A value of the 'Limit' row is out of range!"});
  const fit::FitSettings& s = program().fit.settings;
  EXPECT_FLOAT_EQ(s.max_a, 1.1f);
  EXPECT_FLOAT_EQ(s.max_b, 1.1f);
  EXPECT_FLOAT_EQ(s.w_max, 1.1f);
  EXPECT_EQ(s.no_curvature, 1);
  EXPECT_EQ(s.width_mode, 1);
  EXPECT_EQ(s.accuracy_mode, 1);
}

TEST_F(EvalDialogs, PeakShapesAndBackgroundShapesSetTheirSwitches) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+s", "t", "p"});
  picture_of_top("eval_peak_shapes");
  set_field(1, "1.0");  // Maximum
  set_field(2, "0.1");  // A Max.
  keys({"enter"});
  keys({"alt+s", "t", "b"});
  picture_of_top("eval_background_shapes");
  // Two tabs move the focus to the Step box and space toggles it; the other boxes stay as offered,
  // which the curvature and tail checks below rely on.
  keys({"tab", "tab", "space", "enter"});  // untick Step
  run();
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"'Wmax' is corrected to 1.1!"});
  const fit::FitSettings& s = program().fit.settings;
  EXPECT_FLOAT_EQ(s.w_max, 1.1f);
  // The 0.1 typed as A Max. ends up as A0 0.05 beside a max_a of 2.0, whose product is again 0.1.
  EXPECT_FLOAT_EQ(s.a0, 0.05f);
  EXPECT_EQ(s.hold_a, 1) << "A0 below 0.1 holds the skew amplitude";
  EXPECT_EQ(s.hold_b, 0);
  EXPECT_FLOAT_EQ(s.max_a, 2.0f);
  // -3 is the mode stored for an unticked Step box.
  EXPECT_EQ(s.step_mode, -3);
  EXPECT_EQ(s.no_curvature, 0);
  EXPECT_EQ(s.tail_mode, 0);
}

// The Step box has two states but the mode has more values. Accepting the dialog with the box
// still ticked must therefore keep -4 and not replace it with another ticked mode.
TEST_F(EvalDialogs, TheEveryPeakStepModeIsAcceptedAndKeptByTheStepBox) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+s", "e"});
  set_field(3, "0,0,0,0,0,-4,0,0");  // a step and long tail under every peak
  keys({"enter"});
  at([&] { EXPECT_EQ(program().fit.settings.step_mode, fit::step_mode_every_peak); });
  keys({"alt+s", "t", "b", "enter"});  // Step stays ticked
  at([&] { EXPECT_EQ(program().fit.settings.step_mode, fit::step_mode_every_peak); });
  keys({"alt+s", "e"});
  // One below the accepted -4, so this marks the lower end of the range. The refusal must leave
  // the earlier mode standing.
  set_field(3, "0,0,0,0,0,-5,0,0");
  keys({"enter"});
  run();
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"A switch of the 'N' row is out of range!"});
  EXPECT_EQ(program().fit.settings.step_mode, fit::step_mode_every_peak);
}

// Fits the same region twice, with the box cleared in between. The check after the first fit
// proves that the data call for a step, so its absence from the second fit comes from the setting.
TEST_F(EvalDialogs, WithoutTheStepBoxTheNextFitHasNeitherStepNorLongTail) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(175, 312);  // a region whose background steps down under its largest peak
  at([&] { ASSERT_TRUE(ev().block.region.has_step()); });
  keys({"alt+s", "t", "b", "tab", "tab", "space", "enter"});
  queue_fit(175, 312);
  run();
  EXPECT_EQ(program().fit.settings.step_mode, -3);
  EXPECT_FALSE(ev().block.region.has_step());
  EXPECT_FALSE(ev().block.region.has_tail());
}

TEST_F(EvalDialogs, RegionToFitRefusesBadInputAndChangesNothing) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+f"});
  picture_of_top("eval_region_to_fit");
  // Text in a numeric field: the dialog stays open.
  set_field(0, "abc");
  keys({"enter"});
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "REGION TO FIT");
  });
  // Each round repairs the previous bad field and spoils one other, so every refusal has a single
  // cause.
  set_field(0, "100");
  set_field(2, "0");  // Try
  keys({"enter"});
  at([&] { ASSERT_NE(top(), nullptr) << "Try 0 is refused"; });
  set_field(2, "1");
  set_field(1, "99999");
  keys({"enter"});
  at([&] { ASSERT_NE(top(), nullptr) << "IR beyond the spectrum is refused"; });
  keys({"esc"});
  // IL >= IR reaches the driver, which refuses it before anything else: the
  // region is not longer than the background length (0 before the first fit).
  queue_fit(1700, 1600);
  run();
  // Four inputs are refused but only three messages appear: the text "abc" keeps the dialog open
  // without one.
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"'Try' must lie between 1 and 99!",
                                                        "Channels must lie between 1 and 8192!",
                                                        "Num. of channnels < 2*FWHM"}));
  EXPECT_TRUE(ev().log.regions().empty());
  // The log book was created on entering the module, so the file exists but holds no region.
  EXPECT_EQ(std::filesystem::file_size(dir.file("eval.log")), 0u);
}

TEST_F(EvalDialogs, CountRatesNeedALiveTimeAndChangeTheAreaLine) {
  EVAL_REQUIRE_CALIB();
  // Rates need both a start time and a positive live time. The expectation follows the spectrum's
  // header, so the test holds whether or not the file carries them.
  const bool has_time = spec.header.start_time() != 0 && spec.header.live_time_cs() > 0;
  queue_enter();
  queue_fit(1640, 1690);
  keys({"alt+s", "p"});
  run();
  EXPECT_EQ(ev().rates, has_time);
  EXPECT_EQ(panel_shows("CNT RATE [cps]:", platform::colour::yellow), has_time);
}

// The area 12345.4 with sigma 123.454 is 1.0 %. Over 100 s it gives 123.5 cps; divided by the
// efficiency 0.02 it gives 6.173e+05, and with both 6173. The uncertainties add in quadrature:
// sqrt(1.0^2 + 3.0^2) = 3.2 %. Rates asked for with a live time of 0 fall back to counts.
TEST(AreaReadout, FollowsTheCountRateAndEfficiencySwitches) {
  struct Efficiency : qa::EfficiencyCorrection {
    bool is_on() const override { return true; }
    double efficiency(double) const override { return 0.02; }
    double relative_variance(double) const override { return 0.0009; }  // 3 %
    std::string file_name() const override { return "x.eff"; }
  } eff;
  fit::PeakResult p;
  p.area = 12345.4f;
  p.sigma_area = 123.454f;
  struct Case {
    bool rates;
    double live;
    const qa::EfficiencyCorrection* e;
    double energy;
    const char* label;
    // The expected strings are split after \xF1 because a hex escape takes in all hex digits that
    // follow, and the next character is a digit.
    const char* value;
  } cases[] = {
      {false, 0, &qa::no_efficiency_correction(), 0, "AREA [cnt]:", "12345\xF1" "1.0%"},
      {true, 100, &qa::no_efficiency_correction(), 0, "CNT RATE [cps]:", "123.5\xF1" "1.0%"},
      {true, 0, &qa::no_efficiency_correction(), 0, "AREA [cnt]:", "12345\xF1" "1.0%"},
      {false, 0, &eff, 661.7, "INTENSITY:", "6.173e+05\xF1" "3.2%"},
      {true, 100, &eff, 661.7, "CNT RATE [cps]:", "6173\xF1" "3.2%"},
  };
  for (const Case& c : cases) {
    const fit::AreaReadout r = fit::area_readout(p, c.energy, c.rates, c.live, *c.e);
    EXPECT_EQ(r.label, c.label);
    EXPECT_EQ(r.value, c.value) << c.label;
  }
  // A zero area has no relative uncertainty, and 150 on an area of 10 would be 1500 %. Both print
  // the same text in place of a number.
  p.area = 0.0f;
  EXPECT_EQ(fit::area_readout(p, 0, false, 0, qa::no_efficiency_correction()).value, "0 \xF1 inf. %");
  p.area = 10.0f;
  p.sigma_area = 150.0f;
  EXPECT_EQ(fit::area_readout(p, 0, false, 0, qa::no_efficiency_correction()).value, "0 \xF1 inf. %");
}

// Names such as Co-60 contain a dash themselves, so the uncertainty's dash counts only after the
// energy has begun. Blanks that right-align the name must not be taken for the blank before the
// energy.
TEST(GammaLines, TheEnergyFollowsTheFirstBlankAndTheUncertaintyTheDash) {
  double e = 0, s = 0;
  EXPECT_TRUE(fit::parse_gamma_line("137Cs 661.657-0.003", e, s));
  EXPECT_DOUBLE_EQ(e, 661.657);
  EXPECT_DOUBLE_EQ(s, 0.003);
  // As the reference database writes them: the name right-aligned, "+-".
  EXPECT_TRUE(fit::parse_gamma_line("  Co-60  1332.492 +-0.004 keV", e, s));
  EXPECT_DOUBLE_EQ(e, 1332.492);
  EXPECT_DOUBLE_EQ(s, 0.004);
  EXPECT_TRUE(fit::parse_gamma_line(" Eu-152   121.782 +-0.000 keV", e, s));
  // s held 0.004 from the line before, so this also shows that a zero uncertainty is written and
  // not skipped.
  EXPECT_DOUBLE_EQ(s, 0.0);
  // The two refusals differ: the first line has no blank at all, the second has one but no number
  // after it.
  EXPECT_FALSE(fit::parse_gamma_line("nothing", e, s));
  EXPECT_FALSE(fit::parse_gamma_line("60Co abc", e, s));
}

}  // namespace
