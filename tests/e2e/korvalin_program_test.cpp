// The real korvalin program: scripted on the headless display, and in a real
// SDL window under Xvfb driven by xdotool.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using testing_support::TempDir;

std::string korvalin() { return testing_support::built_program("korvalin"); }

bool is_png(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0; }

TEST(KorvalinHeadless, AScriptDrivesTheProgramAndItsEndIsExit) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  TempDir dir;
  const std::string script = dir.write("demo.txt",
                                       "# start screen, dump, File menu, Exit\n"
                                       "shot start.png\n"
                                       "key alt+p\n"
                                       "key enter\n"
                                       "key alt+f\n"
                                       "shot menu.png\n"
                                       "key e\n");
  const auto r = testing_support::run_program(
      {korvalin()}, dir.path().string(),
      {"KORVALIN_DISPLAY=headless", "KORVALIN_SCRIPT=" + script, "TEMP=" + dir.path().string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_png(testing_support::read_file(dir.file("start.png"))));
  EXPECT_TRUE(is_png(testing_support::read_file(dir.file("menu.png"))));
  EXPECT_EQ(testing_support::read_file(dir.file("tmp00001.BMP")).size(), 153718u);

  // A script that ends with a menu open still ends the program as Exit does.
  const std::string open_menu = dir.write("open.txt", "key alt+f\nkey down\n");
  const auto r2 = testing_support::run_program(
      {korvalin()}, dir.path().string(),
      {"KORVALIN_DISPLAY=headless", "KORVALIN_SCRIPT=" + open_menu, "TEMP=" + dir.path().string()});
  EXPECT_EQ(r2.status, 0) << r2.err;
}

TEST(KorvalinHeadless, AnEvaluationFitsARegionIntoANewLogBook) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  const std::string spectrum = testing_support::shared_data("spectra/iaea1995/CALIB.CHN");
  KORVALIN_REQUIRE_SHARED_DATA(spectrum);
  TempDir dir;
  std::string script = "key alt+e\ntext " + dir.file("run.log") + "\nkey enter\nkey alt+f\nkey end\n";
  for (int i = 0; i < 6; ++i) script += "key backspace\n";
  script += "text 1640\nkey tab\nkey end\n";
  for (int i = 0; i < 6; ++i) script += "key backspace\n";
  script += "text 1690\nkey enter\nshot fit.png\nkey alt+r\nkey enter\nkey alt+f\nkey e\n";
  const std::string file = dir.write("eval.txt", script);
  const auto r = testing_support::run_program(
      {korvalin(), "/Ortec", spectrum}, dir.path().string(),
      {"KORVALIN_DISPLAY=headless", "KORVALIN_SCRIPT=" + file, "TEMP=" + dir.path().string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_png(testing_support::read_file(dir.file("fit.png"))));
  // One region block: a FitRegion of 556 bytes and one PeakResult of 92.
  EXPECT_EQ(testing_support::read_file(dir.file("run.log")).size(), 556u + 92u);
}

TEST(KorvalinHeadless, ABadScriptIsTheGraphicsStartUpFailure) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  TempDir dir;
  const std::string script = dir.write("bad.txt", "key alt+f\njump 1 2\n");
  const auto r = testing_support::run_program(
      {korvalin()}, dir.path().string(),
      {"KORVALIN_DISPLAY=headless", "KORVALIN_SCRIPT=" + script, "TEMP=" + dir.path().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Sorry, Korvalin-PC cannot execute.\nGraphics error: script '" + script +
                       "', line 2: unknown command 'jump'\nPress any key to halt:\n"),
            std::string::npos)
      << r.err;
  // No display at all for the window: the same failure, with SDL's reason.
  const auto r2 = testing_support::run_program({korvalin()}, dir.path().string(),
                                               {"DISPLAY=:9999", "WAYLAND_DISPLAY=none", "SDL_VIDEODRIVER=x11",
                                                "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r2.status, 1) << r2.err;
  EXPECT_NE(r2.err.find("Sorry, Korvalin-PC cannot execute.\nGraphics error: "), std::string::npos) << r2.err;
}

// The real window: under Xvfb, xdotool presses Alt+P (the screen dump and its
// message), Enter, then Alt+F and E (File/Exit).
TEST(KorvalinWindow, AltPThenFileExitUnderXvfb) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  if (testing_support::find_on_path("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  TempDir dir;
  testing_support::XServer x;
  std::string error;
  if (!x.start(dir.file("xvfb.log"), error)) GTEST_SKIP() << error;
  const std::string& display = x.display_variable();

  // The X11 client libraries that SDL loads keep a few allocations to the end of
  // the process; leak checking is left to the headless runs.
  testing_support::ChildProcess program({korvalin()},
                {display, "TEMP=" + dir.path().string(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                dir.path().string(), dir.file("korvalin.log"));
  ASSERT_TRUE(program.started());

  auto xdo = [&](const std::vector<std::string>& args) {
    return testing_support::xdotool(x, args, dir.file("xdotool.log"));
  };
  ASSERT_EQ(xdo({"search", "--sync", "--onlyvisible", "--name", "Korvalin-PC", "windowfocus", "--sync"}), 0)
      << testing_support::read_file(dir.file("xdotool.log"));
  EXPECT_EQ(xdo({"key", "--delay", "50", "alt+p"}), 0);
  // The dump is written before its message opens; wait for the file.
  const std::string bmp = dir.file("tmp00001.BMP");
  for (int i = 0; i < 200 && testing_support::read_file(bmp).size() < 153718u; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(xdo({"key", "--delay", "50", "Return", "alt+f", "e"}), 0);
  const int status = program.wait(20000);
  EXPECT_EQ(status, 0) << testing_support::read_file(dir.file("korvalin.log"));

  const std::string bytes = testing_support::read_file(bmp);
  ASSERT_EQ(bytes.size(), 153718u) << testing_support::read_file(dir.file("korvalin.log"));
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(platform::u32le(p, 2), 153718u);
  EXPECT_EQ(p[118 + 10], 0x77);                      // bottom row: the light-grey status line
  EXPECT_EQ(p[118 + 479 * 320 + 300], 0x77);         // top row: the light-grey menu bar
  EXPECT_EQ(p[118 + 300 * 320 + 300], 0x66);         // the brown information panel (x 600)
}

}  // namespace
