/*
 * Keeps the table of spectrum file types with its lookups, and resets, summarises and switches a
 * spectrum between single and dual layout. A type is identified by its position in the table,
 * which find_type_by_name returns and reset_spectrum stores. The channel count set by
 * reset_spectrum or set_dual_mode is the range that spectrum_statistics scans.
 */
#include "model/spectrum.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

namespace model {

const std::array<SpectrumType, spectrum_type_count>& spectrum_types() {
  // The order is significant, since the index is the type number; the entry without a name keeps
  // its place at 11.
  static const std::array<SpectrumType, spectrum_type_count> table{{
      {"S100", "MCA S100 spectrum   ", 1},
      {"AccuSpec", "DAT AccuSpec spectrum", 3},
      {"Ortec", "CHN Ortec spectrum   ", 4},
      {"Sampo90", "SPE Sampo90 spectrum ", 8},
      {"GeniePC", "CNF Genie-PC spectrum", 15},
      {"Nucleus", "SPM Nucleus spectrum ", 19},
      {"Silena", "DAT Silena spectrum  ", 14},
      {"SEIKO", "CHN SEIKO spectrum   ", 4},
      {"ASCII", "ASC ASCII spectrum   ", 7},
      {"TRELM", "SPL TRELM library    ", 2},
      {"MultiADCM2D", "HPC Multi-ADC system ", 20},
      {nullptr, "DAT M2D data file    ", 21},
      {"SPE", "SPE text spectrum    ", 22},
      {"N42", "N42 ANSI N42.42 XML  ", 23},
      {"CSV", "CSV comma-separated  ", 24},
  }};
  return table;
}

bool has_type_name(int type) {
  return type >= 0 && type < spectrum_type_count && spectrum_types()[static_cast<std::size_t>(type)].name != nullptr;
}

int find_type_by_name(const std::string& name) {
  const auto& types = spectrum_types();
  for (int i = 0; i < spectrum_type_count; ++i) {
    // A std::string must not be built from the null name.
    if (!has_type_name(i)) continue;
    const std::string candidate = types[i].name;
    // Equal sizes are checked first because std::equal reads as many characters of name as
    // candidate has.
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return i;
  }
  return -1;
}

void reset_spectrum(Spectrum& s, bool dual_option, int type) {
  s = Spectrum{};
  s.dual = dual_option;
  s.channels = dual_option ? default_dual_channels : default_channels;
  s.type = type;
}

std::array<std::string, 4> spectrum_statistics(const Spectrum& s) {
  double sum = 0.0;
  std::uint32_t max = 0;
  // Starts at the largest value so that the first channel replaces it; with no channels,
  // 4294967295 is printed.
  std::uint32_t min = std::numeric_limits<std::uint32_t>::max();
  for (int c = 0; c < s.channels; ++c) {
    const std::uint32_t v = channel_count(s, c);
    sum += v;
    max = std::max(max, v);
    min = std::min(min, v);
  }
  char line[4][64];
  // Each format fills 15 characters, here 7 + 5 + 3, as long as the number fits its field.
  std::snprintf(line[0], sizeof line[0], "LENGTH:%5i CH", s.channels);
  // The panel holds 15 characters: a sum of more than ten digits (a long
  // spectrum of large counts reaches 7e13) is written in ten as d.dddde+XX.
  std::snprintf(line[1], sizeof line[1], sum < 9999999999.5 ? "SUM: %10.0f" : "SUM: %10.4e", sum);
  std::snprintf(line[2], sizeof line[2], "MAX: %10lu", static_cast<unsigned long>(max));
  std::snprintf(line[3], sizeof line[3], "MIN: %10lu", static_cast<unsigned long>(min));
  return {line[0], line[1], line[2], line[3]};
}

// Modes 1 and 2 both mean dual and differ only in the selected half. From 8192 single channels,
// mode 1 gives 4096 and half 1; mode 2 then selects half 0 but returns false, because only a
// layout change counts. Other values do nothing.
bool set_dual_mode(Spectrum& s, int mode) {
  bool changed = false;
  if (mode == 1 || mode == 2) {
    if (!s.dual) {
      s.channels /= 2;
      s.dual = true;
      changed = true;
    }
    s.selected_half = mode == 1 ? 1 : 0;
  } else if (mode == 0) {
    if (s.dual) {
      s.channels *= 2;
      s.dual = false;
      changed = true;
    }
  }
  return changed;
}

}  // namespace spectrum
