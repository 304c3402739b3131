// The records of the binary gamma library (*.BHL) and their byte layouts. The
// file mixes CR LF text lines with two blocks of packed little-endian records:
// 35-byte nuclide records and 21-byte gamma-line records. Energies are keV,
// half-lives seconds, cross sections barn, molar masses g/mol.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nuclide_id/nuclide_code.h"

namespace nuclide_id {

constexpr int library_version_major = 1;
constexpr int library_version_minor = 6;
constexpr std::size_t nuclide_record_size = 35;
constexpr std::size_t gamma_record_size = 21;
constexpr std::size_t name_field_size = 8;

// Method (sublibrary kind) codes.
enum Method : int {
  method_none = -1,
  method_naa_thermal = 11,
  method_naa_epithermal = 12,
  method_naa_fast = 13,
  method_pgaa = 20,
  method_fiss = 30,
  method_cpaa = 40,
  method_paa = 50,
  method_natr = 60,
};

// "NAA (Thermal)", ..., "PGAA", "FISS", ..., "(unknown)".
const char* method_name(int method);
// Codes below 20 read the NAA sublibrary, 20 the PGAA sublibrary.
inline bool is_naa_method(int method) { return method >= 0 && method < method_pgaa; }

// Decay codes whose nuclides are dropped by the half-life exclusion when the
// cooling time exceeds the factor times their half-life.
bool is_short_lived_decay_code(std::uint8_t code);

// One nuclide record, 35 bytes in the file.
struct NuclideRecord {
  std::array<char, name_field_size> name{};  // NUL-padded; at most 7 characters shown
  NuclideCode code = 0;
  std::int16_t line_count = 0;               // lines of this nuclide in the gamma block
  std::uint8_t decay_code = 0;               // NAA
  float value15 = 0.0f;  // NAA: half-life (s); PGAA: cross section "Xsec" (b)
  float value19 = 0.0f;  // "Xs.unc." (NAA: our half-life uncertainty, s)
  float value23 = 0.0f;  // NAA: half-life of the mother (s); PGAA: molar mass "M"
  float value27 = 0.0f;  // "M unc."
  NuclideCode mother = 0;                    // NAA: mother's code, 0 for none

  std::string display_name() const;          // name up to its first NUL, at most 7 characters
  void set_name(const std::string& text);    // cut to 7 characters, NUL-padded
};

// One gamma-line record, 21 bytes in the file.
struct GammaRecord {
  NuclideCode code = 0;
  float energy = 0.0f;         // "E.lit." keV
  float energy_unc = 0.0f;     // "E.l.unc." keV
  float intensity = 0.0f;      // "Rel.Int." (PGAA: percent of the strongest line)
  float intensity_unc = 0.0f;  // "R.I.unc."
  std::uint8_t user_flags = 0; // high nibble "User flag E", low nibble "User flag I"
};

void encode_nuclide(const NuclideRecord& r, std::uint8_t* out);  // 35 bytes
NuclideRecord decode_nuclide(const std::uint8_t* in);
void encode_gamma(const GammaRecord& r, std::uint8_t* out);      // 21 bytes
GammaRecord decode_gamma(const std::uint8_t* in);

// One sublibrary as a writer sees it: the nuclides with their lines.
struct SourceNuclide {
  NuclideRecord record;          // line_count is set by the writer
  std::vector<GammaRecord> lines;
};
struct Sublibrary {
  bool pgaa = false;
  std::vector<std::string> comments;
  std::vector<SourceNuclide> nuclides;
};

// The bytes of a library file holding `naa` and then `pgaa` (either may be
// absent). Nuclides are written in ascending order of their codes; each line
// record takes its nuclide's code.
std::vector<std::uint8_t> write_library_bytes(const Sublibrary* naa, const Sublibrary* pgaa);

}  // namespace nuclide_id
