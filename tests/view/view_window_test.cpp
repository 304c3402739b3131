// The spectrum view in the real program window: korvalin under Xvfb with the
// IAEA calibration spectrum, driven by xdotool with mouse drags (a region marked
// with the right button, the expand box moved and resized with the left) and
// checked through the program's own screen dumps (Alt+P).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/byte_order.h"
#include "platform/colours.h"
#include "platform/framebuffer.h"
#include "platform/png_writer.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using testing_support::TempDir;
namespace colour = platform::colour;

// A 16-colour screen dump (BMP, rows bottom-up, two pixels a byte) as a framebuffer.
bool read_dump(const std::string& bytes, platform::Framebuffer& fb) {
  if (bytes.size() != 153718u) return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t b = p[118 + (479 - y) * 320 + x / 2];
      fb.set(x, y, static_cast<std::uint8_t>(x % 2 == 0 ? b >> 4 : b & 15));
    }
  return true;
}

int count(const platform::Framebuffer& fb, std::uint8_t c, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += fb.at(x, y) == c;
  return n;
}

class ViewWindow : public ::testing::Test {
 protected:
  // The program's window position of a framebuffer pixel (the window scales by a whole factor).
  std::vector<std::string> at(int x, int y) const {
    return {"mousemove", "--window", window_, std::to_string(x * scale_ + scale_ / 2),
            std::to_string(y * scale_ + scale_ / 2)};
  }
  int xdo(const std::vector<std::string>& args, std::string* out = nullptr) {
    return testing_support::xdotool(x_, args, dir_.file("xdotool.log"), out);
  }
  void drag(int button, int x1, int y1, int x2, int y2) {
    const std::string b = std::to_string(button);
    ASSERT_EQ(xdo(at(x1, y1)), 0);
    ASSERT_EQ(xdo({"mousedown", b}), 0);
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(xdo(at(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4)), 0);
    ASSERT_EQ(xdo({"mouseup", b}), 0);
  }
  // Alt+P, then the dump once it is written; Enter closes its message.
  bool dump(int number, platform::Framebuffer& fb) {
    if (xdo({"key", "--delay", "50", "alt+p"}) != 0) return false;
    char name[32];
    std::snprintf(name, sizeof name, "tmp%05d.BMP", number);
    const std::string path = dir_.file(name);
    std::string bytes;
    for (int i = 0; i < 400 && bytes.size() < 153718u; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      bytes = testing_support::read_file(path);
    }
    if (xdo({"key", "--delay", "50", "Return"}) != 0) return false;
    if (!read_dump(bytes, fb)) return false;
    if (const char* out = std::getenv("KORVALIN_VIEW_RENDERS"); out && *out)
      (void)platform::write_png(std::string(out) + "/window_" + std::to_string(number) + ".png", fb);
    return true;
  }

  TempDir dir_;
  testing_support::XServer x_;
  std::string window_;
  int scale_ = 1;
};

TEST_F(ViewWindow, MouseDragsMarkARegionAndMoveTheExpandBox) {
  const std::string korvalin = testing_support::built_program("korvalin");
  const std::string spectrum = testing_support::shared_data("spectra/iaea1995/CALIB.MCA");
  if (access(korvalin.c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  if (access(spectrum.c_str(), R_OK) != 0) GTEST_SKIP() << "calibration spectrum not available";
  if (testing_support::find_on_path("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  std::string error;
  if (!x_.start(dir_.file("xvfb.log"), error)) GTEST_SKIP() << error;

  testing_support::ChildProcess program(
      {korvalin, "/S100", spectrum},
      {x_.display_variable(), "TEMP=" + dir_.path().string(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
      dir_.path().string(), dir_.file("korvalin.log"));
  ASSERT_TRUE(program.started());
  std::string out;
  ASSERT_EQ(xdo({"search", "--sync", "--onlyvisible", "--name", "Korvalin-PC"}, &out), 0) << out;
  std::istringstream(out) >> window_;
  ASSERT_FALSE(window_.empty());
  ASSERT_EQ(xdo({"windowfocus", "--sync", window_}), 0);
  // A first dump: once it is written the program runs its main loop in the
  // window at its final size.
  platform::Framebuffer shot0;
  ASSERT_TRUE(dump(1, shot0)) << testing_support::read_file(dir_.file("korvalin.log"));
  EXPECT_GT(count(shot0, colour::yellow, 1, 12, 512, 467), 500);
  EXPECT_EQ(count(shot0, colour::light_red, 1, 12, 512, 467), 0);
  ASSERT_EQ(xdo({"getwindowgeometry", window_}, &out), 0);
  const std::size_t g = out.find("Geometry: ");
  ASSERT_NE(g, std::string::npos) << out;
  scale_ = std::max(1, std::atoi(out.c_str() + g + 10) / 640);

  // 8192 channels, 16 per column: the Cs-137 line (channel 1660) is in column 103.
  // A right-button drag over columns 101..106 marks the region around it.
  drag(3, 1 + 101, 300, 1 + 106, 300);
  platform::Framebuffer shot1;
  ASSERT_TRUE(dump(2, shot1)) << testing_support::read_file(dir_.file("korvalin.log"));
  EXPECT_GT(count(shot1, colour::light_red, 102, 12, 107, 467), 5);   // the new region
  EXPECT_EQ(count(shot1, colour::light_red, 1, 12, 100, 467), 0);
  EXPECT_GT(count(shot1, colour::yellow, 1, 12, 512, 467), 500);      // the rest of the spectrum
  EXPECT_GT(count(shot1, colour::blue, 8, 469, 340, 478), 50);        // the read-out
  EXPECT_EQ(shot1.at(600, 300), colour::brown);                       // the header page panel
  EXPECT_GT(count(shot1, colour::white, 514, 24, 638, 400), 200);     // its text

  // Display/Expand Off/On, then the box (columns 0..31) dragged from inside to
  // column 190, then its top edge pulled down to row 190 of the full view.
  ASSERT_EQ(xdo({"key", "--delay", "80", "alt+d", "e"}), 0);
  drag(1, 1 + 10, 240 + 100, 1 + 200, 240 + 100);
  drag(1, 1 + 185, 240 + 100, 1 + 185, 240 + 190);
  platform::Framebuffer shot2;
  ASSERT_TRUE(dump(3, shot2));
  EXPECT_EQ(count(shot2, colour::white, 0, 239, 512, 239), 513);  // the separator
  // The dashed box edges at columns 190 and 221 (x 191 and 222) from row 190 down.
  EXPECT_GT(count(shot2, colour::white, 191, 240 + 191, 191, 240 + 223), 10);
  EXPECT_GT(count(shot2, colour::white, 222, 240 + 191, 222, 240 + 223), 10);
  EXPECT_EQ(count(shot2, colour::white, 191, 240 + 5, 191, 240 + 150), 0);
  // The window shows channels 3040..3536 up to about 5100 counts: the Na-22 and
  // Co-60 lines reach its upper half.
  EXPECT_GT(count(shot2, colour::yellow, 1, 12, 512, 120), 5);

  ASSERT_EQ(xdo({"key", "--delay", "80", "alt+f", "e"}), 0);
  EXPECT_EQ(program.wait(20000), 0) << testing_support::read_file(dir_.file("korvalin.log"));
}

}  // namespace
