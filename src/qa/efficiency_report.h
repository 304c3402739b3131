// The efficiency module's reports: the "Short" text form and the CSV form,
// appended to a file. Both list every point of every data set (file, source,
// nuclide, energy, efficiency, relative uncertainty, chi) with each set's average
// chi-square and, with a fit, the polynomial; the CSV form adds the basis
// parameters, the abscissa transformation, the covariance matrix and a table of
// the curve reaching 20 % beyond the fitted range.
#pragma once

#include <ctime>
#include <string>

#include "qa/efficiency.h"

namespace qa {

// The text of a report (LF line ends); `when` is the time printed.
std::string efficiency_report_text(const EfficiencyModule& m, bool csv, std::time_t when);

// Appends the report to `path` with CR LF line ends; a file that existed gets
// an empty line, 47 '@' and two empty lines first. False when it cannot be written.
[[nodiscard]] bool append_efficiency_report(const EfficiencyModule& m, const std::string& path, bool csv,
                                            std::time_t when);

}  // namespace qa
