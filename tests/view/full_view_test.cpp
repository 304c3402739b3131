// The full view on the screen: scale keys, rows of counts, line and dot drawing,
// colours and the status-line boxes.
#include "view_fixture.h"

namespace view_testing {
namespace {

using view::state;

TEST_F(ViewTest, MaximumOf300GivesFullScale512AndUpHalvesItDownToTwo) {
  fill_spectrum(spec, 4096, 20, {{1000, 280, 3}});  // largest count 300 at channel 1000
  show();
  EXPECT_EQ(state().full_scale, 512u);
  EXPECT_EQ(state().saved_full_scale, 512u);
  // The peak column (1000 div 8) reaches row 452 - 447*300/512 = 190.
  EXPECT_EQ(px(sx(125), full_y(190)), yellow);
  EXPECT_EQ(px(sx(125), full_y(189)), black);

  std::vector<std::uint32_t> seen;
  for (int i = 0; i < 10; ++i) {
    keys({"up"});
    at([&] { seen.push_back(state().full_scale); });
  }
  run();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{256, 128, 64, 32, 16, 8, 4, 2, 2, 2}));
  // The redraw uses the new scale: at F = 2 the background is above the top row.
  EXPECT_EQ(px(sx(10), full_y(1)), yellow);
  EXPECT_EQ(state().saved_full_scale, 512u);
}

TEST_F(ViewTest, DownDoublesTheScaleUntilItWouldOverflow) {
  fill_spectrum(spec, 4096, 0x70000000, {});
  show();
  EXPECT_EQ(state().full_scale, 0x80000000u);
  keys({"down"});
  run();
  EXPECT_EQ(state().full_scale, 0x80000000u);
}

TEST_F(ViewTest, LogScaleDrawsZeroOneRowBelowTheBaselineAndOneOnIt) {
  config.log_drawing = true;
  view::reset_view(config);
  fill_spectrum(spec, 4096, 100, {});
  for (int c = 80; c < 88; ++c) spec.counts[c] = 0;  // column 10
  for (int c = 88; c < 96; ++c) spec.counts[c] = 1;  // column 11
  show();
  const int h = view::layout::single_height;
  EXPECT_EQ(px(sx(10), full_y(h + 6)), yellow);
  EXPECT_EQ(px(sx(10), full_y(h + 5)), black);
  EXPECT_EQ(px(sx(11), full_y(h + 5)), yellow);
  EXPECT_EQ(px(sx(11), full_y(h + 6)), black);
}

// Line drawing: each column is one vertical run of pixels, and neighbouring
// columns overlap or touch, so a peak is drawn without gaps.
TEST_F(ViewTest, LineDrawingJoinsNeighbouringColumns) {
  config.line_drawing = true;
  view::reset_view(config);
  // Steps: every column holds one count in all its channels, the next another,
  // so that only the joining makes the columns meet.
  fill_spectrum(spec, 4096, 0, {});
  for (int c = 0; c < 4096; ++c) spec.counts[static_cast<std::size_t>(c)] = 20 + ((c / 8) * 53) % 400;
  spec.counts[2000] = 8000;  // and a one-channel spike
  show();
  int previous_top = -1, previous_bottom = -1;
  for (int col = 0; col < 512; ++col) {
    SCOPED_TRACE(col);
    int top = -1, bottom = -1;
    for (int y = view::layout::area_top; y <= view::layout::area_bottom; ++y) {
      const std::uint8_t c = px(sx(col), y);
      if (c == yellow || c == light_red) {
        if (top < 0) top = y;
        ASSERT_TRUE(bottom < 0 || bottom == y - 1) << "gap in the column at " << y;
        bottom = y;
      }
    }
    ASSERT_GE(top, 0);
    if (previous_top >= 0) {
      EXPECT_TRUE(top <= previous_bottom + 1 && bottom >= previous_top - 1);
    }
    previous_top = top;
    previous_bottom = bottom;
  }
}

TEST_F(ViewTest, RegionsAreLightRedAndTheRestYellow) {
  fill_spectrum(spec, 512, 50, {});
  ASSERT_TRUE(model::roi_insert(spec.rois, 100, 120));
  show();  // k = 1: column = channel
  const int row = view::full_view_row(50, view::layout::single_height, 256, false);
  EXPECT_EQ(px(sx(99), full_y(row)), yellow);
  EXPECT_EQ(px(sx(100), full_y(row)), light_red);
  EXPECT_EQ(px(sx(120), full_y(row)), light_red);
  EXPECT_EQ(px(sx(121), full_y(row)), yellow);
}

TEST_F(ViewTest, ScreenLayoutColours) {
  fill_spectrum(spec, 4096, 50, {});
  spec.dual = true;
  spec.channels = 2048;
  view::reset_view(config);
  show();
  using namespace view::layout;
  EXPECT_EQ(px(0, 200), white);                         // left edge
  EXPECT_EQ(px(200, Y - 1), light_grey);                // status line
  EXPECT_EQ(px(dual_box_left, Y - 1), light_green);     // dual-option box
  EXPECT_EQ(px(dual_line_x, Y - 5), platform::colour::green);
  EXPECT_TRUE(any_of(dual_corr_x, Y - 10, dual_corr_x + 31, Y - 3, red));  // "CORR"
  EXPECT_EQ(px(scale_box_left, Y - 1), light_green);    // LIN/LOG box
  EXPECT_TRUE(any_of(scale_text_x, Y - 10, scale_text_x + 23, Y - 3, red));
  EXPECT_TRUE(any_of(readout_x, Y - 10, readout_x + 100, Y - 3, platform::colour::blue));  // read-out
  EXPECT_EQ(px(600, 300), brown);                       // information panel
  EXPECT_EQ(px(panel_left, 300), white);                // its frame
  EXPECT_EQ(px(600, panel_line_y), white);
  EXPECT_TRUE(any_of(panel_display_x, panel_display_y, panel_display_x + 55, panel_display_y + 7, yellow));
  EXPECT_TRUE(any_of(group_name_x, group_name_y, group_name_x + 111, group_name_y + 7, yellow));
}

// The status line shows "LIN" or "LOG"; a click on the box switches the scale.
TEST_F(ViewTest, ClickOnTheScaleBoxSwitchesLinearAndLog) {
  fill_spectrum(spec, 4096, 50, {});
  show();
  const auto box_pixels = [] {
    std::vector<std::uint8_t> p;
    for (int y = view::layout::status_top; y <= view::layout::Y; ++y)
      for (int x = view::layout::scale_box_left; x <= view::layout::scale_box_right; ++x) p.push_back(px(x, y));
    return p;
  };
  const std::vector<std::uint8_t> lin = box_pixels();
  display.push_click(490, view::layout::Y - 4);
  at([&] {
    EXPECT_TRUE(state().log_scale);
    EXPECT_NE(box_pixels(), lin);
  });
  display.push_click(490, view::layout::Y - 4);
  display.push_click(300, view::layout::Y - 4);  // on the read-out: not handled
  run();
  EXPECT_FALSE(state().log_scale);
  EXPECT_EQ(box_pixels(), lin);
}

}  // namespace
}  // namespace view_testing
