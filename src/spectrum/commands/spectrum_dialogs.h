// The two dialogs a spectrum reader may need while it reads: the selection
// window "KORVALIN SPECTRA" that picks one spectrum of a TRELM library or a
// Multi-ADC file, and the dialog "PARAMETERS FOR M2D SPECTRUM" that shows and
// edits the parameters of an M2D data file before its channels are read.
// Both are run by the interactive reading of a spectrum (spectrum_commands.h),
// which hands them to read_spectrum as the ReadOptions callbacks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spectrum/read_m2d.h"

namespace spectrum {

constexpr int spectrum_dialog_help_topic = 101;  // the File/Open topic

// Selection window: 530 x 190 pixels at (10, 15), a list with one line per
// record (the first selected), OK and Cancel below it. Returns the index of the
// chosen line, or nothing for Cancel. A file without records is reported
// ("The file holds no spectrum!") and gives nothing, so that no empty spectrum
// replaces the one in memory.
std::optional<int> choose_library_spectrum(const std::vector<std::string>& lines);

// M2D parameters: 420 x 190 pixels at (10, 15) with "Description:" (up to 50
// characters), "Start:" (date and time, 8 characters each), "Clock time [ms]:",
// "X dimension:" and "Data type:" (the ten encodings; a stored type outside
// 1..10 shows type 5). OK stores the edited values (the list position + 1 as the
// data type) and returns true; Cancel returns false and changes nothing. A clock
// time outside 0..4294967295 ms or an X dimension outside 1..65535 is reported
// and keeps the dialog open.
bool m2d_parameter_dialog(M2dParameters& parameters);

}  // namespace spectrum
