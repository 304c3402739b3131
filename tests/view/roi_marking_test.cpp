// Marking regions of interest with the right mouse button and the marking keys,
// deleting them with Del, and when the main loop commits a marking.
#include "view_fixture.h"

#include "platform/report_message.h"

#include <vector>

namespace view_testing {
namespace {

using view::MarkingKind;
using view::state;
using Regions = std::vector<std::pair<int, int>>;

Regions regions_of(const model::Spectrum& s) {
  Regions r;
  for (const model::RoiEntry& e : s.rois.entries)
    if (e.used()) r.emplace_back(e.start, e.end);
  return r;
}

// 512 channels: one channel per column, so the channel under the pointer at
// screen x is x - 1.
class RoiMarkingTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    fill_spectrum(spec, 512, 40, {{200, 300, 4}});
  }
  void right_drag(std::initializer_list<int> channels) {
    auto it = channels.begin();
    display.push_press(*it + 1, 200, platform::mouse::right);
    for (++it; it != channels.end(); ++it) display.push_move(*it + 1, 200);
    display.push_release(*(channels.end() - 1) + 1, 200, platform::mouse::right);
  }
};

TEST_F(RoiMarkingTest, RightDragMarksARegionCommittedAtTheNextPass) {
  show();
  right_drag({50, 60, 70});
  const platform::MouseState m = platform::mouse_state();
  ASSERT_EQ(m.buttons, platform::mouse::right);
  ASSERT_TRUE(view::handle_spectrum_click(m.x, m.y));  // runs until the release
  const int row = view::full_view_row(40, view::layout::single_height, 512, false);
  // Released: the marking waits for the next pass.
  EXPECT_TRUE(state().marking.active);
  EXPECT_TRUE(state().commit_marking);
  EXPECT_TRUE(regions_of(spec).empty());
  EXPECT_EQ(px(sx(60), full_y(row)), light_red);
  EXPECT_EQ(state().cursor_column, 70);
  shell::main_loop_step();  // the next pass
  EXPECT_EQ(regions_of(spec), (Regions{{50, 70}}));
  EXPECT_FALSE(state().marking.active);
  // Drawn as a region after the commit.
  EXPECT_EQ(px(sx(70), full_y(row)), light_red);
  EXPECT_EQ(px(sx(71), full_y(row)), yellow);
}

TEST_F(RoiMarkingTest, MarkingTable) {
  struct Case {
    const char* name;
    Regions before;
    std::vector<int> drag;
    Regions after;
  } cases[] = {
      {"over an existing region, from outside: merged", {{100, 120}}, {90, 110, 130}, {{90, 130}}},
      {"backwards", {}, {80, 60}, {{60, 80}}},
      {"away and back past the anchor", {}, {100, 130, 90}, {{90, 100}}},
      {"from inside a region: cut out", {{100, 150}}, {120, 130}, {{100, 119}, {131, 150}}},
      {"from inside to beyond its end: trimmed", {{100, 150}}, {140, 170}, {{100, 139}}},
      {"a click without moving adds nothing", {}, {77}, {}},
      {"left button only moves the cursor", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (auto [a, b] : c.before) ASSERT_TRUE(model::roi_insert(spec.rois, a, b));
    show();
    if (c.drag.empty()) {
      display.push_press(301, 200);
      display.push_move(340, 200);
      display.push_release(350, 200);
    } else {
      display.push_press(c.drag.front() + 1, 200, platform::mouse::right);
      for (std::size_t i = 1; i < c.drag.size(); ++i) display.push_move(c.drag[i] + 1, 200);
      display.push_release(c.drag.back() + 1, 200, platform::mouse::right);
    }
    run();
    EXPECT_EQ(regions_of(spec), c.after);
  }
  EXPECT_EQ(state().cursor_column, 349);  // the last case's left drag
}

TEST_F(RoiMarkingTest, MovingBackRestoresTheChannelsColours) {
  ASSERT_TRUE(model::roi_insert(spec.rois, 20, 25));
  show();
  const int row = view::full_view_row(40, view::layout::single_height, 512, false);
  display.push_press(11, 200, platform::mouse::right);
  display.push_move(41, 200);
  at([&] {
    for (int c = 10; c <= 40; ++c) EXPECT_EQ(px(sx(c), full_y(row)), light_red) << c;
  });
  display.push_move(16, 200);
  at([&] {
    for (int c = 10; c <= 15; ++c) EXPECT_EQ(px(sx(c), full_y(row)), light_red) << c;
    for (int c = 16; c <= 19; ++c) EXPECT_EQ(px(sx(c), full_y(row)), yellow) << c;
    for (int c = 20; c <= 25; ++c) EXPECT_EQ(px(sx(c), full_y(row)), light_red) << c;  // the region itself
    for (int c = 26; c <= 40; ++c) EXPECT_EQ(px(sx(c), full_y(row)), yellow) << c;
  });
  display.push_release(16, 200, platform::mouse::right);
  run();
  EXPECT_EQ(regions_of(spec), (Regions{{10, 15}, {20, 25}}));
}

// With 100 regions the table is full: a 101st marking, or a cut that would
// split a region in two, changes nothing and says why instead of vanishing.
TEST_F(RoiMarkingTest, AFullTableRefusesAnotherRegionWithAMessage) {
  const std::string full_add = "No room for another region!\n(The ROI table holds at most 100 regions.)";
  const std::string full_cut = "Cannot cut the region in two!\n(The ROI table holds at most 100 regions.)";
  struct Case {
    const char* name;
    MarkingKind kind;
    int from, to;
    std::vector<std::string> messages;
    bool changed;
  };
  const Case cases[] = {
      {"a new region after the last", MarkingKind::add, 450, 460, {full_add}, false},
      {"one channel between two", MarkingKind::add, 2, 2, {}, false},  // no region, and no word
      {"growing a region is no new entry", MarkingKind::add, 3, 5, {}, true},
      {"cutting a region in two", MarkingKind::remove, 405, 405, {full_cut}, false},
      {"trimming a region's end", MarkingKind::remove, 410, 410, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::roi_clear(spec.rois);
    for (int i = 0; i < model::roi_capacity; ++i)  // (0,1) (4,5) ... (392,393), last (396,410)
      ASSERT_TRUE(model::roi_insert(spec.rois, 4u * i, i + 1 == model::roi_capacity ? 410u : 4u * i + 1));
    const model::RoiTable before = spec.rois;
    show();
    platform::MessageRecorder rec;
    state().marking.active = true;
    state().marking.kind = c.kind;
    state().marking.anchor = c.from;
    state().marking.last = c.to;
    view::commit_roi_marking();
    EXPECT_EQ(rec.texts(), c.messages);
    for (const auto& m : rec.messages()) EXPECT_EQ(m.kind, platform::message_warning);
    EXPECT_EQ(spec.rois.entries != before.entries, c.changed);
    EXPECT_FALSE(state().marking.active);
  }
}

TEST_F(RoiMarkingTest, DelRemovesOnlyTheRegionUnderTheCursor) {
  const Regions five{{10, 20}, {40, 50}, {70, 90}, {120, 130}, {300, 310}};
  for (auto [a, b] : five) ASSERT_TRUE(model::roi_insert(spec.rois, a, b));
  show();
  view::set_cursor_column(80);
  ASSERT_TRUE(view::handle_extended_key(platform::scan::del));
  EXPECT_TRUE(state().commit_marking);  // committed at the next pass
  EXPECT_EQ(regions_of(spec), five);
  keys({"left"});
  at([&] { EXPECT_EQ(regions_of(spec), (Regions{{10, 20}, {40, 50}, {120, 130}, {300, 310}})); });
  // Between regions: nothing removed, but the view is redrawn.
  at([] {
    view::set_cursor_column(100);
    platform::put_pixel(platform::screen(), 400, 100, platform::colour::magenta);
  });
  keys({"del"});
  run();
  EXPECT_EQ(regions_of(spec), (Regions{{10, 20}, {40, 50}, {120, 130}, {300, 310}}));
  EXPECT_NE(px(400, 100), platform::colour::magenta);
}

// The main loop commits a marking before an extended key and on a click, but not
// after the marking keys, which extend it.
TEST_F(RoiMarkingTest, MarkingKeysExtendAndOtherKeysCommit) {
  show();
  at([] { view::set_cursor_column(100); });
  keys({".", ".", ">", "."});
  at([&] {
    EXPECT_TRUE(state().marking.active);
    EXPECT_EQ(state().marking.start(), 101);
    EXPECT_EQ(state().marking.end(), 104);
    EXPECT_TRUE(regions_of(spec).empty());
  });
  keys({"left"});
  at([&] {
    EXPECT_FALSE(state().marking.active);
    EXPECT_EQ(regions_of(spec), (Regions{{101, 104}}));
    EXPECT_EQ(state().cursor_column, 103);  // Left still moved the cursor after the commit
  });
  // A key with a character that does not mark commits as well.
  at([] { view::set_cursor_column(200); });
  keys({",", ",", ",", "x"});
  at([&] { EXPECT_EQ(regions_of(spec), (Regions{{101, 104}, {197, 199}})); });
  // So does a mouse press.
  at([] { view::set_cursor_column(300); });
  keys({".", "."});
  display.push_click(450, 200);
  run();
  EXPECT_EQ(regions_of(spec), (Regions{{101, 104}, {197, 199}, {301, 302}}));
}

TEST_F(RoiMarkingTest, MenuAcceleratorsSeeExtendedKeysOnlyAfterTheCommit) {
  show();
  at([] { view::set_cursor_column(10); });
  keys({".", ".", "alt+r"});  // opens the Roi pull-down
  bool committed_in_menu = false;
  at([&] { committed_in_menu = !state().marking.active && regions_of(spec) == Regions{{11, 12}}; });
  keys({"c"});  // Clear
  run();
  EXPECT_TRUE(committed_in_menu);
  EXPECT_TRUE(regions_of(spec).empty());
}

TEST_F(RoiMarkingTest, ClearEmptiesTheTableAndRedraws) {
  ASSERT_TRUE(model::roi_insert(spec.rois, 10, 20));
  show();
  const int row = view::full_view_row(40, view::layout::single_height, 512, false);
  EXPECT_EQ(px(sx(15), full_y(row)), light_red);
  view::clear_rois_command();
  EXPECT_TRUE(regions_of(spec).empty());
  EXPECT_EQ(px(sx(15), full_y(row)), yellow);
}

}  // namespace
}  // namespace view_testing
