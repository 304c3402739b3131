// Floating-point errors collected while a long computation runs (a region fit,
// a nuclide identification), shown afterwards in one report instead of
// stopping the computation or printing anything. Two sources feed the list:
// the mathematics calls that report a failure to math_error_hook (each one
// returns its proposed result and goes on), and the processor's exception
// flags, read when the hook recorded nothing.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Kinds of failing mathematics calls.
enum MathErrorKind : int {
  math_domain = 1,
  math_singularity = 2,
  math_overflow = 3,
  math_underflow = 4,
  math_precision = 5,
};

constexpr int math_error_line_limit = 100;

// Records one failing call: "  <kind text> - name(%.4lg,%.4lg) = %.4lg"; after
// 100 lines "<further errors not listed>" once, then nothing. Returns 1 (the
// caller returns `result`).
int math_error_hook(int kind, const char* name, double arg1, double arg2, double result);

// The lines recorded so far.
const std::vector<std::string>& math_error_lines();

// Clears the processor's exception flags (before a computation).
void clear_fpu_exceptions();

// The report's lines after a computation: the recorded lines, or, when there
// are none, a heading ("Error occured during computation:", "Errors ..." for
// more than one) and one "%s." line per exception flag set (invalid operation,
// division by zero, overflow, underflow). Empty when nothing happened.
std::vector<std::string> math_error_report_lines();

// Empties the list and clears the exception flags.
void reset_math_errors();

}  // namespace platform
