// More of the evaluation's commands: the ROI run, the "Tip" list of gamma lines,
// the keV unit of the Logbook windows, and the dual option's pairs of peaks.
#include <cmath>

#include "eval_fixture.h"
#include "fit/commands/calibration_dialog.h"
#include "fit/commands/eval_dialogs.h"
#include "model/roi_table.h"
#include "ui/controls.h"

namespace {

using namespace eval_testing;

class EvalMore : public EvalTest {
 protected:
  // The edit is queued, since the fields exist only once earlier keys have opened the dialog. Both
  // arguments are captured by value because the step runs after this call has returned.
  void set_field(std::size_t i, const std::string& text) {
    at([i, text] {
      const auto f = fields();
      ASSERT_LT(i, f.size());
      f[i]->set_content(text);
    });
  }
  void queue_roi_fit() {
    keys({"alt+f"});
    select_all_and_type("1");
    // Space acts on whatever control six Tabs reach from the first field, so a change in the
    // dialog's tab order makes this tick another box.
    keys({"tab", "tab", "tab", "tab", "tab", "tab", "space", "enter"});  // IR, Try, Width, Auto, Fix, ROI
  }
};

TEST_F(EvalMore, TheRoiBoxFitsTheRegionsOfInterestAndSaysWhenThereAreNone) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_roi_fit();
  at([&] {
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No ROI found!"});
    EXPECT_TRUE(ev().log.regions().empty());
    // The regions are inserted in a queued step, after the first attempt has run; inserted
    // directly in the test body they would already exist when that attempt looks for them.
    ASSERT_TRUE(model::roi_insert(spec.rois, 1645, 1680));
    ASSERT_TRUE(model::roi_insert(spec.rois, 2085, 2110));
    messages.clear();
  });
  // No Space this time: it would untick the box.
  keys({"alt+f", "enter"});  // the dialog keeps the ROI box ticked
  // One Fit covers one region of interest, so the second record needs this step.
  keys({"alt+a"});             // Advance: the next ROI
  run();
  ASSERT_GE(ev().log.regions().size(), 2u) << (messages.texts().empty() ? "" : messages.texts().front());
  // The tolerance allows for a fit that moves its limits: in the keV test below, 1640 to 1690
  // typed is listed as 1642 to 1678.
  EXPECT_NEAR(ev().log.regions()[0].il, 1645, 10);
  EXPECT_NEAR(ev().log.regions()[1].il, 2085, 10);
}

TEST_F(EvalMore, TipListsTheGammaLinesNearThePointsEnergy) {
  EVAL_REQUIRE_CALIB();
  fit::GammaLineSource source;
  source.loaded = true;
  source.directory = "/data";
  double asked = 0.0;
  // Lines are offered only within half of the energy asked for. 650 is 11.66 keV from 661.66 and
  // gets the list under the 50 keV limit named in the warning; 2000 is 1338.34 keV away and gets
  // an empty one.
  source.lines_near = [&](double energy, double half) {
    asked = energy;
    std::vector<std::string> lines;
    if (std::abs(energy - 661.66) <= half) lines = {"137Cs 661.657-0.003", "134Cs 604.721-0.002"};
    return lines;
  };
  fit::set_gamma_line_source(source);
  queue_enter();
  keys({"alt+s", "c"});
  set_field(5, "650");
  display.push_click(60 + 330, 60 + 130);  // "Tip" of energy point 1
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "SELECT GAMMA LINE");
    save_picture("eval_select_gamma_line");
  });
  keys({"enter"});
  at([&] {
    const auto f = fields();
    ASSERT_EQ(f.size(), 12u);
    // Enter takes the first line, whose text is split at the hyphen: 661.657 goes into the energy
    // field and 0.003 into its error field.
    EXPECT_EQ(f[5]->content(), "661.657");
    EXPECT_EQ(f[7]->content(), "0.003");
  });
  set_field(9, "2000");
  display.push_click(60 + 330, 60 + 180);  // "Tip" of energy point 2: nothing near 2000 keV
  keys({"esc"});
  run();
  // The last query carried the text just put into field 9, so the second button reads its own
  // point's energy and not that of point 1.
  EXPECT_EQ(asked, 2000.0);
  EXPECT_EQ(messages.texts(),
            std::vector<std::string>{"Cannot find a gamma line within +-50 keV\n(Database: '/data/Nuclid.std')"});
  EXPECT_EQ(program().fit.energy.e1, 0.0) << "Cancel keeps the calibration";
}

TEST_F(EvalMore, WithACalibrationTheLogbookWindowsOpenInKeVAndSwitchUnits) {
  EVAL_REQUIRE_CALIB();
  model::EnergyCalibration& e = program().fit.energy;
  e.c1 = 299.587;
  e.e1 = 122.06;
  e.c2 = 3352.313;
  e.e2 = 1332.49;
  e.mode = model::energy_fixed;
  model::set_energy_points(e);
  queue_enter();
  queue_fit(1640, 1690);
  keys({"alt+l", "r"});
  at([&] {
    auto* d = top_as<ui::Dialog>();
    ASSERT_NE(d, nullptr);
    auto* list = dynamic_cast<ui::ListBox*>(d->controls()[0].get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    // The two points give 1210.43 / 3052.726 = 0.3965 keV per channel. The limits listed as 1642
    // and 1678 are 1641 and 1677 counted from 0, which gives 653.94 and 668.22; rounding instead
    // of cutting would show 654.
    EXPECT_EQ(list->line(0), "   653 -   668  ") << "keV, the fraction dropped";
  });
  display.push_click(240 + 25 + 5, 15 + 180 + 6);  // "channel"
  at([&] {
    auto* list = dynamic_cast<ui::ListBox*>(top_as<ui::Dialog>()->controls()[0].get());
    EXPECT_EQ(list->line(0), "  1642 -  1678  ");
  });
  keys({"esc", "alt+l", "p"});
  at([&] {
    auto* list = dynamic_cast<ui::ListBox*>(top_as<ui::Dialog>()->controls()[0].get());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->line(0).substr(0, 6), "  661.") << list->line(0);
  });
  keys({"esc"});
  run();
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

TEST_F(EvalMore, WithTheDualOptionAnAddedPeakHasItsPartnerAndDeletingOneDeletesBoth) {
  // A dual spectrum of two halves of 2048 channels with counts in both.
  config.dual_option = true;
  // The second argument makes the spectrum dual. The counts are filled in directly, so this test
  // needs no calibration spectrum.
  model::reset_spectrum(spec, true, model::type_ascii);
  for (std::size_t c = 0; c < 4096; ++c) spec.counts[c] = 50;
  view::set_cursor_column(99 / view::state().k);
  queue_enter();
  keys({"alt+l", "p"});
  display.push_click(240 + 205, 15 + 111);  // "Insert"
  set_field(0, "100");
  keys({"enter"});
  at([&] {
    ASSERT_EQ(program().peaks.count(), 2);
    // The typed channel counts from 1 and the stored position from 0, so 100 becomes 99. The
    // partner lies one half higher, at 99 + 2048 = 2147.
    EXPECT_FLOAT_EQ(program().peaks.entry(0).position, 99.0f);
    EXPECT_FLOAT_EQ(program().peaks.entry(1).position, 99.0f + 2048.0f);
  });
  keys({"alt+l", "p"});
  display.push_click(240 + 205, 15 + 77);  // "Delete"
  run();
  EXPECT_EQ(program().peaks.count(), 0);
}

TEST_F(EvalMore, TheRegionKeysSelectPeaksAndTakeOneOutOfThePeakList) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(175, 312);
  int fitted = 0;
  at([&] {
    ASSERT_GE(ev().block.peaks.size(), 2u);
    fitted = program().peaks.count();
  });
  keys({"]", "]"});
  at([&] { EXPECT_EQ(ev().selected_peak, 2); });
  keys({"["});
  at([&] {
    EXPECT_EQ(ev().selected_peak, 1);
    EXPECT_TRUE(panel_shows("PEAK 2/"));
  });
  keys({"d"});
  run();
  EXPECT_EQ(program().peaks.count(), fitted - 1);
  // Index 1 is the peak the panel calls 2. Its position is read from the region's block, so the
  // check relies on "d" changing the peak list and leaving the block's peaks alone.
  for (const model::PeakEntry& e : program().peaks.entries()) EXPECT_NE(e.position, ev().block.peaks[1].position);
}

TEST_F(EvalMore, LoadListEntersThePeaksOfAPeakListAsPresetPeaks) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  queue_fit(1640, 1690);
  queue_fit(2075, 2115);
  keys({"alt+e", "p", "f"});
  type(dir.file("two.pkl"));
  keys({"enter"});
  // Leaving with deletion removes the first log book but not the peak list file, which is loaded
  // below.
  queue_return(true);
  // A new evaluation: the list's two positions come in as preset peaks.
  queue_enter("second.log");
  keys({"alt+l", "p"});
  display.push_click(240 + 205, 15 + 145);  // "Load list"
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "SELECT PEAK POSITION FILE");
  });
  type(dir.file("two.pkl"));
  keys({"enter"});
  run();
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
  // Exactly two entries, both preset, also shows that no fitted peak of the first evaluation is
  // left over.
  ASSERT_EQ(program().peaks.count(), 2);
  for (const model::PeakEntry& e : program().peaks.entries()) EXPECT_TRUE(e.is_preset());
  EXPECT_NEAR(program().peaks.entry(0).position, 1659.6, 0.1);
}

TEST_F(EvalMore, WithTheDualOptionAFitIsAPairAndEachHalfShowsItsOwnRegion) {
  config.dual_option = true;
  model::reset_spectrum(spec, true, model::type_ascii);
  // A Gaussian peak at channel 500 of each half (the uncorrected one 1.5 channels
  // higher) on a flat background of 20 counts.
  for (int half = 0; half < 2; ++half)
    for (int c = 0; c < 2048; ++c) {
      const double x = c - 500.0 - 1.5 * half;
      // There is no noise, so the fit is repeatable. The first half peaks at 2020 counts in
      // channel 500; in the second the centre falls between channels 501 and 502, which both get
      // 20 + 2000 * exp(-0.25 / 5.12), rounded to 1925.
      spec.counts[static_cast<std::size_t>(c + 2048 * half)] =
          static_cast<std::uint32_t>(std::lround(20.0 + 2000.0 * std::exp(-x * x / (2.0 * 1.6 * 1.6))));
    }
  view::after_dual_mode_change(true);
  queue_enter();
  queue_fit(480, 520);
  at([&] {
    ASSERT_EQ(ev().log.regions().size(), 2u) << "both halves, stored as a pair";
    // The log book holds a record for each half, but the pair counts as one region.
    EXPECT_EQ(fit::region_count(), 1);
    ASSERT_FALSE(ev().block.peaks.empty());
    EXPECT_NEAR(ev().block.peaks[0].position, 500.0, 0.6);
    EXPECT_GT(count(platform::colour::yellow, 1, 12, 512, 238), 20);
  });
  keys({"alt+s", "d", "u"});  // Dual opt./Uncorrected
  at([&] {
    // Half 0 is the uncorrected one, although its counts lie in the upper channels, from 2048 on.
    EXPECT_EQ(spec.selected_half, 0);
    ASSERT_TRUE(ev().showing_region);
    EXPECT_GE(ev().block.region.il, 2048) << "the second half's record";
    EXPECT_GT(count(platform::colour::yellow, 1, 12, 512, 238), 20) << "drawn in the shown half's channels";
    // The centre is at 501.5 within the half counted from 0, shown as 502.5 counted from 1; the
    // offset of 2048 must not appear.
    EXPECT_TRUE(panel_shows(" 502.5", platform::colour::white)) << "the position within the half";
    save_picture("region_dual_uncorrected");
  });
  run();
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

}  // namespace
