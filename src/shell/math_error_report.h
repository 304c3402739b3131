// The MATH ERRORS REPORT window shown after a region fit or an identification
// when floating-point errors happened: the list of errors with "Close", "Save"
// (to a *.err file) and "Print" (to the configured printer port).
#pragma once

#include <string>
#include <vector>

namespace shell {

// Before the computation: empties the list and clears the exception flags.
void start_math_error_watch();

// After it: shows the window when errors were collected; true when it was
// shown. The list is emptied and the flags cleared in any case.
bool show_math_error_report();

// Writes the lines, each followed by "\n", to a file or "LPTn"; on failure the
// warning "Error occured during printing report!" (LPT) or "... saving report!".
bool write_math_error_lines(const std::vector<std::string>& lines, const std::string& destination);

}  // namespace shell
