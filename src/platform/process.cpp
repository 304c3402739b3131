/*
 * Starts a program with fork and execv and waits for its end. The child sends errno through a pipe
 * when execv fails, so the parent can tell a program that never started from one that ended with
 * status 127.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

ProcessResult run_process(const std::vector<std::string>& argv) {
  ProcessResult result;
  if (argv.empty()) {
    result.error_text = std::strerror(EINVAL);
    return result;
  }
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which outlive the call; execv needs the null entry
  // added after them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // A close-on-exec pipe tells the parent why exec failed (it stays silent and
  // closes on success).
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.error_text = std::strerror(errno);
    return result;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    result.error_text = std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return result;
  }
  if (pid == 0) {
    close(report[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (null_fd > STDERR_FILENO) close(null_fd);
    }
    execv(args[0], args.data());
    // Saved at once, because write may change errno.
    const int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(127);
  }
  // While the parent held this end open, the read below would never see end of file after a
  // successful exec.
  close(report[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  // The child is reaped even when exec failed, so no zombie remains.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.error_text = std::strerror(errno);
      return result;
    }
  }
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    result.error_text = std::strerror(exec_error);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace platform
