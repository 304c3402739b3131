// The identification report: a header and up to six sections (Q list, nuclides
// excluded by half life, nuclides found, unidentified peaks, escape peaks,
// nuclides by peaks), in long text form or comma-separated. The comma-separated
// form holds the header, the memory warnings and "Nuclides by peaks" (itself
// comma-separated only for PGAA).
#pragma once

#include <ctime>
#include <string>

#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification.h"
#include "nuclide_id/identification_settings.h"

namespace nuclide_id {

// What the report names besides the analysis itself.
struct ReportContext {
  std::string spectrum_name;      // spectrum file name
  std::string spectrum_title;
  bool dual = false;
  std::string peak_list_name;     // peak-list file name
  std::string nonlinearity_name;  // file of the nonlinearity correction, empty when none is loaded
  std::string efficiency_name;    // file of the efficiency correction, empty when none is loaded
  double true_time = 0.0;         // s, read with the peak list
  std::tm when{};                 // local date and time of the report
};

// "%10.4lg %s" in the largest unit the value reaches (y, d, h, m, s); negative
// values in seconds.
std::string report_time(double seconds);

// The report text (LF line ends). Applies the half-life exclusion while it is
// made and gives the excluded nuclides back afterwards; sorts the match list.
std::string identification_report_text(Identification& id, GammaLibrary& lib, const IdentificationSettings& s,
                                       const ReportContext& context, bool csv);

// Writes the report to a file or printer name ("LPT1"...) as text (CR LF).
// False when the target cannot be opened or a write fails.
bool write_identification_report(const std::string& target, Identification& id, GammaLibrary& lib,
                                 const IdentificationSettings& s, const ReportContext& context, bool csv);

// The current local time for ReportContext::when.
std::tm local_now();

}  // namespace nuclide_id
