// The frame that the reports of the calibration-curve modules share: printf
// into a growing text, the date line, and appending to the chosen file (a file
// that existed gets an empty line, 47 '@' and two empty lines first; CR LF line ends).
#pragma once

#include <ctime>
#include <string>

namespace qa {

void report_add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The head every curve report starts with: "<TITLE> REPORT FROM  <file>", the
// date, "[NORMALISED ]<TITLE> DATA:" and the column line (`columns`, given in the
// form of `csv`), each quoted and followed by a comma in the comma-separated form.
void report_head(std::string& out, const char* title, const std::string& file_name, std::time_t when,
                 bool normalised, bool csv, const char* columns);

// The C library's 24-character date form ("Thu Dec 31 09:00:00 2026"), local time.
std::string report_date_text(std::time_t when);

// Appends `text` (LF line ends) to `path`; false when it cannot be written.
[[nodiscard]] bool append_report_text(const std::string& path, const std::string& text);

// The standard form of the report's file name: the current file's name with
// `ext` (".sho", ".csv"), or "*" + ext without one.
std::string report_file_proposal(const std::string& current_file, const std::string& ext);

}  // namespace qa
