/*
 * Sends a finished report to a file, a printer port, a temporary file or a pair of Sampo files.
 * The three text destinations share prepare, which builds the whole text in memory, so no
 * destination is opened until the log has been read successfully. The Sampo pair follows the same
 * order with a binary table. Failures are shown to the user here and also returned, so a caller
 * need not show them again.
 */
#include "reports/report_output.h"

#include <filesystem>
#include <span>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "spectrum/file_bytes.h"
#include "spectrum/write_sampo.h"

namespace reports {

namespace {

const char* const report_file_error = "Sorry, I/O error on report file!";
const char* const temporary_file_error = "Sorry, I/O error on temporary file!";

// Builds the report; a log that cannot be read is reported here.
ReportStatus prepare(TextReport kind, ReportInputs& in, std::string& text) {
  const ReportStatus s = format_text_report(kind, in, text);
  // Only a read failure brings up a message; nothing_to_report passes through silently and reaches
  // the user only if the caller acts on the status.
  if (s == ReportStatus::io_error)
    platform::report_message(platform::message_error, fit::log_status_message(fit::LogStatus::io_error, in.log.path()));
  return s;
}

bool write_text_file(const std::string& path, const std::string& text) {
  const std::string crlf = platform::to_crlf(text);
  // The span merely views the bytes of crlf, which therefore has to live until the write returns.
  return spectrum::write_file_atomically(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(crlf.data()), crlf.size()));
}

}  // namespace

ReportStatus format_text_report(TextReport kind, ReportInputs& in, std::string& out) {
  switch (kind) {
    case TextReport::peak_list: return format_peak_list(in, out);
    case TextReport::short_list: return format_short_list(in, out);
    case TextReport::csv: return format_csv_report(in, out);
  }
  // Reached only by a value outside the enumeration.
  return ReportStatus::nothing_to_report;
}

ReportStatus write_report_file(TextReport kind, ReportInputs& in, const std::string& path) {
  std::string text;
  const ReportStatus s = prepare(kind, in, text);
  if (s != ReportStatus::written) return s;
  if (!write_text_file(path, text)) {
    platform::report_message(platform::message_error, report_file_error);
    return ReportStatus::io_error;
  }
  return ReportStatus::written;
}

ReportStatus print_report(TextReport kind, ReportInputs& in, int port) {
  std::string text;
  const ReportStatus s = prepare(kind, in, text);
  if (s != ReportStatus::written) return s;
  // Port 1 opens "LPT1". The text keeps its LF ends here, unlike in write_text_file, and the
  // stream is opened in text mode.
  std::unique_ptr<platform::OutputStream> printer = platform::open_output_stream(format("LPT%d", port), "wt");
  if (!printer) {
    platform::report_message(platform::message_error, "Sorry, I/O error in printing process!");
    return ReportStatus::io_error;
  }
  const bool sent = printer->write(text + "\f") > 0;
  // close() stands first in the condition so that it runs even after a failed write; its own
  // failure also counts, since buffered output may fail only then.
  if (!printer->close() || !sent) {
    platform::report_message(platform::message_error, format("Sorry, I/O error printing report on LPT%d!", port));
    return ReportStatus::io_error;
  }
  return ReportStatus::written;
}

ReportStatus write_screen_report(TextReport kind, ReportInputs& in, const std::string& temp_dir,
                                 std::string& temp_path) {
  // Cleared before anything can fail, so a name in temp_path means that a complete file exists.
  temp_path.clear();
  std::string text;
  const ReportStatus s = prepare(kind, in, text);
  if (s != ReportStatus::written) return s;
  const std::optional<std::string> name = platform::make_system_temp_file(temp_dir);
  if (!name || !write_text_file(*name, text)) {
    // A name without a successful write means the temporary file was already created, so it is
    // removed. The error_code overload keeps a failed removal from throwing before the message is
    // shown.
    if (name) {
      std::error_code ec;
      std::filesystem::remove(*name, ec);
    }
    platform::report_message(platform::message_error, temporary_file_error);
    return ReportStatus::io_error;
  }
  temp_path = *name;
  return ReportStatus::written;
}

ReportStatus write_sampo_report(ReportInputs& in, const std::string& path) {
  std::vector<std::uint8_t> table;
  PtfResult result;
  // The table is binary and does not pass through prepare, so the log error is reported here in
  // the same way.
  const ReportStatus s = format_peak_table(in, table, &result);
  if (s == ReportStatus::io_error)
    platform::report_message(platform::message_error, fit::log_status_message(fit::LogStatus::io_error, in.log.path()));
  if (s != ReportStatus::written) return s;
  const std::string spe = platform::replace_extension(path, ".spe");
  // The table goes first, and the spectrum is attempted only once the table is written. For a path
  // "run.ptf" the second file is "run.spe".
  if (!spectrum::write_file_atomically(path, table) || !spectrum::write_sampo_file(spe, in.spectrum, in.spectrum.header)) {
    platform::report_message(platform::message_error, report_file_error);
    return ReportStatus::io_error;
  }
  // Truncation is no failure: the warning comes after both files are in place, and the status
  // stays written.
  if (result.truncated)
    platform::report_message(platform::message_warning,
                          format("Only the first %d peaks are written to the peak table!", ptf_capacity));
  return ReportStatus::written;
}

}  // namespace reports
