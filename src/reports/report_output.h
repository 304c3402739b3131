// The destinations of the result reports: a file (written whole or not at all),
// the printer port "LPTn" (CR LF line ends and a closing form feed), a temporary
// file for the screen viewer, and the "Sampo PTF&SPE" pair of files. Each one
// builds the report first, so an empty log writes nothing, and tells the user
// of I/O errors with the fixed "Sorry, I/O error ..." texts.
#pragma once

#include <string>

#include "reports/ptf_report.h"
#include "reports/report_data.h"
#include "reports/text_reports.h"

namespace reports {

enum class TextReport {
  peak_list,   // "PeakList": the PKL layout
  short_list,  // "Short": the SHO layout
  csv,         // "CSV"
};

// The report's text with LF line ends.
ReportStatus format_text_report(TextReport kind, ReportInputs& in, std::string& out);

// "File": the report at `path` with CR LF line ends; an old file stays as it was
// when writing fails ("Sorry, I/O error on report file!").
ReportStatus write_report_file(TextReport kind, ReportInputs& in, const std::string& path);

// "Printer": the report on printer port `port` (1..4), ended by a form feed.
// "Sorry, I/O error in printing process!" when the port cannot be opened,
// "Sorry, I/O error printing report on LPT%d!" when writing fails.
ReportStatus print_report(TextReport kind, ReportInputs& in, int port);

// "Screen": the report in a new temporary file in `temp_dir`, whose name goes to
// `temp_path`; the viewer shows it and deletes it afterwards. "Sorry, I/O error
// on temporary file!" when it cannot be made or written (nothing is left behind).
ReportStatus write_screen_report(TextReport kind, ReportInputs& in, const std::string& temp_dir,
                                 std::string& temp_path);

// "Sampo PTF&SPE": the peak table at `path` and the spectrum in the Sampo90
// format beside it, under the same name with the extension ".spe".
ReportStatus write_sampo_report(ReportInputs& in, const std::string& path);

}  // namespace reports
