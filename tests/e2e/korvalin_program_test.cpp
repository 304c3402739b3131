// The real korvalin program: scripted on the headless display, and in a real
// SDL window under Xvfb driven by xdotool.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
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

namespace {

using testing_support::TempDir;

std::string korvalin() { return testing_support::built_program("korvalin"); }

bool is_png(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0; }

// Full path of a program found on PATH, or "".
std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// A child process started without a shell; killed when still running at the end.
class Child {
 public:
  // `env` adds NAME=VALUE entries; `pass_fd` stays open in the child as descriptor 3.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
        const std::string& log_path, int pass_fd = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(log, 1);
    dup2(log, 2);
    if (pass_fd >= 0) dup2(pass_fd, 3);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits up to `timeout_ms` for the exit; the exit status, or -1 when it did not exit in time.
  int wait(int timeout_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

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
  const std::string xvfb = find_on_path("Xvfb"), xdotool = find_on_path("xdotool");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  TempDir dir;

  // Xvfb picks a free display and writes its number to descriptor 3 once it is ready.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  Child server({xvfb, "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, {}, "",
               dir.file("xvfb.log"), ready[1]);
  close(ready[1]);
  ASSERT_TRUE(server.started());
  std::string number;
  pollfd pfd{ready[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&pfd, 1, 15000) > 0) {
    char buf[32];
    const ssize_t n = read(ready[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(ready[0]);
  if (number.empty()) GTEST_SKIP() << "Xvfb did not start: " << testing_support::read_file(dir.file("xvfb.log"));
  const std::string display = "DISPLAY=:" + number.substr(0, number.find('\n'));

  // The X11 client libraries that SDL loads keep a few allocations to the end of
  // the process; leak checking is left to the headless runs.
  Child program({korvalin()},
                {display, "TEMP=" + dir.path().string(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                dir.path().string(), dir.file("korvalin.log"));
  ASSERT_TRUE(program.started());

  auto xdo = [&](std::vector<std::string> args) {
    args.insert(args.begin(), xdotool);
    Child c(args, {display}, "", dir.file("xdotool.log"));
    return c.wait(20000);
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
