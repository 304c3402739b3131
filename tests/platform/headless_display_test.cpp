/*
 * Runs the platform's input, screen and PNG functions against a HeadlessDisplay, with no window or
 * real mouse. Scripts, keys and actions are queued on the display, and calls such as read_key,
 * key_available and wait_buttons_released work through that queue in order, so the program under
 * test sets the pace. Pictures are checked by decoding the PNG bytes and comparing pixels with
 * palette entries.
 */
#include "platform/headless/headless_display.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/png_writer.h"
#include "platform/scan_codes.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// The display is attached through a global pointer and the screen is shared, so every test
// attaches its own display and starts from a reset screen.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attach_display(&display);
    screen().reset();
  }
  // Detaches before the display member is destroyed; otherwise the global pointer would dangle.
  void TearDown() override { attach_display(nullptr); }
  HeadlessDisplay display;
};

// Reads a PNG back into colour numbers through the palette it was written with.
std::vector<Rgb> decode(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
  png_image image;
  // libpng's simplified API requires a cleared struct with the version set before reading begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  // Asking for plain RGB makes libpng expand palette indices to three bytes per pixel, which the
  // loop below relies on. A failed read returns an empty vector.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<Rgb> out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) out.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return out;
}

TEST(PngWriter, PicturesHoldEveryPixelInItsPaletteColour) {
  Framebuffer fb;
  // Colour c sits at x = 3c on row 7, so colour 5 is found at index 7 * 640 + 15 = 4495 of the
  // decoded picture.
  for (int c = 0; c < 16; ++c) fb.set(c * 3, 7, static_cast<std::uint8_t>(c));
  fb.set(639, 479, colour::brown);
  int w = 0, h = 0;
  const std::vector<Rgb> px = decode(encode_png(fb), w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(px[7 * 640 + c * 3], standard_palette()[c]) << c;
  EXPECT_EQ(px.back(), (Rgb{168, 84, 0}));
  Palette grey{};
  grey[6] = {1, 2, 3};
  // The same frame with another palette: the stored number stays 6 and only its displayed colour
  // changes.
  EXPECT_EQ(decode(encode_png(fb, grey), w, h).back(), (Rgb{1, 2, 3}));
}

TEST(PngWriter, AFileThatCannotBeCreatedIsReported) {
  Framebuffer fb;
  EXPECT_FALSE(write_png("/nonexistent-dir/x.png", fb));
}

TEST_F(HeadlessTest, ScriptCommandsArriveInOrder) {
  testing_support::TempDir dir;
  std::string error;
  // The script also covers comments, blank lines, indentation and a carriage return, none of which
  // may produce input.
  ASSERT_TRUE(display.push_script(
      "# a comment\n"
      "key alt+f\n"
      "\n"
      "text a B\r\n"
      "  move 10 20\n"
      "press 30 5\n"
      "release 31 6 left\n"
      "click 100 200 right\n"
      "wait 250\n"
      "shot screen.png\n",
      error, dir.path().string()))
      << error;
  KeyEvent k = read_key();
  EXPECT_EQ(k.scan, scan::alt_f);
  EXPECT_EQ(k.character, 0);
  std::string typed;
  for (int i = 0; i < 3; ++i) typed += static_cast<char>(read_key().character);
  EXPECT_EQ(typed, "a B");
  EXPECT_EQ(mouse_state().buttons, mouse::left);  // the move and the press
  EXPECT_EQ(mouse_state().x, 30);                 // still the press: the program has not waited
  EXPECT_EQ(take_presses(mouse::left), 1);
  wait_buttons_released();
  int rx = 0, ry = 0;
  // The release reports its own position, 31,6, not that of the press at 30,5.
  EXPECT_EQ(take_releases(mouse::left, &rx, &ry), 1);
  EXPECT_EQ(rx, 31);
  EXPECT_EQ(ry, 6);
  EXPECT_EQ(mouse_state().buttons, mouse::right);
  EXPECT_FALSE(input_ended());
  // Drawn before the next wait reaches the shot command, so the picture must contain it.
  put_pixel(screen(), 5, 5, colour::yellow);
  wait_buttons_released();
  EXPECT_EQ(take_releases(mouse::right, &rx, &ry), 1);
  EXPECT_EQ(rx, 100);
  EXPECT_EQ(ry, 200);
  EXPECT_TRUE(key_available());  // the wait and the shot are passed, then the input ends
  EXPECT_TRUE(input_ended());
  // The clock moves by the script's wait of 250, not by real time.
  EXPECT_EQ(display.ticks_ms(), 250u);
  ASSERT_EQ(display.shots_written().size(), 1u);
  EXPECT_EQ(display.shots_written()[0], (dir.path() / "screen.png").string());
  int w = 0, h = 0;
  const auto shot = decode(std::vector<std::uint8_t>(
                               [&] {
                                 const std::string s = testing_support::read_file(display.shots_written()[0]);
                                 return std::vector<std::uint8_t>(s.begin(), s.end());
                               }()),
                           w, h);
  ASSERT_EQ(shot.size(), 640u * 480u);
  EXPECT_EQ(shot[5 * 640 + 5], standard_palette()[colour::yellow]);  // the frame as drawn before the shot
}

TEST_F(HeadlessTest, BadScriptLinesAreReportedWithTheirNumberAndNothingIsQueued) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Blank lines count towards the line number, as in the third-line error for the incomplete move.
  const Case cases[] = {
      {"key esc\nfly 1 2\n", "line 2: unknown command 'fly'"},
      {"key alt+banana\n", "line 1: unknown key 'alt+banana'"},
      {"key\n", "line 1: key needs a name"},
      {"\n\nmove 10\n", "line 3: move needs X and Y"},
      {"press 1 2 thumb\n", "line 1: unknown button 'thumb'"},
      {"click 1 2 left extra\n", "line 1: too many words"},
      {"wait soon\n", "line 1: wait needs a time in milliseconds"},
      {"wait -5\n", "line 1: wait needs a time in milliseconds"},
      {"shot\n", "line 1: shot needs a file name"},
      {"text caf\xe9\n", "line 1: text holds a character no key types"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(display.push_script(c.script, error)) << c.script;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(display.pending()) << c.script;
  }
}

TEST_F(HeadlessTest, KeyLinesMayNameSeveralKeys) {
  std::string error;
  ASSERT_TRUE(display.push_script("key down down enter\n", error));
  EXPECT_EQ(read_key().scan, scan::down);
  EXPECT_EQ(read_key().scan, scan::down);
  EXPECT_EQ(read_key().scan, scan::enter);
}

TEST_F(HeadlessTest, ActionsRunWhenTheProgramReachesThem) {
  int seen = -1;
  display.push_key("a");
  display.push_action([&] { seen = get_pixel(screen(), 3, 3); });
  EXPECT_EQ(read_key().character, 'a');
  // Reading the key before the action does not run it, so the pixel drawn next is what the action
  // sees.
  EXPECT_EQ(seen, -1);
  put_pixel(screen(), 3, 3, colour::light_green);
  EXPECT_TRUE(key_available());  // reaches the action, then the end of the input
  EXPECT_EQ(seen, colour::light_green);
  EXPECT_TRUE(input_ended());
}

}  // namespace
}  // namespace platform
