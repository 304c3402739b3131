/*
 * Runs programs as child processes and talks to them through descriptors, log files and exit
 * statuses. XServer starts Xvfb as a ChildProcess and waits on a pipe for its display number,
 * which becomes a DISPLAY entry. xdotool passes that entry to a second child, so start must have
 * succeeded first. The server lives as long as its XServer object, whose ChildProcess kills it on
 * destruction.
 */
#include "support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/temp_dir.h"

namespace testing_support {

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    // An empty entry, as between the colons of "/bin::/usr/bin", gives an empty dir and is
    // skipped.
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& cwd, const std::string& log_path, int pass_fd) {
  pid_ = fork();
  // The parent leaves here, as does a failed fork with pid_ at -1. What follows runs in the child
  // and must end in execv or _exit, never in a return into the test program.
  if (pid_ != 0) return;
  const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(log, 1);
  dup2(log, 2);
  if (pass_fd >= 0) dup2(pass_fd, 3);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  for (const auto& e : env) {
    // putenv keeps the pointer itself, which works because the strings of env stay alive until
    // execv.
    if (e.find('=') == std::string::npos) unsetenv(e.c_str());  // a bare NAME removes the variable
    else putenv(const_cast<char*>(e.c_str()));
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached when execv failed. The parent sees 127 from wait(), or 126 when the working directory
  // could not be entered.
  _exit(127);
}

ChildProcess::~ChildProcess() {
  // A pid already reaped by wait() may belong to another process, so done_ keeps the signal from
  // it.
  if (pid_ > 0 && !done_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Polls every 20 ms. Death by a signal also gives -1; after a timeout the child runs on until the
// destructor kills it.
int ChildProcess::wait(int timeout_ms) {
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

bool XServer::start(const std::string& log_path, std::string& error) {
  const std::string xvfb = find_on_path("Xvfb");
  if (xvfb.empty()) {
    error = "Xvfb is not installed";
    return false;
  }
  // Xvfb picks a free display and writes its number to descriptor 3 once it is ready.
  int ready[2];
  if (pipe(ready) != 0) {
    error = "no pipe";
    return false;
  }
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{xvfb, "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, "", log_path, ready[1]);
  // With the parent's write end closed, read returns 0 if the server dies, instead of waiting for
  // a writer that is this process itself.
  close(ready[1]);
  std::string number;
  pollfd pfd{ready[0], POLLIN, 0};
  // The number may come in pieces, so reading goes on to the newline. The 15 s limit holds for a
  // single poll, not for the whole loop.
  while (number.find('\n') == std::string::npos && poll(&pfd, 1, 15000) > 0) {
    char buf[32];
    const ssize_t n = read(ready[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(ready[0]);
  if (number.empty()) {
    error = "Xvfb did not start: " + read_file(log_path);
    return false;
  }
  display_ = "DISPLAY=:" + number.substr(0, number.find('\n'));
  return true;
}

int xdotool(const XServer& x, const std::vector<std::string>& args, const std::string& log_path, std::string* out) {
  std::vector<std::string> argv = args;
  argv.insert(argv.begin(), find_on_path("xdotool"));
  ChildProcess c(argv, {x.display_variable()}, "", log_path);
  const int status = c.wait(20000);
  // The log has standard output and error together and is truncated at the next run with the same
  // path.
  if (out) *out = read_file(log_path);
  return status;
}

}  // namespace testing_support
