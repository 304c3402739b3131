// The spectrum argument shared by the batch tool's subcommands: a file, its type
// (given with --type or guessed from the extension and the first bytes) and,
// for the library formats, the record to take.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "spectrum/read_spectrum.h"
#include "model/spectrum.h"

namespace cli {

struct SpectrumArgument {
  std::string path;
  std::string type_name;  // empty: guess
  int record = 0;         // 1 = first record of a TRELM or Multi-ADC file; 0: not given
  int m2d_type = 0;       // M2D data type 1..10 instead of the file's; 0: not given
  int channels = 0;       // M2D number of channels instead of the file's; 0: not given
};

// Adds FILE, --type, --record, --m2d-type and --channels to a subcommand.
void add_spectrum_options(CLI::App& command, SpectrumArgument& argument);

// Outcome of reading the spectrum argument, as the exit status it gives.
enum SpectrumArgumentStatus : int {
  spectrum_read = 0,      // `s` holds the spectrum
  spectrum_not_read = 1,  // the file cannot be opened or is not of the type
  spectrum_misuse = 2,    // the arguments do not fit (unknown type, --record or --m2d-type where they do not apply)
};

// Reads the spectrum into `s` (a freshly reset store) with the readers of the
// interactive program. On failure the reason has been reported (stderr). With
// `energy` (and `width`) the file's calibrations are handed over to them, as a
// read outside the evaluation does.
SpectrumArgumentStatus read_spectrum_argument(const SpectrumArgument& argument, model::Spectrum& s, model::EnergyCalibration* energy = nullptr,
                   model::WidthCalibration* width = nullptr);

}  // namespace cli
