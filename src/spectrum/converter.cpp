#include "spectrum/converter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

namespace spectrum {

namespace {

bool is_directory(const char* path) { return path != nullptr && *path != '\0' && platform::is_directory(path); }

}  // namespace

std::string temporary_directory() {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (is_directory(value)) return value;
  }
  return "/tmp";
}

RunResult run_program(const std::vector<std::string>& argv) {
  RunResult result;
  if (argv.empty()) {
    result.error_text = std::strerror(EINVAL);
    return result;
  }
  std::vector<char*> args;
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
    const int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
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

std::string converter_failure_text(const RunResult& run, const std::string& converter) {
  const std::string name = platform::file_name_of(converter);
  if (!run.started) return "Cannot run the spectrum converter '" + name + "': " + run.error_text + "!";
  if (run.signal != 0)
    return "The spectrum converter '" + name + "' stopped: " + std::string(strsignal(run.signal)) + "!";
  switch (run.exit_code) {
    case gutil_cannot_read: return "The spectrum converter cannot read the file!";
    case gutil_not_cnf: return "The file is not a CNF spectrum file!";
    case gutil_no_spectrum: return "The CNF file holds no spectrum!";
    case gutil_cannot_write: return "The spectrum converter cannot write its temporary file!";
    default: return "The spectrum converter '" + name + "' failed (exit status " + std::to_string(run.exit_code) + ")!";
  }
}

}  // namespace spectrum
