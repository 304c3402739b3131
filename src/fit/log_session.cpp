/*
 * Guards the opening of a log book: a spectrum without enough counts stops it first, then a
 * failure of the log itself, and only after both is the setting file read. Each failure is shown
 * to the user as well as returned, except a setting file that fails to load, which is shown while
 * the status stays ok.
 */
#include "fit/log_session.h"

#include <algorithm>

#include "fit/setting_file.h"
#include "platform/paths.h"
#include "platform/report_message.h"

namespace fit {

bool spectrum_is_loaded(const model::Spectrum& s) {
  // The limit is the smaller of the channel count and the vector's size, so a short vector is not
  // read past its end and an empty one gives false.
  const int channels = std::min<int>(s.dual ? 2 * s.channels : s.channels, static_cast<int>(s.counts.size()));
  for (int c = 0; c < channels; ++c)
    if (s.counts[static_cast<std::size_t>(c)] > 1) return true;
  return false;
}

LogStatus open_log(LogBook& log, const OpenLogRequest& request, const model::Spectrum& s, FitSettings& settings,
                   model::WidthCalibration& width, model::EnergyCalibration& energy, model::PeakList& peaks) {
  if (!spectrum_is_loaded(s)) {
    platform::report_message(platform::message_error, log_status_message(LogStatus::no_spectrum, request.path));
    return LogStatus::no_spectrum;
  }
  // The third argument is the length of one half for a dual spectrum and 0 for a single one.
  const LogStatus status = log.open(request.path, request.new_file, s.dual ? s.channels : 0, peaks);
  if (status != LogStatus::ok) {
    platform::report_message(platform::message_error, log_status_message(status, request.path));
    return status;
  }
  if (log.open_summary().discarded_bytes > 0)
    platform::report_message(platform::message_warning,
                          "The last fit in '" + platform::file_name_of(request.path) +
                              "' was not stored completely and has been removed!");
  if (!request.setting_file.empty() && !load_setting_file(request.setting_file, settings, width, energy))
    platform::report_message(platform::message_error,
                          "'" + request.setting_file + "' is not found\nin the current directory");
  return LogStatus::ok;
}

LogStatus close_log(LogBook& log, bool delete_file, model::PeakList& peaks) {
  // Copied before the close, so that the message can still name the file afterwards.
  const std::string path = log.path();
  const LogStatus status = log.close(delete_file, peaks);
  // Closing a book that is not open shows no message; the caller still gets not_open.
  if (status != LogStatus::ok && status != LogStatus::not_open)
    platform::report_message(platform::message_error, log_status_message(status, path));
  return status;
}

}  // namespace fit
