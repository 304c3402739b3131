#include "view/scaling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "view/layout.h"

namespace view {
namespace {

constexpr int h_single = layout::single_height;    // 447
constexpr int h_expanded = layout::expanded_height;  // 219

TEST(DisplayGroups, RangesAndChannelsPerColumn) {
  struct Case {
    int group, n, first, end, k;
  } cases[] = {
      {0, 4096, 0, 4096, 8},     // the full spectrum of 4096 channels
      {1, 4096, 0, 2048, 4},
      {2, 4096, 2048, 4096, 4},
      {3, 2048, 0, 512, 1},      // a quarter of a dual half
      {4, 2048, 512, 1024, 1},
      {5, 2048, 1024, 1536, 1},
      {6, 2048, 1536, 2048, 1},
      {0, 16384, 0, 16384, 32},
      {5, 1001, 500, 750, 1},    // quarters by integer division; the last one takes the rest
      {6, 1001, 750, 1001, 1},
      {3, 1000, 0, 250, 1},      // fewer than 512 channels: one channel per column, never 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group " << c.group << " of " << c.n);
    const ChannelRange r = display_group_range(c.group, c.n);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(channels_per_column(r.first, r.end), c.k);
  }
  EXPECT_STREQ(display_group_name(0), " FULL SPECTRUM");
  EXPECT_STREQ(display_group_name(6), "FOURTH QUARTER");
}

TEST(FullScale, IsThePowerOfTwoFrom256ThatHoldsTheLargestCount) {
  struct Case {
    std::uint32_t max;
    std::uint32_t f;
  } cases[] = {{0, 256}, {256, 256}, {257, 512}, {300, 512}, {70000, 131072},
               {0x80000000u, 0x80000000u}, {0xFFFFFFFFu, 0x80000000u}};
  for (const Case& c : cases) {
    model::Spectrum s;
    s.counts[100] = c.max / 2;
    s.counts[3000] = c.max;
    EXPECT_EQ(full_scale_for(s, 0, 4096), c.f) << c.max;
  }
  // Only the channels of the group count.
  model::Spectrum s;
  s.counts[3000] = 5000;
  EXPECT_EQ(full_scale_for(s, 0, 2048), 256u);
}

TEST(FullViewRows, LinearAndLogarithmicScales) {
  // Linear: F at row 5, 0 on the baseline h + 5, above F at the top row 1.
  EXPECT_EQ(full_view_row(512, h_single, 512, false), 5);
  EXPECT_EQ(full_view_row(256, h_single, 512, false), 228);  // 452 - 223.5, truncated
  EXPECT_EQ(full_view_row(0, h_single, 512, false), h_single + 5);
  EXPECT_EQ(full_view_row(100000, h_single, 512, false), 1);
  // Logarithmic: 1 count on the baseline, 0 counts one row below it.
  EXPECT_EQ(full_view_row(1, h_single, 512, true), h_single + 5);
  EXPECT_EQ(full_view_row(0, h_single, 512, true), h_single + 6);
  EXPECT_EQ(full_view_row(512, h_single, 512, true), 5);
  EXPECT_EQ(full_view_row(100000, h_expanded, 512, true), 1);
}

TEST(ExpandedWindow, ChannelsAndColumnsOfTheBox) {
  ExpandBox b = default_expand_box(8);
  EXPECT_EQ(b, (ExpandBox{0, 5, 63, 224}));
  ExpandedWindow w = expanded_window_of(b, 0, 8);
  EXPECT_EQ(w.first, 0);
  EXPECT_EQ(w.width, 504);
  b.x1 = 10.5f;
  b.x2 = 20.5f;
  w = expanded_window_of(b, 2048, 8);
  EXPECT_EQ(w.first, 2048 + 84);
  EXPECT_EQ(w.width, 80);
  EXPECT_EQ(expanded_column(w, w.first), 0);
  EXPECT_EQ(expanded_column(w, w.first + w.width), 511);
  for (int ch = w.first; ch <= w.first + w.width; ++ch)
    EXPECT_EQ(expanded_channel_at(w, expanded_column(w, ch)), ch) << ch;
}

// The counts at the box's top and bottom in the full view land at rows 5 and
// h + 5 of the expanded window, on both scales. The boxes are chosen so that
// those counts are whole numbers.
// Counts far above the scale (up to the largest 32-bit count) land on the top
// row; no row computation turns a double too large for an int into one (the
// sanitizer tree checks float-to-int conversions).
TEST(Rows, HugeCountsLandOnTheTopRow) {
  const std::uint32_t huge = 4294967295u;
  struct Case {
    const char* name;
    std::uint32_t count, full_scale;
    bool log_scale;
  };
  const Case full[] = {
      {"linear, scale 256", huge, 256, false},
      {"linear, largest scale", huge, max_full_scale, false},
      {"log, scale 256", huge, 256, true},
      {"linear, scale 1", huge, 1, false},
  };
  for (const Case& c : full) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(full_view_row(c.count, h_single, c.full_scale, c.log_scale), 1);
    EXPECT_EQ(full_view_row(c.count, h_expanded, c.full_scale, c.log_scale), 1);
  }
  // A box drawn thin near the baseline magnifies counts the most.
  struct Box {
    const char* name;
    bool log_scale;
    float y1, y2;
  };
  const Box boxes[] = {{"linear, thin box at the baseline", false, 222.0f, 224.0f},
                       {"linear, whole view", false, 5.0f, 224.0f},
                       {"log, thin box at the baseline", true, 222.0f, 224.0f}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.name);
    const ExpandedMapping m(h_expanded, 256, b.y1, b.y2, b.log_scale, 5.0);
    EXPECT_EQ(m.row(huge), 1);
    EXPECT_EQ(m.row(huge / 2), 1);
  }
}

TEST(ExpandedMapping, BoxEdgesLandOnTheWindowEdges) {
  const int h = h_expanded;
  struct Case {
    const char* name;
    bool log_scale;
    std::uint32_t f;
    float y1, y2;
    std::uint32_t top_count, bottom_count;
  } cases[] = {
      {"linear, whole view", false, 3072, 5, 224, 3072, 0},
      {"linear, lower third", false, 3072, 151, 224, 1024, 0},    // 3072 * 73/219
      {"linear, upper two thirds", false, 3072, 5, 151, 3072, 1024},
      {"log, middle", true, 65536, 114.5f, 169.25f, 256, 16},     // 65536^(1/2), 65536^(1/4)
      {"log, whole view", true, 65536, 5, 224, 65536, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (double u : {1.0, 5.0, 9.0}) {
      const ExpandedMapping m(h, c.f, c.y1, c.y2, c.log_scale, u);
      EXPECT_EQ(m.row(c.top_count), 5) << "U " << u;
      EXPECT_EQ(m.row(c.bottom_count), h + 5) << "U " << u;
      EXPECT_EQ(m.row(0xFFFFFFFFu), 1);
    }
  }
}

TEST(ExpandedMapping, ClampsAboveAndBelow) {
  const int h = h_expanded;
  const ExpandedMapping lin(h, 1024, 50, 150, false, 5.0);
  EXPECT_EQ(lin.row(0), h + 6);  // 0 lies below the box bottom
  EXPECT_EQ(lin.row(1024), 1);
  // Log: the box bottom stands for e^U counts; a count below -K has no row.
  const ExpandedMapping log(h, 1024, 5, 224, true, 5.0);  // c_b = 1, K = e^5 - 1
  EXPECT_EQ(log.row(1024), 5);
  EXPECT_EQ(log.row(1), h + 5);
  EXPECT_EQ(log.row(0), h + 6);  // below the box bottom, though ln(0 + K) is finite
  const ExpandedMapping log_high(h, 1 << 20, 5, 60, true, 1.0);  // c_b >> e^1, K < 0
  EXPECT_EQ(log_high.row(0), h + 6);
  EXPECT_EQ(log_high.row(5), h + 6);
}

TEST(ExpandedMapping, LargerUpperLogAdjustmentCompresses) {
  const int h = h_expanded;
  // Rows of a count halfway up the box move towards the box bottom when U grows.
  int previous = 0;
  for (double u : {1.0, 3.0, 5.0, 7.0, 9.0}) {
    const ExpandedMapping m(h, 65536, 5, 224, true, u);
    const int r = m.row(256);
    EXPECT_GT(r, previous) << u;
    previous = r;
  }
}

TEST(BoxScaleConversion, KeepsTheCountsTheBoxSpans) {
  const int h = h_expanded;
  const std::uint32_t f = 8192;
  const ExpandBox lin{0, 40, 63, 200};
  const ExpandBox log = convert_box_scale(lin, h, f, true);
  // The counts at the edges, read on each scale, agree.
  auto lin_count = [&](float y) { return f * (h + 5.0 - y) / h; };
  auto log_count = [&](float y) { return std::pow(f, (h + 5.0 - y) / h); };
  EXPECT_NEAR(log_count(log.y1), lin_count(lin.y1), 1e-3 * lin_count(lin.y1));
  EXPECT_NEAR(log_count(log.y2), lin_count(lin.y2), 1e-3 * lin_count(lin.y2));
  EXPECT_EQ(log.x1, lin.x1);
  EXPECT_EQ(log.x2, lin.x2);
  const ExpandBox back = convert_box_scale(log, h, f, false);
  EXPECT_NEAR(back.y1, lin.y1, 1e-3);
  EXPECT_NEAR(back.y2, lin.y2, 1e-3);
}

TEST(BoxScaleConversion, ABoxOnTheBaselineStaysOnTheView) {
  const int h = h_expanded;
  // y2 on the baseline (count 0) is kept when going to log.
  const ExpandBox to_log = convert_box_scale(ExpandBox{0, 5, 63, 224}, h, 256, true);
  EXPECT_FLOAT_EQ(to_log.y1, 5.0f);
  EXPECT_FLOAT_EQ(to_log.y2, 224.0f);
  // A thin box at the bottom: counts below 1 would go below the view on the log
  // scale; the box is kept on the view and at least 4 rows tall.
  const ExpandBox thin = convert_box_scale(ExpandBox{0, 221, 63, 223}, h, 256, true);
  EXPECT_GE(thin.y1, 5.0f);
  EXPECT_LE(thin.y2, 224.0f);
  EXPECT_GE(thin.y2 - thin.y1, 4.0f);
}

}  // namespace
}  // namespace view
