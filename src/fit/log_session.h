// Opening and closing the evaluation's log book as the "Eval" entry and its
// "Return" do once their dialogs have been answered: the spectrum check, the
// log itself, the configured setting file read again, and the messages.
#pragma once

#include <string>

#include "model/calibration.h"
#include "fit/fit_settings.h"
#include "fit/log_book.h"
#include "model/peak_list.h"
#include "model/spectrum.h"

namespace fit {

struct OpenLogRequest {
  std::string path;          // the log file chosen
  bool new_file = false;     // the file dialog reported a new file: an old one of that name goes first
  std::string setting_file;  // the configuration's `settingfile`, "" when none is set
};

// A spectrum is loaded when some channel (both halves with the dual option)
// holds more than 1 count.
bool spectrum_is_loaded(const model::Spectrum& s);

// Opens the log book for `s` (the dual option decides the pairs), then reads the
// setting file again: when it cannot be read, "'%s' is not found\nin the current
// directory" and the log stays open. Every failure is shown and leaves the book,
// the settings and the list as they were.
LogStatus open_log(LogBook& log, const OpenLogRequest& request, const model::Spectrum& s, FitSettings& settings,
                   model::WidthCalibration& width, model::EnergyCalibration& energy, model::PeakList& peaks);

// "QUIT EVAL": closes the book, deleting the file when asked.
LogStatus close_log(LogBook& log, bool delete_file, model::PeakList& peaks);

}  // namespace fit
