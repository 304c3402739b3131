#include "shell/screen_dump.h"

#include <gtest/gtest.h>

#include "app/run_state.h"
#include "platform/byte_order.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/report_message.h"
#include "support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;

// Remembers the palettes the display was given.
class PaletteWatch : public platform::HeadlessDisplay {
 public:
  void set_palette(const platform::Palette& p) override {
    HeadlessDisplay::set_palette(p);
    palettes.push_back(p);
  }
  std::vector<platform::Palette> palettes;
};

class ScreenDump : public ::testing::Test {
 protected:
  void SetUp() override {
    app::reset_run_state();
    platform::attach_display(&display);
    platform::screen().reset();
  }
  void TearDown() override { app::reset_run_state(); }
  PaletteWatch display;
  testing_support::TempDir dir;
};

TEST_F(ScreenDump, WritesTheNextNumberedFileInTheConfiguredPalette) {
  platform::MessageRecorder messages;
  config::Configuration config;
  config.palette[14] = {10, 20, 30, 0};  // yellow as blue 10, green 20, red 30
  const platform::Palette palette = shell::bmp_palette(config);
  EXPECT_EQ(palette[14], (platform::Rgb{30, 20, 10}));
  platform::screen().set(0, 479, 14);   // first pixel of the first stored row
  platform::screen().set(639, 0, 9);    // last pixel of the last row
  dir.write("tmp00001.BMP", "taken");

  const std::string path = shell::dump_screen(dir.path().string(), palette);
  EXPECT_EQ(path, dir.file("tmp00002.BMP"));
  EXPECT_EQ(messages.texts(), Strings{"Screen saved to tmp00002.BMP.\n(Directory: '" + dir.path().string() + "')"});
  EXPECT_EQ(messages.messages()[0].kind, platform::message_information);
  EXPECT_EQ(messages.messages()[0].topic, 272);

  const std::string bytes = testing_support::read_file(path);
  ASSERT_EQ(bytes.size(), 153718u);
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(p[54 + 4 * 14], 10);  // blue, green, red of colour 14
  EXPECT_EQ(p[55 + 4 * 14], 20);
  EXPECT_EQ(p[56 + 4 * 14], 30);
  EXPECT_EQ(p[118], 0xE0);
  EXPECT_EQ(p[bytes.size() - 1], 0x09);

  // The display showed the file's colours while the pixels were read, then its own again.
  ASSERT_EQ(display.palettes.size(), 2u);
  EXPECT_EQ(display.palettes[0][14], (platform::Rgb{28, 20, 8}));  // held with 6 bits a component
  EXPECT_EQ(display.palettes[1], platform::standard_palette());
  EXPECT_FALSE(platform::pointer_visible());  // left as it was (hidden)
}

TEST_F(ScreenDump, NoFileCanBeMadeInAMissingDirectory) {
  platform::MessageRecorder messages;
  EXPECT_EQ(shell::dump_screen(dir.file("missing"), platform::standard_palette()), "");
  EXPECT_EQ(messages.texts(), Strings{"Temporary file error during screen dump!"});
  EXPECT_EQ(messages.messages()[0].kind, platform::message_warning);
  EXPECT_TRUE(display.palettes.empty());
}

}  // namespace
