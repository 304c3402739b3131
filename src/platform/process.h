// Running an outside program without a shell: fork and exec with an argument
// vector, so no name or argument is ever interpreted by a command interpreter.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  bool started = false;    // false: the program could not be run; error_text says why
  int exit_code = -1;      // exit status when it ended normally, else -1
  int signal = 0;          // signal that ended it, else 0
  std::string error_text;  // the system's text for a failure to run
};

// Runs `argv[0]` with the arguments `argv` (no shell, no path search), its
// standard input, output and error on /dev/null, and waits for it.
ProcessResult run_process(const std::vector<std::string>& argv);

}  // namespace platform
