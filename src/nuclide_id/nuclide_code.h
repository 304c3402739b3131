// The packed 32-bit nuclide identifier of the gamma libraries and its text form.
// Bits 16..31 mass number A (0 for an element entry), bit 15 isomer flag, bits
// 8..14 atomic number Z (1..102), bits 0..7 isomeric level (0 = none).
// Text form: A (when not 0), then "m" and the level (when not 0) for an isomer,
// then the element symbol: "60Co", "110mAg", "Cl".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuclide_id {

using NuclideCode = std::uint32_t;

constexpr int max_z = 102;         // No
constexpr int max_mass = 300;      // largest mass number a text form may give
constexpr int max_isomer_level = 50;

constexpr NuclideCode make_code(int a, int z, bool isomer = false, int level = 0) {
  return (static_cast<NuclideCode>(a) << 16) | (isomer ? 0x8000u : 0u) | (static_cast<NuclideCode>(z & 0x7F) << 8) |
         static_cast<NuclideCode>(level & 0xFF);
}
constexpr int code_mass(NuclideCode c) { return static_cast<int>(c >> 16); }
constexpr int code_z(NuclideCode c) { return static_cast<int>((c >> 8) & 0x7F); }
constexpr bool code_isomer(NuclideCode c) { return (c & 0x8000u) != 0; }
constexpr int code_level(NuclideCode c) { return static_cast<int>(c & 0xFF); }

// Element symbol of Z = 1..102; "" outside.
std::string element_symbol(int z);

// Text form of a code ("60Co", "110mAg", "Cl"); an unknown Z gives "?" as symbol.
std::string nuclide_name(NuclideCode code);

// Parses a text form: leading blanks skipped; an optional mass number (above
// 300 invalid); "m" with an optional level 1..50; then the element symbol,
// compared over two characters (one-letter symbols are NUL-padded). Nothing when
// the text is invalid.
std::optional<NuclideCode> parse_nuclide(std::string_view text);

}  // namespace nuclide_id
