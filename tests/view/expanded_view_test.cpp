// The expanded window, the expand box and their keys and mouse actions.
#include "view_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png_writer.h"

namespace view_testing {
namespace {

using view::state;
namespace layout = view::layout;

class ExpandedTest : public ViewTest {
 protected:
  void expand(int channels) {
    fill_spectrum(spec, channels, 40, {{channels / 10.0, 900, 3}, {channels / 2.0, 400, 5}});
    show();
    view::switch_expanded_view_on();
  }
  // Screen position of a full-view point in expanded mode.
  static int lower_y(float row) { return layout::lower_full_top + static_cast<int>(row); }
  static std::vector<std::uint8_t> area_pixels() {
    std::vector<std::uint8_t> p;
    for (int y = layout::area_top; y <= layout::area_bottom; ++y)
      for (int x = 0; x <= layout::area_right; ++x) p.push_back(px(x, y));
    return p;
  }
};

TEST_F(ExpandedTest, SwitchingOnSetsTheDefaultBoxAndBothViews) {
  expand(4096);
  EXPECT_TRUE(state().expanded);
  EXPECT_EQ(state().h, layout::expanded_height);
  EXPECT_EQ(state().box, (view::ExpandBox{0, 5, 63, 224}));
  EXPECT_EQ(px(100, layout::separator_y), white);
  // The box's dashed edge runs along the top of the full view at row 5.
  EXPECT_TRUE(any_of(sx(1), lower_y(5), sx(62), lower_y(5), white));
  EXPECT_FALSE(any_of(sx(64), lower_y(5), sx(500), lower_y(5), white));
  // The peak at channel 410 is in the window (channels 0..504 of 4096 at k = 8),
  // drawn near its top.
  EXPECT_TRUE(any_of(sx(0), layout::expanded_top, sx(511), layout::expanded_top + 30, yellow));
}

// The expanded window draws no channel past the end of the spectrum: what the
// channel store holds there (counts of a longer file read before) is not shown.
TEST_F(ExpandedTest, TheWindowEndsWithTheSpectrum) {
  for (int c = 0; c < 4096; ++c) spec.counts[static_cast<std::size_t>(c)] = 300;  // the longer file before
  expand(256);  // a short spectrum fills half of the full view's 512 columns
  view::ExpandedWindow w;
  state().box = view::ExpandBox{224, 5, 287, 224};  // the box over its end
  view::draw_expanded_view();
  view::current_expanded_window(w, state().box);
  ASSERT_GT(w.first + w.width, 255) << "the window reaches past the last channel";
  const int last_x = sx(view::expanded_column(w, 255));
  EXPECT_TRUE(any_of(sx(0), layout::expanded_top, last_x + 1, layout::expanded_bottom, yellow));
  EXPECT_FALSE(any_of(last_x + 2, layout::expanded_top, sx(511), layout::expanded_bottom, yellow))
      << "channels past the end were drawn";
  if (const char* dir = std::getenv("KORVALIN_VIEW_RENDERS"); dir && *dir)
    (void)platform::write_png(std::string(dir) + "/expanded_window_at_the_end.png", platform::screen());
}

// Every channel at the largest 32-bit count: both views draw on both scales,
// the counts above the scale on the top row (the sanitizer tree checks that no
// row computation converts an out-of-range double to int).
TEST_F(ExpandedTest, HugeCountsDrawOnTheTopRow) {
  for (int c = 0; c < 4096; ++c) spec.counts[static_cast<std::size_t>(c)] = 4294967295u;
  spec.channels = 4096;
  show();
  view::switch_expanded_view_on();
  for (bool log_scale : {false, true}) {
    SCOPED_TRACE(log_scale ? "log" : "linear");
    if (state().log_scale != log_scale) view::toggle_view_option(1);
    state().box = view::ExpandBox{10, 200, 40, 224};  // a thin box at the baseline magnifies the most
    view::draw_expanded_view();
    EXPECT_TRUE(any_of(sx(0), layout::expanded_top, sx(511), layout::expanded_top + 2, yellow));
  }
}

TEST_F(ExpandedTest, NarrowWindowsDrawTwoByTwoBlocks) {
  expand(512);  // k = 1
  const auto point_is_block = [&](int channel) {
    view::ExpandedWindow w = view::expanded_window_of(state().box, 0, 1);
    const view::ExpandedMapping m(layout::expanded_height, state().full_scale, state().box.y1, state().box.y2, false, 5.0);
    const int x = sx(view::expanded_column(w, channel));
    const int y = layout::expanded_top + m.row(spec.counts[static_cast<std::size_t>(channel)]);
    EXPECT_EQ(px(x, y), yellow) << channel;
    return px(x + 1, y + 1) == yellow && px(x, y + 1) == yellow;
  };
  EXPECT_EQ(view::expanded_window_of(state().box, 0, 1).width, 511);
  EXPECT_FALSE(point_is_block(300));
  state().box.x2 = 182;  // 182 channels: blocks
  view::draw_full_view();
  EXPECT_TRUE(point_is_block(150));
  state().box.x2 = 183;  // 183 channels: dots again
  view::draw_full_view();
  EXPECT_FALSE(point_is_block(150));
}

TEST_F(ExpandedTest, BoxWidthLimitsOfCtrlLeftAndRight) {
  struct Case {
    const char* name;
    int channels;
    const char* key;
    float x1_before;
    float width_after;  // columns
  } cases[] = {
      {"k = 1, narrower", 512, "ctrl+left", 0, 64},       // 64 channels
      {"k = 1, wider", 512, "ctrl+right", 0, 511},        // 511 channels
      {"k = 8, narrower", 4096, "ctrl+left", 0, 8},       // 64 channels
      {"k = 8, wider", 4096, "ctrl+right", 0, 63},        // 504 channels: 511 div 8 columns
      {"k = 8, at the right edge", 4096, "ctrl+right", 480, 31},  // x2 reaches 511
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    expand(c.channels);
    at([&] {
      state().box.x1 = c.x1_before;
      state().box.x2 = c.x1_before + (c.channels == 512 ? 300 : 20);
    });
    for (int i = 0; i < 600; ++i) keys({c.key});
    run();
    EXPECT_FLOAT_EQ(state().box.x2 - state().box.x1, c.width_after);
    EXPECT_LE(state().box.x2, 511.0f);
  }
}

TEST_F(ExpandedTest, BoxKeysMoveWithinTheLimits) {
  expand(4096);
  struct Step {
    const char* key;
    int times;
    view::ExpandBox after;
  } steps[] = {
      {"alt+right", 1000, {448, 5, 511, 224}},
      {"alt+left", 30, {418, 5, 481, 224}},
      {"ctrl+down", 300, {418, 220, 481, 224}},  // at least 4 rows tall
      {"alt+up", 300, {418, 5, 481, 9}},
      {"alt+down", 300, {418, 220, 481, 224}},
      {"ctrl+up", 300, {418, 5, 481, 224}},
      {"home", 1, {0, 5, 63, 224}},
  };
  for (const Step& s : steps) {
    for (int i = 0; i < s.times; ++i) keys({s.key});
    at([&] { EXPECT_EQ(state().box, s.after) << s.key; });
  }
  run();
}

// A box key leaves the box redrawn at once and the expanded window for the main
// loop, which waits while Shift, Ctrl or Alt is held; afterwards the screen is
// what a fresh drawing gives, so no trace of the exclusive-or box is left.
TEST_F(ExpandedTest, BoxChangesRedrawTheWindowOnceTheModifiersAreReleased) {
  expand(4096);
  state().full_scale = 64;  // zoomed: a box change returns to the saved scale
  const std::vector<std::uint8_t> before = area_pixels();
  display.set_shift_state(platform::shift::alt);
  keys({"alt+right", "alt+right", "ctrl+down", "ctrl+left"});
  at([&] {
    EXPECT_TRUE(state().redraw_pending);
    EXPECT_EQ(state().full_scale, state().saved_full_scale);
    display.set_shift_state(0);
  });
  keys({"pgdn"});  // any further pass does the redraw
  run();
  EXPECT_FALSE(state().redraw_pending);
  EXPECT_EQ(state().box, (view::ExpandBox{2, 6, 64, 224}));
  const std::vector<std::uint8_t> after = area_pixels();
  EXPECT_NE(after, before);
  view::draw_full_view();
  EXPECT_EQ(area_pixels(), after);
}

TEST_F(ExpandedTest, UpAndDownZoomTheWindowOnBothScales) {
  expand(4096);
  const std::uint32_t f = state().full_scale;
  keys({"up", "up"});
  at([&] { EXPECT_EQ(state().full_scale, f / 4); });
  keys({"down"});
  at([&] { EXPECT_EQ(state().full_scale, f / 2); });
  at([] { view::toggle_view_option(1); });  // log
  for (int i = 0; i < 10; ++i) keys({"up"});
  at([&] { EXPECT_DOUBLE_EQ(state().upper_log_adj, 1.0); });
  for (int i = 0; i < 20; ++i) keys({"down"});
  run();
  EXPECT_DOUBLE_EQ(state().upper_log_adj, 10.0);
}

TEST_F(ExpandedTest, ExpandedCursorMovesByChannelsWithinTheWindow) {
  expand(4096);
  keys({"right", "right", "."});
  at([&] {
    EXPECT_EQ(state().cursor_channel, 3);
    EXPECT_EQ(state().expanded_cursor_channel, 3);
    EXPECT_EQ(state().cursor_column, 0);
  });
  for (int i = 0; i < 8; ++i) keys({"right"});
  at([&] {
    EXPECT_EQ(state().cursor_channel, 11);
    EXPECT_EQ(state().cursor_column, 1);  // the full-view column follows
  });
  for (int i = 0; i < 600; ++i) keys({"right"});
  at([&] { EXPECT_EQ(state().cursor_channel, 504); });  // the window's last channel
  for (int i = 0; i < 600; ++i) keys({"left"});
  run();
  EXPECT_EQ(state().cursor_channel, 0);
}

TEST_F(ExpandedTest, DraggingACornerResizesTheBoxWithinItsLimits) {
  expand(4096);
  struct RegionSink : view::EvaluationView {
    int first = 0, last = 0;
    bool shows_region() const override { return false; }
    void region_window(view::ExpandedWindow&, view::ExpandBox&) const override {}
    std::uint8_t region_colour(int) const override { return white; }
    void set_region(int f, int l) override { first = f, last = l; }
    bool character_key(unsigned char) override { return false; }
    bool status_click(int, int) override { return false; }
  } sink;
  state().evaluation = &sink;
  // Bottom-right corner (63, 224) dragged far right and up: width limited to 63
  // columns and the height to 4 rows, then released at column 40.
  display.push_press(sx(70), lower_y(223));
  display.push_move(sx(300), lower_y(100));
  display.push_move(sx(200), lower_y(2));
  display.push_release(sx(40), lower_y(2));
  at([&] {
    EXPECT_EQ(state().box, (view::ExpandBox{0, 5, 40, 9}));
    EXPECT_EQ(sink.first, 1);
    EXPECT_EQ(sink.last, 8 * 40 + 1);
    EXPECT_EQ(state().cursor_column, 20);  // middle of the resized box
  });
  // Top-left corner pushed past the right one: at least 64 div 8 columns wide.
  display.push_press(sx(1), lower_y(0));
  display.push_release(sx(200), lower_y(0));
  at([&] { EXPECT_EQ(state().box, (view::ExpandBox{32, 5, 40, 9})); });
  // Inside the box: it moves with the pointer and keeps its size, within the view.
  display.push_press(sx(35), lower_y(7));
  display.push_move(sx(600), lower_y(300));
  display.push_release(sx(600), lower_y(300));
  run();
  EXPECT_EQ(state().box, (view::ExpandBox{503, 220, 511, 224}));
  EXPECT_EQ(state().cursor_column, 511);
  EXPECT_EQ(sink.first, 8 * 503 + 1);
}

TEST_F(ExpandedTest, PressInTheWindowMovesTheCursorAndRightDragMarks) {
  expand(512);  // window of channels 0..511, one per column
  display.push_press(sx(100), 100);
  display.push_release(sx(150), 100);
  at([&] { EXPECT_EQ(state().cursor_channel, 150); });
  display.push_press(sx(200), 100, platform::mouse::right);
  display.push_move(sx(230), 100);
  display.push_release(sx(240), 100, platform::mouse::right);
  run();
  EXPECT_EQ(spec.rois.entries[0], (model::RoiEntry{200, 240}));
  EXPECT_FALSE(spec.rois.entries[1].used());
}

TEST_F(ExpandedTest, LinLogKeepsTheCountsOfTheBox) {
  expand(4096);
  state().box = view::ExpandBox{10, 60, 40, 150};
  view::toggle_view_option(1);
  EXPECT_TRUE(state().log_scale);
  EXPECT_EQ(state().box,
            view::convert_box_scale(view::ExpandBox{10, 60, 40, 150}, layout::expanded_height, state().full_scale, true));
  view::toggle_view_option(1);
  EXPECT_NEAR(state().box.y1, 60, 1e-3);
  EXPECT_NEAR(state().box.y2, 150, 1e-3);
  // Expand off and on again gives the default box.
  view::toggle_view_option(2);
  EXPECT_FALSE(state().expanded);
  EXPECT_EQ(state().h, layout::single_height);
  view::toggle_view_option(2);
  EXPECT_EQ(state().box, (view::ExpandBox{0, 5, 63, 224}));
}

}  // namespace
}  // namespace view_testing
