// Reading a spectrum file of any of the twelve types into the Spectrum: the
// common procedure around the format readers (display name, ROI table and ROI
// file, header block, channel count with the dual option, title, calibration
// hand-over).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/calibration.h"
#include "spectrum/read_common.h"
#include "spectrum/read_m2d.h"
#include "model/spectrum.h"

namespace spectrum {

struct ReadOptions {
  bool read_roi_file = false;      // the evaluation's "ROI" box: load <name>.roi with the spectrum
  bool evaluation_active = false;  // true: the calibrations are not handed over
  model::EnergyCalibration* energy = nullptr;  // receives the file's energy calibration (may be null)
  model::WidthCalibration* width = nullptr;    // receives a CHN width calibration (may be null)
  int record = 0;  // TRELM / Multi-ADC record (counted from 0) when choose_record is not set
  // Selection window: gets one line per record, returns the chosen index or
  // nothing for Cancel.
  std::function<std::optional<int>(const std::vector<std::string>& lines)> choose_record;
  // M2D parameter dialog: edits the parameters, returns false for Cancel. Not
  // set: the file's parameters are taken as they are.
  std::function<bool(M2dParameters& parameters)> m2d_dialog;
  std::string converter;       // the CNF converter to run; empty: gutil in the program directory
  std::string temp_directory;  // for the converter's output; empty: TEMP, TMP, TMPDIR or /tmp
};

// What a successful read found beyond the status.
struct ReadReport {
  int channels_read = 0;      // channels the file states (at most 16,384), before the dual option
  int channels_provided = 0;  // of those, how many it holds
  bool short_file = false;    // the file ended before all it states
};

// Reads the file named by s.path with the reader of `type` (0..11). On `read` the
// display name, ROI table, counts (channels the file does not hold are 0),
// channel count, header, type and title are replaced and the calibrations
// handed over; on any other status nothing of `s` changes. Reported with
// report_message: a file that is not of the type ("File '%s' holds no %s
// spectrum!"), the converter failure and the M2D errors (kind 1); a file cut
// short and channels beyond the 16,384 of the buffer (warnings, the spectrum
// is read).
ReadStatus read_spectrum(model::Spectrum& s, int type, const ReadOptions& options = {}, ReadReport* report = nullptr);

// The format reader for `type` over the bytes of a file (for type 4 the bytes of
// the CNF file, converted in-process as gutil converts them). Record selection
// and the M2D dialog come from `options`. No message is shown.
ReadStatus parse_spectrum(int type, Bytes file, const std::string& display_name, const ReadOptions& options,
                          ParsedSpectrum& out);

// Commits a parse result: counts, channel count (halved with the dual option),
// header block, type; then the Silena regions, the title and the hand-over.
void commit_spectrum(model::Spectrum& s, int type, ParsedSpectrum&& parsed, const ReadOptions& options);

// The ROI file read with a spectrum: the display name with the extension ".roi"
// in the spectrum's directory (in any case of the name, as files copied from DOS
// disks carry upper-case names).
std::string roi_file_path_for(const std::string& spectrum_path, const std::string& display_name);

}  // namespace spectrum
