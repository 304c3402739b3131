/*
 * Converts between packed nuclide codes and their text. Both directions share one symbol table
 * indexed by Z - 1: nuclide_name looks up a symbol by Z, while parse_nuclide reads mass, isomer
 * mark and symbol from left to right and searches the table for Z.
 */
#include "nuclide_id/nuclide_code.h"

#include <array>

namespace nuclide_id {

namespace {

// Symbols H (Z = 1) to No (Z = 102), each stored as a 3-byte NUL-padded entry.
constexpr std::array<const char*, max_z> symbols = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl",
    "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se",
    "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb",
    "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er",
    "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At",
    "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string element_symbol(int z) {
  if (z < 1 || z > max_z) return "";
  return symbols[static_cast<std::size_t>(z - 1)];
}

std::string nuclide_name(NuclideCode code) {
  std::string text;
  if (code_mass(code) != 0) text += std::to_string(code_mass(code));
  // A level is printed only under the isomer flag; 0x006EAF00 has the flag and level 0, so it
  // gives "110mAg".
  if (code_isomer(code)) {
    text += 'm';
    if (code_level(code) != 0) text += std::to_string(code_level(code));
  }
  const std::string symbol = element_symbol(code_z(code));
  text += symbol.empty() ? "?" : symbol;
  return text;
}

std::optional<NuclideCode> parse_nuclide(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  int a = 0;
  bool any = false;
  while (i < text.size() && is_digit(text[i])) {
    a = a * 10 + (text[i] - '0');
    any = true;
    ++i;
    // Tested at each digit, so a long run of digits is refused before the sum can overflow; 300
    // passes, 301 does not.
    if (a > max_mass) return std::nullopt;
  }
  (void)any;
  bool isomer = false;
  int level = 0;
  // The table's symbols begin with a capital, so a small m here cannot belong to Mn or Mo.
  if (i < text.size() && text[i] == 'm') {
    isomer = true;
    ++i;
    bool has_level = false;
    while (i < text.size() && is_digit(text[i])) {
      level = level * 10 + (text[i] - '0');
      has_level = true;
      ++i;
      if (level > max_isomer_level) return std::nullopt;
    }
    if (has_level && level < 1) return std::nullopt;
  }
  // The next two characters against the NUL-padded symbol: a one-letter symbol
  // matches when the character after it is the end of the text or a NUL.
  const char c0 = i < text.size() ? text[i] : '\0';
  const char c1 = i + 1 < text.size() ? text[i + 1] : '\0';
  for (int z = 1; z <= max_z; ++z) {
    const char* s = symbols[static_cast<std::size_t>(z - 1)];
    // A NUL in c0 matches no symbol, so "60" alone is refused. Text after the second character is
    // not compared.
    if (s[0] == c0 && s[1] == c1) return make_code(a, z, isomer, level);
  }
  return std::nullopt;
}

}  // namespace nuclide_id
