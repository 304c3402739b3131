/*
 * Builds report text in a string and appends it to a file. The text keeps LF line ends while it
 * grows; append_report_text converts them just before writing.
 */
#include "qa/curve_report.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/paths.h"

namespace qa {

void report_add(std::string& out, const char* format, ...) {
  // One call adds at most 1023 characters; longer output is cut.
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  out += buf;
}

std::string report_date_text(std::time_t when) {
  char buf[64] = {};
  std::tm t{};
  localtime_r(&when, &t);
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &t);
  return buf;
}

void report_head(std::string& out, const char* title, const std::string& file_name, std::time_t when,
                 bool normalised, bool csv, const char* columns) {
  const std::string date = report_date_text(when);
  // In the comma-separated form q opens each line's quote and `end` closes it: "...",
  const char* q = csv ? "\"" : "";
  const char* end = csv ? "\",\n" : "\n";
  report_add(out, "%s%s REPORT FROM  %s%s", q, title, file_name.c_str(), end);
  report_add(out, "%s%.24s%s", q, date.c_str(), end);
  report_add(out, "%s%s%s DATA:%s", q, normalised ? "NORMALISED " : "", title, end);
  // Added directly, so the length limit of report_add does not apply and a % sign stays plain
  // text.
  out += columns;
}

bool append_report_text(const std::string& path, const std::string& body) {
  // Must be asked before opening, because mode "ab" creates a missing file.
  const bool existed = platform::file_exists(path);
  std::string text = body;
  if (existed) text = "\n" + std::string(47, '@') + "\n\n\n" + text;
  std::unique_ptr<platform::OutputStream> out = platform::open_output_stream(path, "ab");
  if (!out) return false;
  const std::string crlf = platform::to_crlf(text);
  const bool ok = out->write(crlf) == crlf.size();
  // close() comes first so that it runs even after a failed write; its own failure counts too.
  return out->close() && ok;
}

std::string report_file_proposal(const std::string& current_file, const std::string& ext) {
  if (current_file.empty()) return "*" + ext;
  return platform::replace_extension(current_file, ext);
}

}  // namespace qa
