// The region display after an Auto run of a real spectrum: pictures of a
// singlet, a multiplet, a peak on a step, a region with a long tail, the
// residual plot and the logarithmic scale, with the checks that the curves
// and marks are where the region's channels and counts put them.
#include "eval_fixture.h"
#include "fit/commands/eval_dialogs.h"
#include "platform/colours.h"

namespace {

using namespace eval_testing;
using platform::colour::light_green;
using platform::colour::light_red;
using platform::colour::yellow;

class RegionDisplay : public EvalTest {};

TEST_F(RegionDisplay, EveryKindOfRegionIsDrawnInTheExpandedWindow) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+f"});
  select_all_and_type("1");
  keys({"tab"});
  select_all_and_type("8192");
  keys({"tab", "tab", "tab", "space", "enter"});
  keys({"f10", "esc"});  // the checks wait for the end of Auto
  at([&] {
    const int n = fit::region_count();
    ASSERT_GE(n, 8);
    // Pick one region of each kind, the simplest there is.
    int singlet = -1, multiplet = -1, step = -1, tail = -1;
    std::vector<std::size_t> peak_counts;
    const auto simpler = [&](int best, std::size_t peaks) {
      return best < 0 || peaks < peak_counts[static_cast<std::size_t>(best)];
    };
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(fit::show_region(i));
      const fit::FitRegion r = ev().block.region;
      const std::size_t peaks = ev().block.peaks.size();
      peak_counts.push_back(peaks);
      // The fit is drawn, and the background, inside the expanded window only.
      EXPECT_GT(count(yellow, 1, 12, 512, 238), 20) << i;
      EXPECT_GT(count(light_green, 1, 12, 512, 238), 20) << i;
      // The selected peak's mark is light red, at the top of the window.
      EXPECT_GT(count(light_red, 1, 12, 512, 30), 3) << i;
      if (singlet < 0 && peaks == 1 && !r.has_step()) singlet = i;
      if (peaks >= 2 && simpler(multiplet, peaks)) multiplet = i;
      if (r.has_step() && !r.has_tail() && simpler(step, peaks)) step = i;
      if (r.has_tail() && simpler(tail, peaks)) tail = i;
    }
    ASSERT_GE(singlet, 0);
    const auto picture = [&](int i, const char* name, bool log) {
      if (i < 0) return;
      view::state().log_scale = log;
      ASSERT_TRUE(fit::show_region(i));
      save_picture(name);
      view::state().log_scale = false;
    };
    picture(singlet, "region_singlet", false);
    picture(multiplet, "region_multiplet", false);
    picture(step, "region_step", true);
    picture(tail, "region_long_tail", true);
    EXPECT_GE(multiplet, 0);
    // The residual plot below the region, switched from the status line.
    ASSERT_TRUE(fit::show_region(0));
  });
  display.push_click(430, 474);  // "RESID" in the status line
  keys({"f10", "esc"});
  at([&] {
    EXPECT_TRUE(ev().residual);
    EXPECT_EQ(text_at(3, 12 + layout::expanded_height + 5 - 46 + 6, 5, platform::colour::light_grey), "RESID");
    save_picture("region_residual");
    view::state().log_scale = true;
    fit::view_region();
    save_picture("region_log_scale");
    view::state().log_scale = false;
  });
  // "]" and "[" select the peaks of the shown region; "+" and "-" the regions.
  keys({"+"});
  at([&] { EXPECT_EQ(ev().current, 1); });
  keys({"-"});
  at([&] { EXPECT_EQ(ev().current, 0); });
  run();
}

}  // namespace
