// Runs a program of the build (without a shell) and collects its output.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `argv[0]` with the arguments argv[1..]; `cwd` when not empty is its working
// directory; `env` adds NAME=VALUE entries (a bare NAME removes that variable) to the environment.
ProgramResult run_program(const std::vector<std::string>& argv, const std::string& cwd = "",
                          const std::vector<std::string>& env = {});

// Path of an executable of this build (korvalin-cli, gutil, korvalin).
std::string built_program(const std::string& name);

}  // namespace testing_support
