/*
 * Turns the identification settings and the nuclide selection into settings text and back, and
 * tests analysis values against their limits. Saving builds the whole text before writing it.
 * Loading splits the input into lines, takes eight header lines in fixed order, then reads as many
 * names as the header announced. Writer and reader share the line prefixes, the order of the
 * values and the bit layout of the report switches, so a change on one side needs the same change
 * on the other. A library of the matching method must be loaded before a settings text can be
 * applied.
 */
#include "nuclide_id/identification_settings.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "nuclide_id/gamma_library.h"
#include "platform/files.h"
#include "platform/report_message.h"

namespace nuclide_id {

namespace {

void error(const char* text) { platform::report_message(platform::message_error, text); }

constexpr std::size_t settings_line_chars = 98;  // a settings line is read in pieces of this many characters

// The lines of a settings file as a 99-byte line buffer reads them: pieces of
// at most 98 characters, the line end dropped.
std::vector<std::string> settings_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool has_lf = end != std::string::npos;
    if (!has_lf) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = has_lf ? end + 1 : end;
    // The cutting loop below yields nothing for an empty line, so it is stored here; blank lines
    // have to survive because they count as header lines.
    if (line.empty()) {
      lines.push_back(line);
      continue;
    }
    // A line of 200 characters becomes pieces of 98, 98 and 4, and the parser treats each piece as
    // a line of its own.
    for (std::size_t i = 0; i < line.size(); i += settings_line_chars) lines.push_back(line.substr(i, settings_line_chars));
  }
  return lines;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

double unit_seconds(unsigned unit) {
  switch (unit) {
    case unit_min: return 60.0;
    case unit_hour: return 3600.0;
    case unit_day: return 86400.0;
    default: return 1.0;
  }
}

// Has to run after a change to the two points, the times or the unit, since the derived fields are
// plain stored values. The default points (1000, 0.5) and (10000, 1.0) give a slope of about
// 5.56e-5 and an intercept of about 0.444 keV.
void IdentificationSettings::recompute() {
  // u(E) = a E + b through (e1, u1) and (e2, u2); equal energies give a constant.
  slope = e2 != e1 ? (u2 - u1) / (e2 - e1) : 0.0;
  // With equal energies the slope is 0, so the constant is u2 and u1 has no effect.
  intercept = u2 - e2 * slope;
  const double f = unit_seconds(time_unit);
  irradiation_seconds = irradiation_time * f;
  cooling_seconds = cooling_time * f;
  measurement_seconds = measurement_time * f;
}

// For NAA, bit i is section i. PGAA has no half-life section, so the later sections move down one
// bit: "found" is 4 for NAA but 2 for PGAA, and all sections on give 63 or 31. Other methods give
// 0.
unsigned report_bits(const IdentificationSettings& s, int method) {
  unsigned bits = 0;
  if (is_naa_method(method)) {
    for (int i = 0; i < section_count; ++i)
      if (s.sections[static_cast<std::size_t>(i)]) bits |= 1u << i;
  } else if (method == method_pgaa) {
    const int order[] = {section_q_list, section_found, section_unidentified, section_escape, section_by_peaks};
    for (int i = 0; i < 5; ++i)
      if (s.sections[static_cast<std::size_t>(order[i])]) bits |= 1u << i;
  }
  return bits;
}

// Inverse of report_bits, with the same PGAA order table; the two tables must stay identical. Bits
// beyond the layout are ignored, and a method that is neither NAA nor PGAA leaves the switches
// alone.
void set_report_bits(IdentificationSettings& s, int method, unsigned bits) {
  if (is_naa_method(method)) {
    for (int i = 0; i < section_count; ++i) s.sections[static_cast<std::size_t>(i)] = (bits >> i) & 1u;
  } else if (method == method_pgaa) {
    // The half-life switch belongs to the NAA layout and keeps its value.
    const int order[] = {section_q_list, section_found, section_unidentified, section_escape, section_by_peaks};
    for (int i = 0; i < 5; ++i) s.sections[static_cast<std::size_t>(order[i])] = (bits >> i) & 1u;
  }
}

std::string settings_file_text(const IdentificationSettings& s, const GammaLibrary& lib) {
  std::string out;
  char line[512];
  std::snprintf(line, sizeof line, "Type  : %s %x.%x\n", settings_file_type, 0, 0);
  out += line;
  out += lib.kind == method_pgaa ? "Method: PGAA\n" : "Method: NAA\n";
  // The reader stops after this many names, so the count must agree with the names written by the
  // loop at the end.
  std::snprintf(line, sizeof line, "Items : %d\n", count_selected(lib));
  out += line;
  out += "Desc  : User defined settings\n";
  out += "Sample code: " + s.sample_code + "\n";
  // Times go out in the chosen unit together with that unit, not in seconds. %lg keeps six
  // significant digits, so 1234567 is written as 1.23457e+06.
  std::snprintf(line, sizeof line, "Sample data: %lg %lg %lg %lg %lg %lg %lg %lg %lg %u\n", s.sample_weight, s.flux,
                s.thermal_flux, s.flux_ratio_f, s.thermal_epithermal_ratio, s.epithermal_form_factor,
                s.irradiation_time, s.cooling_time, s.measurement_time, s.time_unit);
  out += line;
  std::snprintf(line, sizeof line, "Parameters: %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg\n", s.e1, s.e2, s.u1,
                s.u2, s.slope, s.intercept, s.match_limit, s.q_cut_off, s.min_parent_rate, s.min_parent_area, s.lower,
                s.upper);
  out += line;
  std::snprintf(line, sizeof line, "Riports: %u\n", report_bits(s, lib.kind));
  out += line;
  out += ";\n;\n";
  for (std::size_t i = 0; i < lib.nuclides.size(); ++i) {
    if (!lib.nuclides[i].selected()) continue;
    out += lib.nuclides[i].record.display_name() + " ";
    if (i % 6 == 5) out += "\n";
  }
  return out;
}

bool save_settings_file(const std::string& path, const IdentificationSettings& s, const GammaLibrary& lib) {
  std::unique_ptr<platform::OutputStream> out = platform::open_output_stream(path, "wt");
  if (!out) {
    error("Cannot create setting file!");
    return false;
  }
  const std::string text = settings_file_text(s, lib);
  const bool written = text.empty() || out->write(text) != 0;
  // close() comes first in the condition so that the stream is closed even after a failed write,
  // and a failure that shows up only on closing is reported too.
  if (!out->close() || !written) {
    error("I/O error writing setting file!");
    return false;
  }
  return true;
}

SettingsLoad load_settings_text(const std::string& text, IdentificationSettings& s, GammaLibrary& lib) {
  // Runs before anything is parsed, so its effect on the library remains when a later line is
  // refused.
  select_all(lib);
  const std::vector<std::string> lines = settings_lines(text);
  std::size_t next = 0;
  // The next line that is not a comment; false at the end of the file.
  auto header_line = [&](std::string& line) {
    // Only lines starting with ';' are skipped. A blank line is handed out like any other and then
    // fails the pattern expected at that place.
    while (next < lines.size()) {
      line = lines[next++];
      if (!line.empty() && line[0] == ';') continue;
      return true;
    }
    return false;
  };
  auto illegal = [&]() {
    error("Illegal Nuclide ID setting file!");
    return SettingsLoad::illegal;
  };
  auto early_end = [&]() {
    error("I/O error reading Nuclide ID setting file!");
    return SettingsLoad::end_of_header;
  };

  std::string line;
  // 1. Type and version.
  if (!header_line(line)) return early_end();
  // One byte more than the %80s width, for the terminating NUL.
  char type[81] = {};
  unsigned major = 1, minor = 1;
  if (std::sscanf(line.c_str(), "Type  : %80s %x.%x", type, &major, &minor) != 3 ||
      std::strcmp(type, settings_file_type) != 0 || major != 0 || minor != 0)
    return illegal();
  // 2. Method, which must be the loaded one.
  if (!header_line(line)) return early_end();
  char method_text[11] = {};
  if (std::sscanf(line.c_str(), "Method: %10s", method_text) != 1) return illegal();
  int method = 0;
  if (std::strcmp(method_text, "PGAA") == 0)
    method = method_pgaa;
  else if (std::strcmp(method_text, "NAA") == 0)
    method = method_naa_thermal;
  else
    return illegal();
  const bool loaded_pgaa = lib.kind == method_pgaa;
  // The file only tells PGAA from NAA, so each NAA kind accepts the same file. An empty library
  // gets the same message as one of the other method.
  if ((method == method_pgaa) != loaded_pgaa || !lib.loaded()) {
    error(method == method_pgaa ? "Please set PGAA method manually!" : "Please set NAA method manually!");
    return SettingsLoad::wrong_method;
  }
  // 3. Items.
  if (!header_line(line)) return early_end();
  int items = 0;
  // At least one name must be announced; a count of 0 is illegal.
  if (std::sscanf(line.c_str(), "Items : %d", &items) != 1 || items <= 0) return illegal();
  // 4, 5. Description and sample code.
  if (!header_line(line)) return early_end();
  if (!starts_with(line, "Desc  : ")) return illegal();
  if (!header_line(line)) return early_end();
  if (!starts_with(line, "Sample code: ")) return illegal();
  s.sample_code = line.substr(std::strlen("Sample code: ")).substr(0, 100);
  // 6. Sample data, all ten values.
  if (!header_line(line)) return early_end();
  {
    // sscanf stores values as it goes, so it fills a copy: a line that breaks off at the sixth
    // value leaves all ten settings as they were.
    IdentificationSettings t = s;
    unsigned unit = 0;
    if (std::sscanf(line.c_str(), "Sample data: %lg %lg %lg %lg %lg %lg %lg %lg %lg %u", &t.sample_weight, &t.flux,
                    &t.thermal_flux, &t.flux_ratio_f, &t.thermal_epithermal_ratio, &t.epithermal_form_factor,
                    &t.irradiation_time, &t.cooling_time, &t.measurement_time, &unit) != 10)
      return illegal();
    t.time_unit = unit;
    s = t;
  }
  // 7. Parameters, all twelve values.
  if (!header_line(line)) return early_end();
  {
    // Again all or nothing. Slope and intercept are read only to keep the places in the line;
    // recompute() replaces them at the end.
    IdentificationSettings t = s;
    if (std::sscanf(line.c_str(), "Parameters: %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg", &t.e1, &t.e2, &t.u1,
                    &t.u2, &t.slope, &t.intercept, &t.match_limit, &t.q_cut_off, &t.min_parent_rate,
                    &t.min_parent_area, &t.lower, &t.upper) != 12)
      return illegal();
    s = t;
  }
  // 8. Report switches.
  if (!header_line(line)) return early_end();
  unsigned bits = 0;
  if (std::sscanf(line.c_str(), "Riports: %u", &bits) != 1) return illegal();
  // Unpacked by the loaded kind, because the meaning of a bit depends on the method.
  set_report_bits(s, lib.kind, bits);

  // The names: blank-separated tokens of at most 10 characters; ";" starts a
  // comment to the end of its line.
  std::vector<NuclideCode> listed;
  bool warned = false;
  int read = 0;
  // Ends as soon as the announced number is reached; text after the last counted name is not
  // looked at.
  for (; next < lines.size() && read < items; ++next) {
    std::istringstream tokens(lines[next]);
    std::string token;
    while (read < items && tokens >> token) {
      if (token[0] == ';') break;
      // An overlong token counts once per piece: 12 characters are read as a name of 10 and
      // another of 2.
      for (std::size_t at = 0; at < token.size() && read < items; at += 10) {
        const std::string piece = token.substr(at, 10);
        // Counted before the name is checked, so a nuclide the library lacks still uses up one of
        // the announced items.
        ++read;
        const std::optional<NuclideCode> code = parse_nuclide(piece);
        // A name that cannot be parsed ends the load, while a valid one absent from the library is
        // only passed over, with a single warning per load.
        if (!code) return illegal();
        if (!find_nuclide(static_cast<const GammaLibrary&>(lib), *code)) {
          if (!warned) platform::report_message(platform::message_warning, "Illegal nuclide in setting file!");
          warned = true;
          continue;
        }
        listed.push_back(*code);
      }
    }
  }
  // Checked before the selection is touched, so a list that is too short does not leave half of
  // its names selected.
  if (read < items) return illegal();

  // Clears just the selection bit and keeps the other flags. A name listed twice sets the same bit
  // again without effect.
  for (LibraryNuclide& n : lib.nuclides) n.flags = static_cast<std::uint8_t>(n.flags & ~nuclide_selected);
  for (NuclideCode c : listed)
    if (LibraryNuclide* n = find_nuclide(lib, c)) n->flags |= nuclide_selected;
  // Needs the points, times and unit from the file, so it follows the whole header.
  s.recompute();
  show_library_status("");
  restrict_library(lib, s.lower, s.upper);
  return SettingsLoad::loaded;
}

SettingsLoad load_settings_file(const std::string& path, IdentificationSettings& s, GammaLibrary& lib) {
  // Binary mode passes CR LF through unchanged; settings_lines drops the CR.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error("Cannot open Nuclide ID setting file!");
    return SettingsLoad::cannot_open;
  }
  std::ostringstream text;
  text << f.rdbuf();
  return load_settings_text(text.str(), s, lib);
}

// Both limits are allowed. The checks here state what must hold, so a NaN fails each of them.
const char* check_match_limit(double v) {
  return v >= 0.001 && v <= 0.999 ? "" : "Error in peak matching probability limit!";
}
const char* check_half_life_factor(double v) { return v > 0.0 ? "" : "Error in HalfLife Exclusion factor!"; }
// Equal energies pass, since recompute() turns them into a constant uncertainty.
const char* check_additive(double e1, double e2, double u1, double u2) {
  return e1 >= 0.0 && e1 <= e2 && u1 >= 0.0 && u1 <= 10.0 && u2 >= 0.0 && u2 <= 10.0
             ? ""
             : "Error in additive peak position uncertainty!";
}
// A rate of 0 is refused, whereas check_sum_area accepts an area of 0.
const char* check_sum_rate(double v) { return v > 0.0 && v <= 1e10 ? "" : "Error in sum peak rate!"; }
const char* check_sum_area(double v) { return v >= 0.0 && v <= 1e10 ? "" : "Error in sum peak area!"; }
// The range may not be empty: 100 to 100 fails, 0 to 30000 passes.
const char* check_energy_range(double lower, double upper) {
  return lower >= 0.0 && lower < upper && upper <= 30000.0 ? "" : "Error in energy range values!";
}
const char* check_q_cut_off(double v) { return v >= 0.0 && v <= 1.0 ? "" : "Error in Q list cut-off value!"; }

}  // namespace nuclide_id
