// Display groups, the dual option, the information pages, a spectrum read from a
// file, and the hand-over of keys and clicks to the active module.
#include "view_fixture.h"

#include <vector>

#include "spectrum/read_spectrum.h"
#include "support/temp_dir.h"
#include "ui/menu_set.h"
#include "view/view_commands.h"

namespace view_testing {
namespace {

using view::state;
namespace layout = view::layout;

std::vector<std::uint8_t> panel_pixels() {
  std::vector<std::uint8_t> p;
  for (int y = layout::area_top; y <= layout::Y; ++y)
    for (int x = layout::panel_left; x <= layout::X; ++x) p.push_back(platform::screen().at(x, y));
  return p;
}

TEST_F(ViewTest, DisplayGroupCommandShowsTheGroupFromColumnZero) {
  fill_spectrum(spec, 4096, 30, {{3000, 5000, 3}});
  show();
  const std::vector<std::uint8_t> full_panel = panel_pixels();
  view::set_cursor_column(200);
  view::switch_expanded_view_on();
  state().box.x1 = 50;
  view::display_group_command(5);  // third quarter: 2048 .. 3071
  EXPECT_EQ(state().first, 2048);
  EXPECT_EQ(state().end, 3072);
  EXPECT_EQ(state().k, 2);
  EXPECT_EQ(state().cursor_column, 0);
  EXPECT_EQ(state().box, (view::ExpandBox{0, 5, 255, 224}));
  EXPECT_EQ(state().full_scale, 8192u);  // the peak at 3000 is in the group
  EXPECT_NE(panel_pixels(), full_panel);  // another name
  view::display_group_command(3);         // first quarter: no peak
  EXPECT_EQ(state().full_scale, 256u);
  view::display_group_command(0);
  view::toggle_view_option(2);
  EXPECT_EQ(panel_pixels(), full_panel);
}

TEST_F(ViewTest, DualOptionHalvesTheSpectrumAndSwitchesHalves) {
  fill_spectrum(spec, 4096, 10, {});
  for (int c = 2048; c < 4096; ++c) spec.counts[static_cast<std::size_t>(c)] = 1000;  // the later half
  const ui::MenuItem& off = ui::pulldown_items(shell::main_menu_set(), shell::pulldown_dual)[2];
  EXPECT_TRUE(ui::is_disabled(off.action));
  show();
  view::set_display_group(2);
  shell::dual_mode_command(1);  // Dual LFC/Corrected: channels 0 .. 2047
  EXPECT_TRUE(spec.dual);
  EXPECT_EQ(spec.channels, 2048);
  EXPECT_EQ(state().group, 0);
  EXPECT_EQ(state().end, 2048);
  EXPECT_EQ(state().k, 4);
  EXPECT_EQ(state().full_scale, 256u);
  EXPECT_TRUE(any_of(layout::dual_corr_x, layout::readout_y, layout::dual_corr_x + 31, layout::Y - 3, red));
  EXPECT_FALSE(ui::is_disabled(off.action));  // "Off" is offered now
  // A click on the dual-option box shows the other half.
  display.push_click(400, layout::Y - 3);
  at([&] {
    EXPECT_EQ(spec.selected_half, 0);
    EXPECT_EQ(state().full_scale, 1024u);
    EXPECT_EQ(state().end, 2048);
  });
  // Dual LFC/Off through the menu.
  keys({"alt+o", "d", "o"});
  run();
  EXPECT_FALSE(spec.dual);
  EXPECT_EQ(spec.channels, 4096);
  EXPECT_EQ(state().k, 8);
  EXPECT_TRUE(ui::is_disabled(off.action));
  // Without the dual option the box is gone and the read-out area reaches to 422.
  EXPECT_FALSE(any_of(layout::dual_box_left, layout::status_top, layout::dual_line_x, layout::Y, light_green));
}

TEST_F(ViewTest, PagingGoesRoundTheListAndRedrawsASinglePage) {
  fill_spectrum(spec, 4096, 10, {});
  show();
  const std::vector<std::uint8_t> display_panel = panel_pixels();
  // One page: PgUp and PgDn draw it again.
  at([] { platform::put_pixel(platform::screen(), 600, 200, platform::colour::magenta); });
  keys({"pgdn"});
  at([&] {
    EXPECT_EQ(state().pages.current, 0);
    EXPECT_EQ(panel_pixels(), display_panel);
    platform::put_pixel(platform::screen(), 600, 200, platform::colour::magenta);
  });
  keys({"pgup"});
  at([&] { EXPECT_EQ(panel_pixels(), display_panel); });
  // Three pages: round and round.
  std::vector<int> drawn;
  at([&] {
    ASSERT_TRUE(view::add_info_page(10, [&] { drawn.push_back(10); }));
    ASSERT_TRUE(view::add_info_page(11, [&] { drawn.push_back(11); }));
  });
  keys({"pgdn", "pgdn", "pgdn", "pgup", "pgup"});
  at([&] { EXPECT_EQ(state().pages.current, 1); });
  run();
  EXPECT_EQ(drawn, (std::vector<int>{10, 11, 11, 10}));
  EXPECT_EQ(state().pages.pages.size(), 1u);  // Exit (the end of the input) frees the pages
  for (int i = 1; i < view::max_info_pages; ++i) EXPECT_TRUE(view::add_info_page(12));
  EXPECT_FALSE(view::add_info_page(13));
}

TEST_F(ViewTest, AReadSpectrumShowsItsHeaderPageAndTheFullSpectrum) {
  // A small ORTEC CHN file: 32-byte header, 1024 counts, no trailer.
  std::vector<std::uint8_t> bytes(32 + 4 * 1024, 0);
  bytes[0] = 0xFF;  // -1: the CHN magic
  bytes[1] = 0xFF;
  bytes[30] = 0x00;  // 1024 channels
  bytes[31] = 0x04;
  for (int c = 0; c < 1024; ++c) bytes[32 + 4 * c] = static_cast<std::uint8_t>(c == 700 ? 250 : 20);
  testing_support::TempDir dir;
  spec.path = dir.write_bytes("small.chn", bytes);
  ASSERT_EQ(spectrum::read_spectrum(spec, model::type_ortec), spectrum::ReadStatus::read);
  view::draw_empty_screen();
  view::set_display_group(3);
  view::show_read_spectrum();
  EXPECT_EQ(state().pages.pages[0].number, 4);
  EXPECT_EQ(state().group, 0);
  EXPECT_EQ(state().end, 1024);
  EXPECT_EQ(state().k, 2);
  // The display name and the page lines in white, the statistics at the bottom of the list.
  EXPECT_TRUE(any_of(layout::panel_left + 1, layout::page_name_top, layout::X - 1, layout::page_name_top + 7, white));
  const spectrum::HeaderPage page = spectrum::header_page(spec);
  ASSERT_FALSE(page.lines.empty());
  EXPECT_EQ(page.lines.back().text, "MIN:         20");
  int y = layout::page_name_top;
  for (const auto& l : page.lines) y += l.dy;
  EXPECT_TRUE(any_of(layout::page_text_x, y, layout::page_text_x + 120, y + 7, white));
  // Paging back to it draws the same page.
  const std::vector<std::uint8_t> page_pixels = panel_pixels();
  view::draw_display_panel();
  view::page_down();
  EXPECT_EQ(panel_pixels(), page_pixels);
}

// A quality-assurance module in mode 1, 2 or 8 gets the clicks and extended keys;
// character keys are not handled; in mode 4 it maps the counts of the full view
// and writes the read-out.
TEST_F(ViewTest, ModulesReceiveClicksAndKeys) {
  struct Module : view::ModuleView {
    std::vector<std::string> log;
    bool spectrum_click(int x, int y) override {
      log.push_back("click " + std::to_string(x) + "," + std::to_string(y));
      platform::wait_buttons_released();
      return true;
    }
    bool status_click(int x, int) override {
      log.push_back("status " + std::to_string(x));
      return true;
    }
    bool extended_key(std::uint8_t scan) override {
      log.push_back("key " + std::to_string(scan));
      return scan != platform::scan::page_down;
    }
    void draw_plot() override { log.push_back("plot"); }
    int count_row(std::uint32_t) const override { return 50; }
    std::string readout(int channel, std::uint32_t) const override { return "CURSOR: " + std::to_string(channel + 1) + " CH    12.500%"; }
  } module;
  fill_spectrum(spec, 4096, 10, {});
  show();
  view::set_view_mode(view::mode_efficiency, &module);
  keys({"up", "del", "pgdn", "."});
  display.push_click(100, 200);
  display.push_click(300, layout::Y - 2);
  at([] { view::draw_full_view(); });
  run();
  EXPECT_EQ(module.log, (std::vector<std::string>{"key 72", "key 83", "key 81", "click 100,200", "status 300", "plot"}));
  EXPECT_EQ(state().full_scale, 256u);  // Up went to the module
  EXPECT_EQ(view::handle_character_key('.'), view::key_not_handled);

  view::set_view_mode(view::mode_adc_test, &module);
  view::draw_full_view();
  EXPECT_EQ(px(sx(300), full_y(50)), yellow);  // every count on the module's row
  EXPECT_EQ(px(sx(300), full_y(100)), black);
  EXPECT_EQ(view::cursor_readout_text(41, 7), "CURSOR: 42 CH    12.500%");
  // The tick of the modules is 42 rows long.
  EXPECT_EQ(px(sx(0), full_y(50 - 42)), light_blue);
  EXPECT_FALSE(view::handle_status_click(300, layout::Y - 2));  // not in mode 4
}

// A module saves the view on entry and puts it back on "Return".
TEST_F(ViewTest, SavedViewComesBackWhole) {
  struct Module : view::ModuleView {
    bool spectrum_click(int, int) override { return false; }
    bool extended_key(std::uint8_t) override { return false; }
    std::string readout(int, std::uint32_t) const override { return ""; }
  } module;
  show();
  view::toggle_view_option(0);
  ASSERT_TRUE(view::add_info_page(4));
  state().pages.current = 1;
  const view::SavedView saved = view::save_view();
  view::set_view_mode(view::mode_adc_test, &module);
  state().line_drawing = state().log_scale = false;
  state().expanded = true;
  view::free_info_pages();
  view::restore_view(saved);
  EXPECT_EQ(state().mode, view::mode_spectrum);
  EXPECT_EQ(state().module, nullptr);
  EXPECT_TRUE(state().line_drawing);
  EXPECT_FALSE(state().expanded);
  ASSERT_EQ(state().pages.pages.size(), 2u);
  EXPECT_EQ(state().pages.pages[1].number, 4);
  EXPECT_EQ(state().pages.current, 1);
}

// While the evaluation shows a region: its keys go to it, Del does nothing,
// Home hands it the first 512 channels of the group, its status fields are its own.
TEST_F(ViewTest, EvaluationRegionTakesItsKeysAndStatusFields) {
  struct Evaluation : view::EvaluationView {
    std::vector<std::string> log;
    bool shows_region() const override { return true; }
    void region_window(view::ExpandedWindow& w, view::ExpandBox& rows) const override {
      w = {1000, 40};
      rows = {0, 5, 0, 224};
    }
    std::uint8_t region_colour(int channel) const override { return channel < 1020 ? light_blue : white; }
    void set_region(int f, int l) override { log.push_back("region " + std::to_string(f) + "-" + std::to_string(l)); }
    bool character_key(unsigned char c) override {
      log.push_back(std::string("char ") + static_cast<char>(c));
      return true;
    }
    bool status_click(int x, int) override {
      log.push_back("status " + std::to_string(x));
      return true;
    }
  } evaluation;
  fill_spectrum(spec, 4096, 10, {{1010, 300, 3}});
  ASSERT_TRUE(model::roi_insert(spec.rois, 1005, 1015));
  show();
  view::switch_expanded_view_on();
  state().evaluation = &evaluation;
  view::display_group_command(1);
  // The region display: channels 1000..1040 in its own colours.
  EXPECT_TRUE(any_of(sx(0), layout::expanded_top, sx(250), layout::expanded_bottom, light_blue));
  EXPECT_TRUE(any_of(sx(260), layout::expanded_top, sx(511), layout::expanded_bottom, white));
  EXPECT_FALSE(any_of(sx(0), layout::expanded_top, sx(511), layout::expanded_bottom, light_red));
  at([] { view::set_cursor_column(252); });  // channel 1008, inside the region of interest
  keys({"+", "d", "del", "home"});
  display.push_click(450, layout::Y - 2);
  display.push_click(600, 300);
  run();
  EXPECT_EQ(evaluation.log, (std::vector<std::string>{"char +", "char d", "region 1-512", "status 450", "status 600"}));
  EXPECT_EQ(spec.rois.entries[0], (model::RoiEntry{1005, 1015}));  // Del did nothing
}

}  // namespace
}  // namespace view_testing
