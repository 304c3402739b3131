// A real calibration spectrum (IAEA 1995 test set: Co-57, Cs-137, Na-22, Mn-54,
// Co-60 on an HPGe detector, 8192 channels) drawn in every view. The pictures go
// to $KORVALIN_VIEW_RENDERS when it is set, so that a person can look at them;
// the checks look at what a spectroscopist would: the peaks stand out of the
// background, the read-out names the right energy, the colours are the view's.
#include "view_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/png_writer.h"
#include "spectrum/header_text.h"
#include "spectrum/read_spectrum.h"
#include "support/temp_dir.h"
#include "view/view_commands.h"

namespace view_testing {
namespace {

using view::state;
namespace layout = view::layout;

class RenderTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    const char* dir = std::getenv("KORVALIN_VIEW_RENDERS");
    out_dir_ = dir && *dir ? std::string(dir) : temp_.path().string();
    std::filesystem::create_directories(out_dir_);
  }
  // Reads the S100 version of the calibration spectrum (it carries the energy
  // calibration) and shows it as after File/Open.
  bool load() {
    const std::string path = testing_support::shared_data("spectra/iaea1995/CALIB.MCA");
    if (!std::filesystem::exists(path)) return false;
    spec.path = path;
    spectrum::ReadOptions options;
    options.energy = &energy;
    if (spectrum::read_spectrum(spec, model::type_s100, options) != spectrum::ReadStatus::read) return false;
    energy.mode = model::energy_fixed;
    view::draw_empty_screen();
    view::show_read_spectrum();
    return true;
  }
  void shot(const std::string& name) {
    EXPECT_TRUE(platform::write_png(out_dir_ + "/" + name + ".png", platform::screen())) << name;
  }
  // Highest row (smallest y) drawn in a full-view column, or -1.
  static int top_of_column(int column) {
    for (int y = view::full_view_top(); y <= layout::area_bottom; ++y) {
      const std::uint8_t c = px(sx(column), y);
      if (c == yellow || c == light_red) return y;
    }
    return -1;
  }
  // The column of a channel in the full view.
  static int column_of(int channel) { return (channel - state().first) / state().k; }

  testing_support::TempDir temp_;
  std::string out_dir_;
};

// Rough channels of the lines in the set's read-me: 122 keV at 301, 662 keV at
// 1661, 1173 keV at 2951, 1332 keV at 3350.
constexpr int co57_channel = 301, cs137_channel = 1661, co60_channel = 2951, co60b_channel = 3350;

TEST_F(RenderTest, FullViewLinearAndLog) {
  if (!load()) GTEST_SKIP() << "calibration spectrum not available";
  EXPECT_EQ(spec.channels, 8192);
  EXPECT_EQ(state().k, 16);
  shot("full_linear_dots");
  // On the linear scale (F = 32768 for the largest count, 22222) the 122 keV line
  // of Co-57 reaches two thirds of the height; the Cs-137 and Co-60 lines stand
  // well above the background on either side of them.
  for (int ch : {co57_channel, cs137_channel, co60_channel, co60b_channel}) {
    SCOPED_TRACE(ch);
    const int peak = top_of_column(column_of(ch));
    const int beside = std::max(top_of_column(column_of(ch) - 6), top_of_column(column_of(ch) + 6));
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak + 10, beside);
  }
  EXPECT_EQ(state().full_scale, 32768u);
  EXPECT_LT(top_of_column(column_of(co57_channel)), layout::area_top + 160);

  view::toggle_view_option(1);
  view::toggle_view_option(0);
  shot("full_log_lines");
  // On the log scale the Compton continuum stands well above the baseline.
  EXPECT_LT(top_of_column(column_of(2000)), layout::area_bottom - 150);
  EXPECT_LT(top_of_column(column_of(co60b_channel)) + 20, top_of_column(column_of(co60b_channel) + 8));
  EXPECT_TRUE(any_of(layout::scale_text_x, layout::readout_y, layout::scale_text_x + 23, layout::Y - 3, red));
}

TEST_F(RenderTest, CursorReadoutOnTheCaesiumLine) {
  if (!load()) GTEST_SKIP() << "calibration spectrum not available";
  view::set_cursor_column(column_of(cs137_channel));
  const int channel = state().cursor_channel;
  EXPECT_NEAR(channel, cs137_channel, 8);
  // The file's own calibration (E1 keV per channel, E0 offset) at the displayed channel.
  const double e = spec.header.energy_gain() * (channel + 1) + spec.header.energy_offset();
  EXPECT_NEAR(e, 661.66, 3.0);
  char expected[96];
  std::snprintf(expected, sizeof expected, "CURSOR: %d CH %8lu CNT %8.3f keV", channel + 1,
                static_cast<unsigned long>(spec.counts[static_cast<std::size_t>(channel)]), e);
  EXPECT_EQ(view::cursor_readout_text(channel, state().cursor_count), expected);
  shot("cursor_on_cs137");
}

TEST_F(RenderTest, ExpandedViewOnTheCobaltLinesWithRegions) {
  if (!load()) GTEST_SKIP() << "calibration spectrum not available";
  // Regions around the two Co-60 lines, marked as a user would with the right button.
  for (int centre : {co60_channel, co60b_channel}) {
    const int x = layout::area_left + column_of(centre);
    display.push_press(x - 1, 300, platform::mouse::right);
    display.push_move(x + 2, 300);
    display.push_release(x + 2, 300, platform::mouse::right);
  }
  at([&] { shot("full_with_rois"); });
  keys({"enter"});  // a pass to commit the second marking
  at([&] { shot("full_with_rois"); });
  run();
  int regions = 0;
  for (const auto& e : spec.rois.entries) regions += e.used();
  EXPECT_EQ(regions, 2);
  EXPECT_TRUE(any_of(sx(column_of(co60_channel)), layout::area_top, sx(column_of(co60_channel)), layout::area_bottom, light_red));

  view::switch_expanded_view_on();
  // The box around both lines (4789 and 3889 counts at their tops): columns
  // 180 .. 215 (channels 2880 .. 3440), counts 0 .. 5700.
  state().box = view::ExpandBox{180, 185, 215, 224};
  view::draw_full_view();
  shot("expanded_co60");
  // The tops of the lines in the window: 1173 keV (in its region, light red) at
  // column (2950 - 2880)*511/560 and the Na-22 line at 1275 keV (yellow).
  const view::ExpandedWindow w = view::expanded_window_of(state().box, 0, 16);
  const view::ExpandedMapping m(layout::expanded_height, state().full_scale, 185, 224, false, 5.0);
  EXPECT_EQ(px(sx(view::expanded_column(w, 2950)), layout::expanded_top + m.row(4789)), light_red);
  EXPECT_EQ(px(sx(view::expanded_column(w, 3206)), layout::expanded_top + m.row(3816)), yellow);
  EXPECT_LT(m.row(4789), 60);  // in the upper quarter of the window

  // Only the 1332 keV line: 176 channels, drawn as 2 x 2 blocks.
  state().box = view::ExpandBox{203, 185, 214, 224};
  view::draw_full_view();
  shot("expanded_co60_1332_blocks");
  view::toggle_view_option(1);
  shot("expanded_co60_1332_log");
  state().box = view::ExpandBox{180, 5, 215, 224};
  view::draw_full_view();
  shot("expanded_co60_log");
}

TEST_F(RenderTest, DualModeShowsEachHalf) {
  if (!load()) GTEST_SKIP() << "calibration spectrum not available";
  shell::dual_mode_command(1);
  EXPECT_EQ(spec.channels, 4096);
  EXPECT_EQ(state().k, 8);
  shot("dual_corrected");
  // The corrected half holds the lines below channel 4096.
  EXPECT_LT(top_of_column(column_of(cs137_channel)) + 10, top_of_column(column_of(cs137_channel) + 10));
  shell::dual_mode_command(2);
  shot("dual_uncorrected");
  EXPECT_TRUE(any_of(layout::dual_uncorr_x, layout::readout_y, layout::dual_uncorr_x + 47, layout::Y - 3, red));
  shell::dual_mode_command(0);
  EXPECT_EQ(spec.channels, 8192);
}

}  // namespace
}  // namespace view_testing
