// The cursor: its channel in a column, its tick, its read-out and its keys.
#include "view_fixture.h"

namespace view_testing {
namespace {

using view::state;

TEST_F(ViewTest, CursorTakesTheFirstLargestCountOfItsColumn) {
  fill_spectrum(spec, 4096, 10, {});
  spec.counts[8 * 40 + 2] = 90;  // column 40: two equal maxima, channels 322 and 326
  spec.counts[8 * 40 + 6] = 90;
  show();
  view::set_cursor_column(40);
  EXPECT_EQ(state().cursor_channel, 322);
  EXPECT_EQ(state().cursor_count, 90u);
  // The tick: light blue over black, 14 rows above the count's row up to 1 above it.
  const int row = view::full_view_row(90, view::layout::single_height, 256, false);
  EXPECT_EQ(px(sx(40), full_y(row - 1)), light_blue);
  EXPECT_EQ(px(sx(40), full_y(row - 14)), light_blue);
  EXPECT_EQ(px(sx(40), full_y(row - 15)), black);
  EXPECT_EQ(px(sx(40), full_y(row)), yellow);
  // Moving on removes it without a trace.
  view::set_cursor_column(41);
  EXPECT_EQ(px(sx(40), full_y(row - 1)), black);
  EXPECT_EQ(px(sx(40), full_y(row - 14)), black);
}

TEST_F(ViewTest, ReadoutWithAndWithoutEnergy) {
  spec.counts[99] = 1234;
  struct Case {
    const char* name;
    int mode;
    double c1, e1, c2, e2;
    const char* text;
  } cases[] = {
      {"no energy mode", model::energy_none, 0, 0, 1000, 500, "CURSOR: 100 CH     1234 CNT"},
      {"0.5 keV per channel", model::energy_fixed, 0, 0, 1000, 500, "CURSOR: 100 CH     1234 CNT   50.000 keV"},
      {"with offset", model::energy_fitted, 100, 60, 300, 160, "CURSOR: 100 CH     1234 CNT   60.000 keV"},
      {"1 keV per channel", model::energy_fixed, 10, 10, 20, 20, "CURSOR: 100 CH     1234 CNT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    energy.mode = c.mode;
    energy.c1 = c.c1;
    energy.e1 = c.e1;
    energy.c2 = c.c2;
    energy.e2 = c.e2;
    show();  // the full view takes the read-out scale from the calibration points
    EXPECT_EQ(view::cursor_readout_text(99, 1234), c.text);
  }
  // Points on one channel keep the scale the read-out had.
  energy.mode = model::energy_fixed;
  energy.c1 = energy.c2 = 50;
  energy.e1 = 7;
  energy.e2 = 9;
  show();
  EXPECT_EQ(view::cursor_readout_text(99, 1234), "CURSOR: 100 CH     1234 CNT");
  energy.c1 = 0, energy.e1 = 0, energy.c2 = 1000, energy.e2 = 500;
  show();
  energy.c2 = 0;
  show();
  EXPECT_EQ(view::cursor_readout_text(99, 1234), "CURSOR: 100 CH     1234 CNT   50.000 keV");
}

TEST_F(ViewTest, ReadoutAddsTheNonlinearityCorrectionWhenItIsOn) {
  struct Shift : model::NonlinearityCorrection {
    bool on = true;
    bool is_on() const override { return on; }
    double correction(double) const override { return 2.0; }
    double variance(double) const override { return 0.0; }
  } shift;
  energy.mode = model::energy_fixed;
  energy.c2 = 1000;
  energy.e2 = 500;
  energy.nonlinearity = &shift;
  show();
  EXPECT_EQ(view::cursor_readout_text(99, 7), "CURSOR: 100 CH        7 CNT   51.000 keV");
  shift.on = false;
  EXPECT_EQ(view::cursor_readout_text(99, 7), "CURSOR: 100 CH        7 CNT   50.000 keV");
}

TEST_F(ViewTest, ArrowAndMarkingKeysMoveTheCursorWithinTheView) {
  fill_spectrum(spec, 4096, 10, {});
  show();
  std::vector<int> columns;
  const auto note = [&] { at([&] { columns.push_back(state().cursor_column); }); };
  keys({"left"});  // at column 0 already
  note();
  keys({"right", "right", "."});
  note();
  keys({",", "<", ">"});
  note();
  at([] { view::set_cursor_column(511); });
  keys({"right", "right"});
  note();
  run();
  EXPECT_EQ(columns, (std::vector<int>{0, 3, 2, 511}));
}

TEST_F(ViewTest, MoveCursorToColumnIgnoresTheColumnLastAskedFor) {
  fill_spectrum(spec, 4096, 10, {});
  show();
  view::move_cursor_to_column(0);  // column -1: limited to 0
  EXPECT_EQ(state().cursor_column, 0);
  EXPECT_EQ(state().last_requested_column, -1);
  view::move_cursor_to_column(600);
  EXPECT_EQ(state().cursor_column, 511);
  // The same request again draws nothing: the tick stays where it is.
  const std::uint8_t before = px(sx(511), full_y(view::full_view_row(10, view::layout::single_height, 256, false) - 1));
  EXPECT_EQ(before, light_blue);
  view::move_cursor_to_column(600);
  EXPECT_EQ(px(sx(511), full_y(view::full_view_row(10, view::layout::single_height, 256, false) - 1)), light_blue);
  // A group change puts the cursor at column 0; asking for the old column moves it back.
  view::set_display_group(1);
  EXPECT_EQ(state().cursor_column, 0);
  view::move_cursor_to_column(6);
  EXPECT_EQ(state().cursor_column, 5);
}

TEST_F(ViewTest, SmallSpectraKeepTheCursorOnTheirChannels) {
  fill_spectrum(spec, 300, 10, {{150, 100, 2}});  // fewer channels than columns
  show();
  EXPECT_EQ(state().k, 1);
  view::move_cursor_to_column(512);
  EXPECT_EQ(state().cursor_column, 299);
  EXPECT_EQ(state().cursor_channel, 299);
}

}  // namespace
}  // namespace view_testing
