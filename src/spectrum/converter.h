// Running the outside CNF converter (gutil) for the Genie-PC reader without a
// shell (fork/exec with an argument vector), and the texts of its failures.
#pragma once

#include <string>
#include <vector>

namespace spectrum {

// Exit codes of gutil, shared by the converter and the reader that runs it.
enum GutilExit : int {
  gutil_ok = 0,
  gutil_usage = 1,       // wrong arguments
  gutil_cannot_read = 2, // the input file cannot be read
  gutil_not_cnf = 3,     // the input is not a CNF file
  gutil_no_spectrum = 4, // the input holds no spectrum block
  gutil_cannot_write = 5,// the output file cannot be written
};

// The temporary directory when the caller names none: TEMP, then TMP, then
// TMPDIR, then /tmp (the first that names an existing directory; no warnings,
// which start-up gives).
std::string temporary_directory();

struct RunResult {
  bool started = false;  // false: the program could not be run; error_text says why
  int exit_code = -1;    // exit status when it ended normally, else -1
  int signal = 0;        // signal that ended it, else 0
  std::string error_text;  // the system's text for a failure to run
};

// Runs `argv[0]` with the arguments `argv` (no shell, no path search), its
// standard output and error sent to /dev/null, and waits for it.
RunResult run_program(const std::vector<std::string>& argv);

// The user's text for a converter run that did not succeed, e.g.
// "Cannot run the spectrum converter 'gutil': No such file or directory!".
std::string converter_failure_text(const RunResult& run, const std::string& converter);

}  // namespace spectrum
