/*
 * Keeps a bounded list of failing mathematics calls and turns it into a report. The hook appends
 * to one shared list and counts in a separate counter; the report copies that list or, when it is
 * empty, asks the floating-point flags instead. Resetting before a computation keeps earlier
 * errors out of its report.
 */
#include "platform/math_errors.h"

#include <cfenv>
#include <cstdio>

namespace platform {

namespace {

std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}
int recorded = 0;  // failing calls seen since the list was emptied

// The texts are padded to 17 characters so that the dashes after them line up. An unknown kind
// gives null, which the hook replaces.
const char* kind_text(int kind) {
  switch (kind) {
    case math_domain: return "Domain error     ";
    case math_singularity: return "Singularity error";
    case math_overflow: return "Overflow         ";
    case math_underflow: return "Underflow        ";
    case math_precision: return "Loss of precision";
    default: return nullptr;
  }
}

}  // namespace

int math_error_hook(int kind, const char* name, double arg1, double arg2, double result) {
  // Calls 1 to 100 find the counter at 0 to 99 and add a line, call 101 finds 100 and adds the
  // closing note, later calls only count.
  if (recorded < math_error_line_limit) {
    const char* text = kind_text(kind);
    char b[160];
    std::snprintf(b, sizeof b, "  %s - %s(%.4lg,%.4lg) = %.4lg", text ? text : "[unknown math error]",
                  name ? name : "?", arg1, arg2, result);
    lines().push_back(b);
  } else if (recorded == math_error_line_limit) {
    lines().push_back("<further errors not listed>");
  }
  ++recorded;
  return 1;
}

const std::vector<std::string>& math_error_lines() { return lines(); }

void clear_fpu_exceptions() { std::feclearexcept(FE_ALL_EXCEPT); }

std::vector<std::string> math_error_report_lines() {
  if (!lines().empty()) return lines();
  // The processor's flags, by status bit: invalid operation, division by zero,
  // overflow and underflow only (inexact results are normal).
  struct Flag {
    int bit;
    const char* name;
  };
  static const Flag flags[] = {{FE_INVALID, "Invalid operation"},
                               {FE_DIVBYZERO, "Division by zero"},
                               {FE_OVERFLOW, "Overflow"},
                               {FE_UNDERFLOW, "Underflow"}};
  std::vector<std::string> found;
  for (const Flag& f : flags)
    if (std::fetestexcept(f.bit)) found.push_back(std::string(f.name) + ".");
  if (found.empty()) {
    clear_fpu_exceptions();
    return {};
  }
  std::vector<std::string> out;
  out.push_back(std::string("Error") + (found.size() > 1 ? "s" : "") + " occured during computation:");
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

void reset_math_errors() {
  lines().clear();
  // Must go back together with the list: left at 101 it would keep the emptied list from filling
  // again.
  recorded = 0;
  clear_fpu_exceptions();
}

}  // namespace platform
