/*
 * Reads the program's configuration file into a Configuration and fetches the fit settings that go
 * with it. The start-up directory is searched before the program directory, and the file found is
 * read line by line, with the current section deciding what a key means. Values that cannot be
 * parsed mostly leave the caller's defaults in place, so the Configuration must be filled before
 * the call. The fit settings are read last, because a key in the file may redirect them to another
 * file.
 */
#include "config/configuration.h"

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "fit/setting_file.h"
#include "platform/paths.h"
#include "platform/text_lines.h"
#include "platform/report_message.h"
#include "model/spectrum.h"

namespace config {

namespace {
constexpr std::size_t config_line_width = 249;

enum class Section { none, qelt_initial, eval_fit, quality_control, printing, bmp_colors, technical };

// Expects the name in lower case. An unknown section becomes none, so its keys are ignored instead
// of being applied to the section before it.
Section section_of(const std::string& lower_name) {
  static const struct {
    const char* name;
    Section section;
  } sections[] = {{"qelt initial", Section::qelt_initial},       {"eval fit", Section::eval_fit},
                  {"quality control", Section::quality_control}, {"printing", Section::printing},
                  {"bmp colors", Section::bmp_colors},           {"technical", Section::technical}};
  for (const auto& s : sections)
    if (lower_name == s.name) return s.section;
  return Section::none;
}

// Text that is no recognisable switch gives -1 and leaves the target unchanged.
void set_switch(bool& target, const std::string& value) {
  const int v = parse_switch(value);
  if (v >= 0) target = v == 1;
}

// Parses into a local first, so a value that does not match keeps the old setting. The format must
// fit T exactly, as sscanf cannot check it: %lf for double, %f for float.
template <typename T>
void scan(const std::string& value, const char* format, T& target) {
  T v{};
  if (std::sscanf(value.c_str(), format, &v) == 1) target = v;
}

// The value only has to begin with a type name, so trailing text is allowed, and the first match
// in table order wins. Without a match the type is S100.
int spectrum_type_of(const std::string& value) {
  const std::string lower = platform::to_lower(value);
  const auto& types = model::spectrum_types();
  for (int i = 0; i < model::spectrum_type_count; ++i) {
    // An empty name would be a prefix of every value and end the search too early.
    if (!model::has_type_name(i)) continue;
    const std::string name = platform::to_lower(types[i].name);
    if (lower.rfind(name, 0) == 0) return i;
  }
  return model::type_s100;
}

// The system's text of an error without a final line break.
std::string error_text(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Carries what must survive from one line to the next: the chosen setting file and the last failed
// initial path, which are acted on after the whole file has been read.
struct Reader {
  Configuration& config;
  ConfigurationRead& result;
  std::string setting_path;
  bool bad_initial_path = false;
  std::string last_path_error;

  void initial_path(const std::string& value) {
    const std::string dir = platform::absolute_path(platform::append_slash(platform::trim_right(value)));
    std::string error;
    // The directory is changed while the file is still being read. A failure is only noted here
    // and turned into a message at the end.
    if (platform::can_enter_directory(dir, &error)) {
      platform::change_directory(dir);
    } else {
      bad_initial_path = true;
      last_path_error = error_text(error);
    }
  }

  void setting_file(const std::string& value) {
    const std::string path = platform::trim_right(value);
    // An empty or one-character value counts as no entry and keeps a path set earlier.
    if (path.size() <= 1) return;
    if (!platform::file_exists(path)) {
      platform::report_message(platform::message_warning, path + " is not found!", platform::message_help_topic);
      // A missing file also discards an earlier path, so the fit settings come from the
      // configuration file itself.
      setting_path.clear();
      return;
    }
    setting_path = path;
  }

  // The section is checked before the key because names repeat: residual is a switch under one
  // section and a display choice under another. Key names arrive in lower case, and unknown ones
  // are ignored.
  void key(Section section, const std::string& key, const std::string& value) {
    Configuration& c = config;
    switch (section) {
      case Section::qelt_initial:
        if (key == "initialpath") {
          c.initial_path = platform::trim_right(value);
          initial_path(value);
        }
        else if (key == "logdrawing") set_switch(c.log_drawing, value);
        else if (key == "expanddrawing") set_switch(c.expand_drawing, value);
        else if (key == "linedrawing") set_switch(c.line_drawing, value);
        else if (key == "residual") set_switch(c.fit_residual, value);
        else if (key == "dualoption") set_switch(c.dual_option, value);
        else if (key == "upperlogadj") scan(value, "%lf", c.upper_log_adj);
        else if (key == "spectrumtype") c.spectrum_type = spectrum_type_of(value);
        break;
      case Section::eval_fit:
        if (key == "try") scan(value, "%i", c.fit_try);
        else if (key == "auto") set_switch(c.fit_auto, value);
        else if (key == "fix") set_switch(c.fit_fix, value);
        else if (key == "roi") set_switch(c.fit_roi, value);
        else if (key == "peakadderror") scan(value, "%f", c.peak_add_error);
        else if (key == "settingfile") setting_file(value);
        else if (key == "weightline") set_switch(c.weight_line, value);
        break;
      case Section::quality_control:
        if (key == "degreeofpol") {
          scan(value, "%d", c.degree_of_pol);
          // A degree outside 3 to 8 falls back to 5 and is not moved to the nearest limit, so 9
          // gives 5, not 8.
          if (c.degree_of_pol < 3 || c.degree_of_pol > 8) c.degree_of_pol = 5;
        } else if (key == "residual") {
          const std::string lower = platform::to_lower(value);
          // The tests are independent, so with several words in the value the last matching test
          // decides; with none of them the old choice stays.
          if (lower.find("none") != std::string::npos) c.qa_residual = 0;
          if (lower.find("chi") != std::string::npos) c.qa_residual = 1;
          if (lower.find("difference") != std::string::npos) c.qa_residual = 2;
        } else if (key == "grid") {
          set_switch(c.qa_grid, value);
        }
        break;
      case Section::printing:
        if (key == "printerport") scan(value, "%d", c.printer_port);
        break;
      case Section::bmp_colors: {
        const auto& names = colour_names();
        for (int i = 0; i < 16; ++i) {
          if (key != platform::to_lower(names[i])) continue;
          int r = 0, g = 0, b = 0;
          // All three numbers are needed, otherwise the colour keeps its value. They are given as
          // red, green, blue but stored as blue, green, red, each cut to its low 8 bits, so 256
          // becomes 0.
          if (std::sscanf(value.c_str(), "%d%d%d", &r, &g, &b) == 3)
            c.palette[i] = PaletteEntry{static_cast<std::uint8_t>(b & 0xFF), static_cast<std::uint8_t>(g & 0xFF),
                                        static_cast<std::uint8_t>(r & 0xFF), 0};
        }
        break;
      }
      case Section::technical:
        if (key == "win3x") set_switch(c.win3x, value);
        break;
      case Section::none:
        break;
    }
  }

  void line(std::string text, Section& section) {
    // A semicolon starts a comment anywhere in the line, even inside a value.
    if (const auto cut = text.find(';'); cut != std::string::npos) text.resize(cut);
    if (!text.empty() && text[0] == '[') {
      const auto close = text.find(']');
      // A header without its closing bracket leaves the current section in force.
      if (close != std::string::npos) section = section_of(platform::to_lower(text.substr(1, close - 1)));
      return;
    }
    const auto eq = text.find('=');
    if (eq == std::string::npos) return;
    std::string key = text.substr(0, eq);
    while (!key.empty() && !std::isalnum(static_cast<unsigned char>(key.back()))) key.pop_back();
    std::size_t v = eq + 1;
    while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
    std::string value = text.substr(v);
    // Commas become blanks in each value, which lets "168,84,0" be scanned as three numbers.
    for (char& ch : value)
      if (ch == ',') ch = ' ';
    this->key(section, platform::to_lower(key), value);
  }
};
}  // namespace

// The position in this list is the palette index, so its order must agree with default_palette().
const std::array<const char*, 16>& colour_names() {
  static const std::array<const char*, 16> names{"BLACK",     "BLUE",      "GREEN",      "CYAN",
                                                 "RED",       "MAGENTA",   "BROWN",      "LIGHTGRAY",
                                                 "DARKGRAY",  "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN",
                                                 "LIGHTRED",  "LIGHTMAGENTA", "YELLOW",  "WHITE"};
  return names;
}

std::array<PaletteEntry, 16> default_palette() {
  // red, green, blue of the standard 16-colour palette
  static const std::uint8_t rgb[16][3] = {{0, 0, 0},      {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                          {168, 0, 0},    {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                          {84, 84, 84},   {84, 84, 252},  {84, 252, 84},  {84, 252, 252},
                                          {252, 84, 84},  {252, 84, 252}, {252, 252, 84}, {252, 252, 252}};
  std::array<PaletteEntry, 16> p{};
  // Turns the table's red, green, blue into the stored order: brown, 168 84 0, becomes 0, 84, 168
  // with a final 0.
  for (int i = 0; i < 16; ++i) p[i] = PaletteEntry{rgb[i][2], rgb[i][1], rgb[i][0], 0};
  return p;
}

// Returns 1 or 0, or -1 when the text is no switch. Words are searched before numbers; with %i,
// "5" and "0x1" both give 1, and an empty value gives -1.
int parse_switch(const std::string& value) {
  const std::string v = platform::to_lower(value);
  if (v.find("on") != std::string::npos || v.find("yes") != std::string::npos) return 1;
  if (v.find("off") != std::string::npos || v.find("no") != std::string::npos) return 0;
  int n = 0;
  if (std::sscanf(v.c_str(), "%i", &n) == 1) return n != 0 ? 1 : 0;
  return -1;
}

std::string find_configuration_file(const std::string& startup_dir, const std::string& program_dir) {
  if (!startup_dir.empty())
    if (std::string p = platform::find_file_any_case(startup_dir, configuration_file_name); !p.empty()) return p;
  return platform::find_program_file(program_dir, configuration_file_name);
}

// Fills config and fit in place and returns what the caller needs to know about the files used.
// When the file cannot be opened the result is empty and both stay as they were.
ConfigurationRead read_configuration_file(const std::string& path, Configuration& config, fit::FitState& fit) {
  ConfigurationRead result;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return result;
  result.config_path = path;

  Reader reader{config, result, {}, false, {}};
  Section section = Section::none;
  std::string text;
  while (platform::read_text_line(f, config_line_width, text)) reader.line(text, section);
  // The message is handed back rather than shown, so the caller can choose when to display it.
  // Only the last failing path's error is kept.
  if (reader.bad_initial_path) result.deferred_message = "Bad 'InitialPath' in QELT.INI\n(" + reader.last_path_error + ")";

  // The fit settings come from the file named by `settingfile`, else from this file.
  std::FILE* settings_file = f;
  std::string label = platform::file_name_of(path);
  if (!reader.setting_path.empty()) {
    // The configuration file is finished with here. From now on settings_file is the only open
    // handle, so the single fclose() below suits both cases.
    std::fclose(f);
    f = nullptr;
    settings_file = std::fopen(reader.setting_path.c_str(), "rb");
    result.setting_file_path = reader.setting_path;
    result.setting_file_name = platform::file_name_of(reader.setting_path);
    label = result.setting_file_name;
  }
  // Null when the named setting file could not be opened; the fit settings then keep the caller's
  // values.
  if (settings_file != nullptr) {
    result.settings = fit::read_fit_settings(settings_file, label, fit.settings, fit.width, fit.energy);
    std::fclose(settings_file);
  }
  // Limits the port whatever the file said: 0 becomes 1 and 7 becomes 4.
  config.printer_port = std::clamp(config.printer_port, 1, 4);
  return result;
}

ConfigurationRead read_configuration(const std::string& startup_dir, const std::string& program_dir,
                                     Configuration& config, fit::FitState& fit) {
  const std::string path = find_configuration_file(startup_dir, program_dir);
  // Without a file the caller's defaults stand, but the port is still brought into range. The
  // empty config_path in the result shows that nothing was read.
  if (path.empty()) {
    config.printer_port = std::clamp(config.printer_port, 1, 4);
    return {};
  }
  return read_configuration_file(path, config, fit);
}

}  // namespace config
