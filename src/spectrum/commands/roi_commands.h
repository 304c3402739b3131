// The Roi menu: saving the ROI table to a ROI file and loading it back (Roi/Save,
// Roi/Load). Roi/Clear belongs to the spectrum view; the automatic load of the
// ROI file that goes with a spectrum is done by read_spectrum.
#pragma once

namespace spectrum {

// Roi/Save: asks for the name ("SPECIFY ROI FILE", the display name with ".roi")
// and writes the used entries of the ROI table. An empty answer does nothing; a
// file that cannot be written is reported.
void save_roi_file_command(int unused);

// Roi/Load: asks for the file ("SELECT ROI FILE", the display name with ".roi"),
// replaces the ROI table by its regions (merged and filtered as roi_insert does),
// clears any ROI marking and redraws the full view. A file that is not a ROI file
// is reported and leaves the table as it was; an empty answer does nothing.
void load_roi_file_command(int unused);

}  // namespace spectrum
