// The text layouts of the result reports: the peak list (PKL), the short list
// (SHO) and the comma-separated table of everything the fit produced (CSV). Each
// builds the whole text with LF line ends; the destinations (report_output.h)
// turn them into CR LF and send them to a file, a printer or the screen viewer.
// The PKL and SHO layouts are the ones the peak-list loader reads back.
#pragma once

#include <string>

#include "reports/report_data.h"

namespace reports {

// The peak list: file line, title, measurement block, two column headers and
// one line of 79 characters per fitted peak; with the dual option the second
// half follows "\nUNCORRECTED:\n".
ReportStatus format_peak_list(ReportInputs& in, std::string& out);

// First line of a PKL or SHO list, without its line feed: "%.24s      Spectrum:
// %12s      Logfile: %12s" for names of up to 12 characters; longer names take
// the blanks and, past 79 characters, are shortened in their middle.
std::string file_line(const std::string& when, const std::string& spectrum_name, const std::string& log_name);

// The short list: as the peak list, with one column header and no running number.
ReportStatus format_short_list(ReportInputs& in, std::string& out);

// The comma-separated report of every fitted figure, one row per fitted peak.
ReportStatus format_csv_report(ReportInputs& in, std::string& out);

// Mean background (polynomial, steps and long tails) over the region's channels.
double mean_background(const fit::RegionBlock& block);

}  // namespace reports
