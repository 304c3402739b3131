// Writing the spectrum in memory in today's exchange formats: IAEA/ORTEC text
// SPE, N42 (2011) XML and CSV. Each writes the channels 0 .. n-1 of the selected
// half (n the channel count), the live and true time, the start and the energy
// calibration the file carried (E0, E1 and, where the header keeps it, E2), and
// the width calibration where the format has one. Every reader here reads the
// file back with the same counts, times, start and calibration (CSV keeps no
// times or start). Text is written with CR LF line ends.
#pragma once

#include <string>

#include "model/spectrum.h"

namespace spectrum {

std::string spe_text_of(const model::Spectrum& s);
std::string n42_text_of(const model::Spectrum& s);
// "channel,energy,counts" with a calibration, else "channel,counts".
std::string csv_text_of(const model::Spectrum& s);

// Each writes a complete file at `path`, or leaves `path` untouched.
bool write_spe_text_file(const std::string& path, const model::Spectrum& s);
bool write_n42_file(const std::string& path, const model::Spectrum& s);
bool write_csv_file(const std::string& path, const model::Spectrum& s);

}  // namespace spectrum
