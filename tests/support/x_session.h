// A virtual X server (Xvfb) for tests that run the real program in its SDL
// window, child processes started without a shell, and xdotool to drive them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Full path of a program found on PATH, or "".
std::string find_on_path(const std::string& name);

// A child process started without a shell; killed when still running at the end.
class ChildProcess {
 public:
  // `env` adds NAME=VALUE entries (a bare NAME removes that variable); standard output and error go to `log_path`;
  // `pass_fd` stays open in the child as descriptor 3.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
               const std::string& log_path, int pass_fd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits up to `timeout_ms` for the exit: its status, or -1 when it did not exit in time.
  int wait(int timeout_ms);

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

// An Xvfb server on a free display number.
class XServer {
 public:
  // Starts the server (logging to `log_path`); false with `error` set when it
  // is not installed or does not come up.
  bool start(const std::string& log_path, std::string& error);
  // "DISPLAY=:N".
  const std::string& display_variable() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

// Runs xdotool with `args` on the server; its standard output goes to `out`.
// The exit status, or -1.
int xdotool(const XServer& x, const std::vector<std::string>& args, const std::string& log_path,
            std::string* out = nullptr);

}  // namespace testing_support
