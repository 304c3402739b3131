/*
 * Reads and writes the calibration and experts sections of a setting file. Reading goes line by
 * line: a header selects the section, each key = value line changes the caller's structures, and
 * the calibrations are finished after the last line. Curve file names are only collected and then
 * handed to the installed hook. Writing builds the whole text in memory first and replaces the
 * target only once a temporary copy is complete.
 */
#include "fit/setting_file.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_lines.h"

namespace fit {

namespace {
constexpr std::size_t setting_line_width = 80;

enum class Section { none, calibration, experts };

// Reads "%lf,%lf" into a and b; each keeps its value when it does not parse.
void read_pair(const std::string& value, double& a, double& b) { std::sscanf(value.c_str(), "%lf,%lf", &a, &b); }

// rfind with start 0 can match only at the beginning, so the rest of the string is not searched.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

namespace {
// A static inside a function is constructed at the first call, so a hook may be installed during
// static initialisation of another file.
CurveFilesHook& curve_files_hook() {
  static CurveFilesHook hook;
  return hook;
}
}  // namespace

// Replaces the hook installed before; an empty function switches the call off.
void set_curve_files_hook(CurveFilesHook hook) { curve_files_hook() = std::move(hook); }

SettingFileRead read_fit_settings(std::FILE* f, const std::string& label, FitSettings& settings,
                                  model::WidthCalibration& width, model::EnergyCalibration& energy) {
  SettingFileRead read;
  std::rewind(f);
  Section section = Section::none;
  std::string line;
  // The width points are gathered in locals that start from the present values, so a file with
  // only fwhm1 keeps the second point, and both are handed over together after the loop.
  double wc1 = width.c1, ww1 = width.w1, wc2 = width.c2, ww2 = width.w2;
  while (platform::read_text_line(f, setting_line_width, line)) {
    // Everything from the first semicolon on is a comment, also behind a value. A line that begins
    // with one becomes empty and is skipped for lack of an equals sign.
    if (const auto semicolon = line.find(';'); semicolon != std::string::npos) line.resize(semicolon);
    if (!line.empty() && line[0] == '[') {
      // Without a closing bracket find returns npos and the whole line is taken; the prefix tests
      // below accept that too. An unknown header turns reading off until the next known one.
      std::string name = line.substr(0, line.find(']'));
      name = platform::to_lower(name);
      if (starts_with(name, "[setting calibration")) section = Section::calibration;
      else if (starts_with(name, "[setting experts")) section = Section::experts;
      else section = Section::none;
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos || section == Section::none) continue;
    // "Fwhm1 = 250,3.5" gives the key fwhm1 and the value 250,3.5. A value of just 250 would
    // change the first number of the pair and leave the second.
    const std::string key = platform::to_lower(platform::trim(line.substr(0, eq)));
    const std::string value = platform::trim(line.substr(eq + 1));

    if (section == Section::calibration) {
      if (key == "fwhm1") read_pair(value, wc1, ww1);
      else if (key == "fwhm2") read_pair(value, wc2, ww2);
      else if (key == "energy1") read_pair(value, energy.c1, energy.e1);
      else if (key == "ensigma1") read_pair(value, energy.sigma_c1, energy.sigma_e1);
      else if (key == "energy2") read_pair(value, energy.c2, energy.e2);
      else if (key == "ensigma2") read_pair(value, energy.sigma_c2, energy.sigma_e2);
      // The file writer spells the key "EcalMode"; both spellings are read.
      else if (key == "ecal_mode" || key == "ecalmode") std::sscanf(value.c_str(), "%i", &energy.mode);
      else if (key == "nonlinfile") read.nonlinearity_file = value;
      else if (key == "efficiencyfile") read.efficiency_file = value;
      // The flags follow the key's prefix, not the success of parsing. The ensigma keys do not
      // count as energy keys, so they leave the source label alone.
      if (starts_with(key, "fwhm")) read.width_set = true;
      if (starts_with(key, "energy")) read.energy_set = true;
    } else {
      static const struct {
        const char* key;
        SettingsRow row;
      } rows[] = {{"nought", SettingsRow::nought}, {"max", SettingsRow::max},     {"min", SettingsRow::min},
                  {"n", SettingsRow::n},           {"sigma", SettingsRow::sigma}, {"limit", SettingsRow::limit}};
      for (const auto& r : rows)
        if (key == r.key) parse_settings_row(settings, r.row, value);
      // Runs after each key, so a later row is parsed into settings that already satisfy the
      // invariants.
      apply_invariants(settings);
    }
  }
  if (read.width_set) {
    set_width_points(width, wc1, ww1, wc2, ww2);
    width.source = label;
  }
  if (read.energy_set) energy.source = label;
  // Called even without an energy key, because the ensigma and mode keys also change the energy
  // calibration.
  set_energy_points(energy);
  // Comes last, so the hook runs with both calibrations already updated.
  if (curve_files_hook() && (!read.nonlinearity_file.empty() || !read.efficiency_file.empty()))
    curve_files_hook()(read);
  return read;
}

bool load_setting_file(const std::string& path, FitSettings& settings, model::WidthCalibration& width,
                       model::EnergyCalibration& energy, SettingFileRead* read) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  SettingFileRead r = read_fit_settings(f, platform::file_name_of(path), settings, width, energy);
  std::fclose(f);
  // The caller's result is written only on success and keeps its old content when the file does
  // not open.
  if (read != nullptr) *read = r;
  return true;
}

std::string setting_file_text(const FitSettings& s, const model::WidthCalibration& w, const model::EnergyCalibration& e) {
  // The reader drops this first line as a comment.
  std::string text = ";Comment:\n\n[SETTING CALIBRATION]\n";
  char line[256];
  auto add = [&](const char* format, double a, double b) {
    std::snprintf(line, sizeof line, format, a, b);
    text += line;
  };
  // %f writes six decimals, so 0.12345678 comes back as 0.123457.
  add("Fwhm1 = %f,%f\n", w.c1, w.w1);
  add("Fwhm2 = %f,%f\n", w.c2, w.w2);
  add("Energy1 = %f,%f\n", e.c1, e.e1);
  add("EnSigma1 = %f,%f\n", e.sigma_c1, e.sigma_e1);
  add("Energy2 = %f,%f\n", e.c2, e.e2);
  add("EnSigma2 = %f,%f\n", e.sigma_c2, e.sigma_e2);
  std::snprintf(line, sizeof line, "EcalMode = %i\n\n", e.mode);
  text += line;
  text += "[SETTING EXPERTS]\n";
  // Must stay in the order of all_settings_rows, and in lower case match the reader's key table;
  // otherwise a row would be read back into the wrong setting.
  static const char* const labels[] = {"Nought", "Max", "Min", "N", "Sigma", "Limit"};
  for (std::size_t i = 0; i < all_settings_rows.size(); ++i)
    text += std::string(labels[i]) + " = " + format_settings_row(s, all_settings_rows[i]) + "\n";
  return text;
}

bool save_setting_file(const std::string& path, const FitSettings& settings, const model::WidthCalibration& width,
                       const model::EnergyCalibration& energy) {
  // Lies in the same directory as the target, so the rename does not cross file systems.
  const std::string temporary = path + ".tmp";
  auto out = platform::open_output_stream(temporary, "wt");
  if (!out) return false;
  const std::string text = setting_file_text(settings, width, energy);
  const bool written = out->write(text) == text.size();
  // Closing is checked as well, since buffered output may fail only when it is flushed. It also
  // happens after a short write, before the temporary file is renamed or removed.
  const bool closed = out->close();
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace fit
