// Genie (Canberra CAM) .CNF files, as the converter gutil reads them. The file
// is a 0x800-byte file header followed by blocks of multiples of 0x200 bytes;
// a directory of 48-byte entries at 0x70 gives each block's id and file offset,
// and each block starts with a 48-byte header of the same form. The acquisition
// block (id 0x00012000) holds the times and the calibrations, the spectrum block
// (0x00012005) the counts as unsigned 32-bit integers, the sample block
// (0x00012001) the title. Reals are PDP-11 floats (the VAX F form), times
// 64-bit counts of 100 ns: date-times since 17 Nov 1858, durations stored as
// their bitwise complement.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace spectrum {

enum class [[nodiscard]] CnfStatus {
  ok,           // counts found (and whatever else the file holds)
  not_cnf,      // no block structure: not a CNF file
  no_spectrum,  // a CNF file without a spectrum block (or one of 0 channels)
  cut_short,    // the file ends before the last channel its spectrum block states
};

struct CnfSpectrum {
  std::vector<std::uint32_t> counts;  // as stored, channel 0 first, at most 16,384
  int channels_stated = 0;            // number of channels the spectrum block states
  bool has_times = false;             // the acquisition block records the times
  double live_time = 0.0;             // seconds
  double real_time = 0.0;             // seconds
  long long start = 0;                // start as recorded (wall clock), as seconds since 1970 of
                                      // that calendar time read as UTC; 0 when not recorded
  bool has_energy = false;            // a non-zero energy gain is stored
  // E = A0 + A1*c + A2*c^2 + A3*c^3, keV, with c as Genie numbers the channels:
  // an ORTEC copy of a Genie file made by another program keeps these
  // coefficients and puts count k at channel k + 1, i.e. the first count is 1.
  std::array<double, 4> energy{};
  std::array<double, 4> shape{};      // FWHM = B0 + B1*sqrt(E) keV; low tail B2 + B3*E
  std::string energy_unit;            // "keV"
  std::string title;                  // sample title, blanks trimmed
  std::string mode;                   // measurement mode, "PHA+" or "MCS+" (may be empty)
};

// Reads the blocks of a CNF file. Offsets are checked against the file; a
// directory entry that does not lead to a block with its id is skipped, and when
// the directory yields no spectrum block the file is searched for block headers
// on 0x200 boundaries. A spectrum block that states no channels, or more than
// the file holds, gives no counts.
CnfStatus parse_cnf(std::span<const std::uint8_t> file, CnfSpectrum& out);

// The converter's output for `cnf`: its counts as little-endian 32-bit integers.
std::vector<std::uint8_t> cnf_counts_bytes(const CnfSpectrum& cnf);

// What the file records beside the counts, as "key: value" lines (LF ends):
//   channels: N
//   live_time: S.SSS | none        real_time: S.SSS | none
//   start: YYYY-MM-DDTHH:MM:SS | none   (the recorded wall-clock time)
//   energy: A0 A1 A2 A3 UNIT | none
//   shape: B0 B1 B2 B3
//   title: TEXT                     mode: TEXT
// gutil prints it with --info and writes it to its third argument, from which the
// Genie-PC reader takes the header.
std::string cnf_info_text(const CnfSpectrum& cnf);

// Reads such a text back into `out` (everything but the counts; `channels_stated`
// from "channels"). Unknown keys are skipped; false when a known key's value
// does not parse, with `out` then as far as it got.
bool parse_cnf_info(const std::string& text, CnfSpectrum& out);

}  // namespace spectrum
