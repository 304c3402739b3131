// Header pages of real and built spectrum files as the information panel shows
// them: the common layout (centred name, plain lines 12 pixels apart, headings
// 18, 8 more after a wrapped text, statistics last), the redraw when the dual
// option changes, and pages too long or names too wide for the panel.
#include <string>
#include <vector>

#include "spectrum/commands/command_fixture.h"
#include "spectrum/fixture_bytes.h"
#include "spectrum/header_text.h"

namespace command_testing {
namespace {

using testing_support::shared_data;

class HeaderPageTest : public CommandTest {
 protected:
  void fresh_input() {
    shell::shell_state().exit_request = false;
    platform::attach_display(&display);
  }
};

TEST_F(HeaderPageTest, RealS100PageWithItsCalibrationAndTheDualOptionRedraw) {
  const std::string mca = shared_data("spectra/iaea1995/CALIB.MCA");
  KORVALIN_REQUIRE_SHARED_DATA(mca);
  spectrum::load_spectrum_interactive(model::type_s100, mca);
  const std::int32_t start = spec.header.start_time();
  expect_shown({{24, "CALIB.MCA", true},
                {42, "Created by NTS"},  // the title, wrapped at the last blank within 15 characters
                {54, "Ltd. from I"},
                {74, "   MCA #1"},
                {86, "Tag No=0"},
                {98, "MCA Mode: PHA+"},
                {116, "COLLECTED AT"},
                {128, spectrum::page_time(start)},
                {140, spectrum::page_date(start)},
                {158, " ELAPSED TIME"},
                {170, "Live=2000 sec"},
                {182, "True=2000 sec"},
                {200, "CALIBRATION:"},
                {212, "ENERGY"},
                {224, "Unit: keV"},  // "%5s" of the 5 characters "keV  " the file holds
                {236, "E0:   3.0981"},
                {248, "E1:   0.3970"},
                {260, "E2: -0.000000"},
                {272, "NO WIDTH"},
                {290, "LENGTH: 8192 CH"},
                {302, "SUM:    1397177"},
                {314, "MAX:      22222"},
                {326, "MIN:          0"}});
  save_picture("header_page_s100");

  // Dual LFC/Corrected halves the spectrum: the page is drawn again for the half.
  keys({"alt+o", "d", "c"});
  run();
  ASSERT_TRUE(spec.dual);
  expect_shown({{24, "CALIB.MCA", true}, {290, "LENGTH: 4096 CH"}});
}

TEST_F(HeaderPageTest, RealAsciiPage) {
  const std::string asc = shared_data("spectra/iaea1995/CALIB.ASC");
  KORVALIN_REQUIRE_SHARED_DATA(asc);
  spectrum::load_spectrum_interactive(model::type_ascii, asc);
  // The file begins with the counts, so its first count (2000) is read as the
  // number of channels.
  ASSERT_EQ(spec.channels, 2000);
  const auto stats = model::spectrum_statistics(spec);
  expect_shown({{24, "CALIB.ASC", true},
                {42, "ASCII spectrum"},
                {68, "CALIBRATION:"},
                {80, "NO ENERGY"},
                {92, "NO WIDTH"},
                {110, "LENGTH: 2000 CH"},
                {122, stats[1]},
                {134, stats[2]},
                {146, stats[3]}});
  save_picture("header_page_ascii");
}

// A spectrum of large counts: the SUM line keeps to the panel, written with an
// exponent once it has more than ten digits.
TEST_F(HeaderPageTest, ALargeSumStaysInsideThePanel) {
  const std::string path = dir.write_bytes("BIG.CHN", fixture::chn(std::vector<std::uint32_t>(4096, 2000000000u)).b);
  spectrum::load_spectrum_interactive(model::type_ortec, path);
  ASSERT_EQ(spec.channels, 4096);
  expect_shown({{24, "BIG.CHN", true}, {168, "LENGTH: 4096 CH"}, {180, "SUM: 8.1920e+12"}, {192, "MAX: 2000000000"}});
  save_picture("header_page_large_sum");
}

TEST_F(HeaderPageTest, AWideNameAndALongPageStayInsideThePanel) {
  // A CHN file with both descriptions at their 63 characters and both calibrations:
  // its page runs past the panel's line.
  fixture::FileBytes f = fixture::chn(std::vector<std::uint32_t>(1024, 7));
  const std::size_t t = 32 + 4 * 1024;
  const std::string detector = "HPGe coaxial detector 40 % relative efficiency, serial 12-3456";
  const std::string sample = "Soil sample from the northern field, dried and sieved, 500 g";
  f.f32(t + 4, 0.5f).f32(t + 8, 0.25f).f32(t + 16, 1.5f).f32(t + 20, 0.002f);
  f.byte(t + 256, static_cast<std::uint8_t>(detector.size())).text(t + 257, detector);
  f.byte(t + 320, static_cast<std::uint8_t>(sample.size())).text(t + 321, sample);
  const std::string name = "NORTHERN_FIELD_SOIL_2024.CHN";  // 28 characters: two lines
  spectrum::load_spectrum_interactive(model::type_ortec, dir.write_bytes(name, f.b));
  ASSERT_EQ(spec.channels, 1024);
  save_picture("header_page_long");

  // The name over two lines of at most 15 characters; the page follows 12 lower.
  expect_shown({{24, "NORTHERN_FIELD_", true}, {36, "SOIL_2024.CHN", true}, {54, "Soil sample"}, {66, "from the"}});
  // The frame, the panel line, "DISPLAY" and the group name are untouched; nothing
  // of the page shows below the line.
  for (int y = layout::area_top; y <= layout::Y; ++y) {
    ASSERT_EQ(platform::screen().at(layout::panel_left, y), platform::colour::white) << "left frame at y " << y;
    ASSERT_EQ(platform::screen().at(layout::X, y), platform::colour::white) << "right frame at y " << y;
  }
  for (int x = layout::panel_left; x <= layout::X; ++x)
    ASSERT_EQ(platform::screen().at(x, layout::panel_line_y), platform::colour::white) << "panel line at x " << x;
  for (int y = layout::panel_line_y + 1; y < layout::Y; ++y)
    for (int x = layout::panel_left + 1; x < layout::X; ++x)
      ASSERT_NE(platform::screen().at(x, y), platform::colour::white) << "page text below the line at " << x << "," << y;
  EXPECT_EQ(text_at(layout::panel_display_x, layout::panel_display_y, 7, platform::colour::yellow), "DISPLAY");
  EXPECT_EQ(text_at(layout::group_name_x, layout::group_name_y, 14, platform::colour::yellow), " FULL SPECTRUM");
  // Nothing of the name reaches into the spectrum area.
  for (int y = layout::area_top; y < 60; ++y)
    for (int x = layout::panel_left - 40; x < layout::panel_left; ++x)
      ASSERT_NE(platform::screen().at(x, y), platform::colour::white) << x << "," << y;
}

}  // namespace
}  // namespace command_testing
