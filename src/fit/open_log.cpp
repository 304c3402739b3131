/*
 * Runs the steps around a log book's opening and closing and reports their outcome through the
 * shell. The spectrum check comes before the log is touched, and the setting file is read only
 * once the log is open, so a refused log leaves the settings, width and energy arguments unused.
 */
#include "fit/open_log.h"

#include <algorithm>

#include "fit/setting_file.h"
#include "platform/paths.h"
#include "shell/report_message.h"

namespace fit {

bool spectrum_is_loaded(const spectrum::Spectrum& s) {
  // With the dual option both halves are scanned: 4096 channels give 8192 entries, or fewer if
  // counts is shorter.
  const int channels = std::min<int>(s.dual ? 2 * s.channels : s.channels, static_cast<int>(s.counts.size()));
  for (int c = 0; c < channels; ++c)
    if (s.counts[static_cast<std::size_t>(c)] > 1) return true;
  return false;
}

LogStatus open_log(LogBook& log, const OpenLogRequest& request, const spectrum::Spectrum& s, FitSettings& settings,
                   WidthCalibration& width, EnergyCalibration& energy, qa::PeakList& peaks) {
  if (!spectrum_is_loaded(s)) {
    shell::report_message(shell::message_error, log_status_message(LogStatus::no_spectrum, request.path));
    return LogStatus::no_spectrum;
  }
  const LogStatus status = log.open(request.path, request.new_file, s.dual ? s.channels : 0, peaks);
  if (status != LogStatus::ok) {
    shell::report_message(shell::message_error, log_status_message(status, request.path));
    return status;
  }
  // Discarded bytes only cause a warning; the opening goes on.
  if (log.open_summary().discarded_bytes > 0)
    shell::report_message(shell::message_warning,
                          "The last fit in '" + platform::file_name_of(request.path) +
                              "' was not stored completely and has been removed!");
  // An empty name skips the reading. A failed load is reported, but the log stays open and the
  // result is still ok.
  if (!request.setting_file.empty() && !load_setting_file(request.setting_file, settings, width, energy))
    shell::report_message(shell::message_error,
                          "'" + request.setting_file + "' is not found\nin the current directory");
  return LogStatus::ok;
}

LogStatus close_log(LogBook& log, bool delete_file, qa::PeakList& peaks) {
  // Taken before close, because the error message below needs the name.
  const std::string path = log.path();
  const LogStatus status = log.close(delete_file, peaks);
  if (status != LogStatus::ok && status != LogStatus::not_open)
    shell::report_message(shell::message_error, log_status_message(status, path));
  return status;
}

}  // namespace fit
