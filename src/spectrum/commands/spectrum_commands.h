// The File menu of the main program: File/Open with the twelve spectrum types,
// the interactive reading of a spectrum (selection window, M2D dialog, header
// page, File/Write enabled) and the two File/Write commands. The commands work
// on the program's spectrum (shell::program()) and show it in the spectrum view.
#pragma once

#include <string>

#include "spectrum/read_common.h"

namespace spectrum {

// Reads the file at `path`, which becomes the spectrum path, with the reader of `type`:
// TRELM and Multi-ADC files through the selection window, M2D files through the
// parameter dialog, the ROI file with it when the configuration asks for it, the
// file's calibrations handed over unless the evaluation is active. Then, whether
// or not the file could be read, File/Write is enabled and the path kept as that
// of the last spectrum read. A read spectrum is shown (header page, full
// spectrum). When nothing is loaded (Cancel, a file that cannot be opened or
// holds no spectrum of the type, which is reported) the spectrum in memory keeps
// its path, display name and ROI table as well as its counts and header.
ReadStatus read_spectrum_interactive(int type, std::string path);

// The spectrum loader of the program (the command-line spectrum).
void load_spectrum_interactive(int type, const std::string& path);

// The full path of the last spectrum read (also when it could not be opened).
const std::string& last_spectrum_path();

// File/Open: the file dialog "SELECT SPECTRUM FILE" from the spectrum path, with
// the twelve spectrum types as file kinds and the current type chosen (type 0
// when it is above 11). OK makes the chosen file the spectrum path and the chosen
// kind the current type, then reads it; Cancel changes nothing.
void open_spectrum_command(int unused);

// File/Write "ASCII    *.asc": asks for the name ("SPECIFY ASCII FILE", the
// display name with ".asc") and writes channels 0 up to the end of the display
// group. An empty answer writes nothing.
void write_ascii_command(int unused);

// File/Write "Sampo90  *.spe": asks for the name ("SPECIFY SAMPO FILE", the
// display name with ".spe") and writes the Sampo90 layout with the header of the
// spectrum. An empty answer writes nothing.
void write_sampo_command(int unused);

// File/Write "SPE text *.spe", "N42 XML  *.n42", "CSV      *.csv": the save
// dialog ("SPECIFY SPE FILE", ...) proposing the display name with the format's
// extension, then the whole spectrum (the selected half) in that format.
void write_spe_text_command(int unused);
void write_n42_command(int unused);
void write_csv_command(int unused);

// Gives File/Open, the two File/Write entries and Roi/Load and Roi/Save their
// commands (File/Write itself stays disabled until the first spectrum is read).
void wire_file_menus();

// Back to a freshly started program (for tests).
void reset_file_commands();

}  // namespace spectrum
