/*
 * Turns the text of one emission table into a section of the reference database. parse_lara_table
 * cuts the text into lines and fields and fills a LaraTable; calibration_lines picks gamma lines
 * from it, and nuclide_section prints that choice. parse_recipe reads the separate list that gives
 * the minimum intensity for each nuclide. Lines and fields are views into the caller's text while
 * parsing, but the results hold their own strings. Intensities stay in percent until
 * nuclide_section divides them by 100.
 */
#include "lara_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nuclid_std {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The result has at least one field, even for an empty line, so callers may read f[0] unchecked.
// Empty fields are kept to hold the column positions: "a ; ; b" gives "a", "", "b".
std::vector<std::string_view> split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = line.find(sep, at);
    out.push_back(trim(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at)));
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  return out;
}

// A whole field as a number; false when empty or not a number throughout.
bool to_number(std::string_view field, double& v) {
  if (field.empty()) return false;
  const std::string s(field);
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // Trailing text such as "12 keV" fails the end test, and "inf" or "nan" fails isfinite. By then
  // v has already been overwritten.
  return end == s.c_str() + s.size() && std::isfinite(v);
}

// Blank lines stay in the result because parse_recipe counts entries to report line numbers. A
// final newline adds no extra entry.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = text.find('\n', at);
    if (next == std::string_view::npos) next = text.size();
    out.push_back(trim(text.substr(at, next - at)));
    at = next + 1;
  }
  return out;
}

// Shortest "%g" form with up to `digits` significant digits that reads back exactly
// as the printed value: keeps the table's own digits without trailing noise.
std::string number_text(double v, int digits = 10) {
  char buf[400];
  const bool plain = v == 0.0 || (std::fabs(v) >= 1e-4 && std::fabs(v) < 1e8);
  for (int d = 1; d <= digits; ++d) {
    std::snprintf(buf, sizeof buf, "%.*g", d, v);
    if (plain && std::strchr(buf, 'e')) continue;  // 100 as "1e+02": take more digits
    // The relative tolerance absorbs rounding from unit scaling, so 28.4 / 100 prints as 0.284 at
    // three digits. Zero matches at once, as 0 <= 0.
    if (std::fabs(std::strtod(buf, nullptr) - v) <= 1e-12 * std::fabs(v)) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

}  // namespace

double days_per_unit(std::string_view unit) {
  if (unit == "s") return 1.0 / 86400.0;
  if (unit == "min") return 1.0 / 1440.0;
  if (unit == "h") return 1.0 / 24.0;
  if (unit == "d") return 1.0;
  if (unit == "a") return 365.2422;
  return 0.0;
}

bool parse_lara_table(std::string_view text, LaraTable& table, std::string& error) {
  table = LaraTable{};
  bool in_emissions = false, have_half_life = false;
  for (std::string_view line : lines_of(text)) {
    if (line.empty() || line.front() == '-' || line.front() == '=') continue;
    const std::vector<std::string_view> f = split(line, ';');
    if (!in_emissions) {
      if (f[0] == "Nuclide" && f.size() > 1) {
        table.nuclide = std::string(f[1]);
      } else if (f[0].substr(0, 11) == "Half-life (" && f[0] != "Half-life (s)" && !have_half_life) {
        // The unit sits between the 11-character prefix and the closing bracket: "Half-life (d)"
        // has 13 characters, so 13 - 12 = 1 is taken, giving "d". An unknown unit scales to 0 and
        // leaves the search open for a later half-life line.
        const std::string_view unit = f[0].substr(11, f[0].size() - 12);
        const double scale = days_per_unit(unit);
        double v = 0.0, u = 0.0;
        if (scale > 0.0 && f.size() > 2 && to_number(f[1], v) && to_number(f[2], u)) {
          table.half_life_days = v * scale;
          table.half_life_sigma_days = u * scale;
          have_half_life = true;
        }
      } else if (f[0] == "Reference" && f.size() > 1) {
        table.reference = std::string(f[1]);
      } else if (f[0] == "Energy (keV)") {
        // From this column heading on, each line is read as an emission row; header keys are no
        // longer looked for.
        in_emissions = true;
      }
      continue;
    }
    if (f.size() < 5) continue;
    Emission e;
    if (!to_number(f[0], e.energy) || !to_number(f[2], e.intensity)) continue;
    // A failed conversion may leave a partial number behind, so the sigma is set back to 0, which
    // calibration_lines takes as not stated.
    if (!to_number(f[1], e.energy_sigma)) e.energy_sigma = 0.0;
    if (!to_number(f[3], e.intensity_sigma)) e.intensity_sigma = 0.0;
    e.type = std::string(f[4]);
    table.emissions.push_back(e);
  }
  if (table.nuclide.empty()) error = "no 'Nuclide' line";
  else if (!have_half_life) error = "no half-life of " + table.nuclide;
  else if (table.emissions.empty()) error = "no emission lines of " + table.nuclide;
  else return true;
  return false;
}

bool parse_recipe(std::string_view text, std::vector<NuclideRecipe>& recipes, std::string& error) {
  recipes.clear();
  int number = 0;
  for (std::string_view line : lines_of(text)) {
    ++number;
    const std::size_t semi = line.find(';');
    if (semi != std::string_view::npos) line = trim(line.substr(0, semi));
    if (line.empty()) continue;
    NuclideRecipe r;
    const std::size_t blank = line.find_first_of(" \t");
    r.nuclide = std::string(line.substr(0, blank));
    // Without a second word the default minimum stays. Everything after the name must form one
    // number, so "Eu-152 1 2" is rejected.
    if (blank != std::string_view::npos && !to_number(trim(line.substr(blank)), r.min_intensity)) {
      error = "recipe line " + std::to_string(number) + ": bad minimum intensity";
      return false;
    }
    recipes.push_back(r);
  }
  return true;
}

std::vector<Emission> calibration_lines(const LaraTable& table, double min_intensity, double resolve_kev) {
  std::vector<Emission> candidates;
  for (const Emission& e : table.emissions)
    if (e.type == "g" && e.intensity >= min_intensity && e.intensity_sigma > 0.0) candidates.push_back(e);
  // Strongest first, so that of two lines closer than the detector resolves only
  // the stronger one stays.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Emission& a, const Emission& b) { return a.intensity > b.intensity; });
  std::vector<Emission> chosen;
  // Candidates are compared with chosen lines only. With 1 keV, lines at 100.0, 100.8 and 101.6
  // keV in falling intensity keep 100.0 and 101.6, since the dropped 100.8 blocks nothing.
  for (const Emission& e : candidates) {
    const bool resolved = std::none_of(chosen.begin(), chosen.end(), [&](const Emission& c) {
      return std::fabs(c.energy - e.energy) < resolve_kev;
    });
    if (resolved) chosen.push_back(e);
  }
  // The selection needed intensity order; the output is listed by rising energy.
  std::sort(chosen.begin(), chosen.end(), [](const Emission& a, const Emission& b) { return a.energy < b.energy; });
  return chosen;
}

std::string nuclide_section(const LaraTable& table, const std::vector<Emission>& lines) {
  std::string out = "#" + table.nuclide + " T1/2: " + number_text(table.half_life_days, 8) + " " +
                    number_text(table.half_life_sigma_days, 4) + " ; LNHB/DDEP";
  if (!table.reference.empty()) out += " (" + table.reference + ")";
  out += "\r\n";
  out += ";   E [keV]   dE [keV]  I [1/decay]  dI [1/decay]\r\n";
  for (const Emission& e : lines) {
    char buf[160];
    // The widths are minimums that right-align the columns under the heading; longer numbers widen
    // a column and are not cut.
    std::snprintf(buf, sizeof buf, "%11s %10s %12s %13s\r\n", number_text(e.energy).c_str(),
                  number_text(e.energy_sigma).c_str(), number_text(e.intensity / 100.0).c_str(),
                  number_text(e.intensity_sigma / 100.0).c_str());
    out += buf;
  }
  return out;
}

}  // namespace nuclid_std
