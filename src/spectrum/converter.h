// The outside CNF converter (gutil) that the Genie-PC reader runs: its exit
// codes and the texts of its failures.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace spectrum {

// Exit codes of gutil, shared by the converter and the reader that runs it.
enum GutilExit : int {
  gutil_ok = 0,
  gutil_usage = 1,       // wrong arguments
  gutil_cannot_read = 2, // the input file cannot be read
  gutil_not_cnf = 3,     // the input is not a CNF file
  gutil_no_spectrum = 4, // the input holds no spectrum block
  gutil_cannot_write = 5,// the output file cannot be written
  gutil_cut_short = 6,   // the input ends before the last channel it states
  gutil_same_file = 7,   // the output named is the input file itself
};

// The user's text for a converter run that did not succeed, e.g.
// "Cannot run the spectrum converter 'gutil': No such file or directory!".
std::string converter_failure_text(const platform::ProcessResult& run, const std::string& converter);

}  // namespace spectrum
