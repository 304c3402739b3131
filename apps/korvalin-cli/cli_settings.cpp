// korvalin-cli settings: the configuration, fit settings and calibrations that a
// run would use, and every message the files gave.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "fit/setting_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "config/configuration.h"
#include "platform/report_message.h"
#include "model/spectrum.h"

namespace {

// An empty string means that the option was not given.
struct SettingsOptions {
  std::string config;
  std::string settings;
  bool json = false;
};

// Two numbers as an array. The calibrations below use it with the channel first: position and
// width, position and energy, or the two uncertainties.
nlohmann::json pair(double a, double b) { return nlohmann::json::array({a, b}); }

// Builds the same picture of a run as print_text, for programs. Flags become 1 or 0 through the
// int casts, and some missing paths become null, where the text has words. This json type sorts
// its keys by name, so the order below is not the order printed.
nlohmann::json settings_json(const config::Configuration& c, const config::ConfigurationRead& read,
                             const fit::FitState& fit, const std::string& setting_name,
                             const std::vector<std::string>& messages) {
  using nlohmann::json;
  const fit::FitSettings& s = fit.settings;
  json palette = json::array();
  for (const auto& p : c.palette) palette.push_back({p.red, p.green, p.blue});
  const model::EnergyCalibration& e = fit.energy;
  const model::WidthCalibration& w = fit.width;
  // A brace list becomes an object when each of its items is a pair starting with a string, and an
  // array otherwise: {{"win3x", 1}} is an object, while the rows of fit settings are arrays. In
  // those rows a value is known only by its place, so inserting one shifts the meaning of those
  // after it.
  return json{
      {"config_file", read.config_path ? json(*read.config_path) : json(nullptr)},
      {"setting_file", setting_name},
      {"qelt initial",
       {{"logdrawing", int(c.log_drawing)},
        {"expanddrawing", int(c.expand_drawing)},
        {"linedrawing", int(c.line_drawing)},
        {"residual", int(c.fit_residual)},
        {"dualoption", int(c.dual_option)},
        {"upperlogadj", c.upper_log_adj},
        {"spectrumtype", c.spectrum_type},
        {"initialpath", c.initial_path.empty() ? json(nullptr) : json(c.initial_path)}}},
      {"eval fit",
       {{"try", c.fit_try},
        {"auto", int(c.fit_auto)},
        {"fix", int(c.fit_fix)},
        {"roi", int(c.fit_roi)},
        {"peakadderror", c.peak_add_error},
        {"settingfile", read.setting_file_path.empty() ? json(nullptr) : json(read.setting_file_path)},
        {"weightline", int(c.weight_line)}}},
      {"quality control", {{"degreeofpol", c.degree_of_pol}, {"residual", c.qa_residual}, {"grid", int(c.qa_grid)}}},
      {"printing", {{"printerport", c.printer_port}}},
      {"printer_device", platform::printer_port_target(c.printer_port).empty()
                             ? json(nullptr)
                             : json(platform::printer_port_target(c.printer_port))},
      {"technical", {{"win3x", int(c.win3x)}}},
      {"bmp colors", palette},
      {"fit_settings",
       {{"nought", {s.a0, s.b0, s.skew_edge_ratio, s.step_edge_ratio, s.step_nought, s.tail_edge_ratio}},
        {"max", {s.max_a, s.max_b, s.w_max, s.max_tail, s.max_c}},
        {"min", {s.min_a, s.min_b, s.w_min, s.v_min, s.h_min}},
        {"n", {s.hold_a, s.hold_b, s.hold_width, s.tie_skew_edge, s.no_curvature, s.step_mode, s.tail_mode,
               s.width_mode}},
        {"sigma", {s.sigma_peak_search, s.sigma_residual_search, s.sigma_curvature, s.sigma_step, s.sigma_tail,
                   s.sigma_convergence}},
        {"limit", {s.f_min, s.epsilon, s.step_accuracy, s.accuracy_mode, s.max_iterations}}}},
      {"width_calibration",
       {{"fwhm1", pair(w.c1, w.w1)}, {"fwhm2", pair(w.c2, w.w2)}, {"a", w.a}, {"b", w.b}, {"source", w.source}}},
      {"energy_calibration",
       {{"energy1", pair(e.c1, e.e1)},
        {"ensigma1", pair(e.sigma_c1, e.sigma_e1)},
        {"energy2", pair(e.c2, e.e2)},
        {"ensigma2", pair(e.sigma_c2, e.sigma_e2)},
        {"ecal_mode", e.mode},
        {"gain", e.gain},
        {"offset", e.offset},
        {"source", e.source}}},
      {"corrections",
       {{"nonlinfile", read.settings.nonlinearity_file}, {"efficiencyfile", read.settings.efficiency_file}}},
      {"messages", messages},
  };
}

const char* on_off(bool v) { return v ? "on" : "off"; }

// Prints the values of settings_json for a reader. A setting added to one of the two has to be
// added to the other by hand.
void print_text(const config::Configuration& c, const config::ConfigurationRead& read, const fit::FitState& fit,
                const std::string& setting_name, const std::vector<std::string>& messages) {
  std::printf("Configuration file: %s\n", read.config_path ? read.config_path->c_str() : "(none found; defaults)");
  std::printf("Setting file:       %s\n", setting_name.c_str());
  // Asked for after the files have been read, so it shows the directory as it is now, not the one
  // run_settings noted at its start.
  std::printf("Current directory:  %s\n\n", platform::current_directory().c_str());
  if (!c.initial_path.empty()) std::printf("initialpath:        %s\n\n", c.initial_path.c_str());
  // spectrum_type is used as an index into the table of types without a test here, so it must
  // already be in range.
  std::printf("[qelt initial]\n  logdrawing    = %s\n  expanddrawing = %s\n  linedrawing   = %s\n"
              "  residual      = %s\n  dualoption    = %s\n  upperlogadj   = %g\n  spectrumtype  = %s (%d)\n",
              on_off(c.log_drawing), on_off(c.expand_drawing), on_off(c.line_drawing), on_off(c.fit_residual),
              on_off(c.dual_option), c.upper_log_adj, model::spectrum_types()[c.spectrum_type].name,
              c.spectrum_type);
  std::printf("[eval fit]\n  try = %d\n  auto = %s\n  fix = %s\n  roi = %s\n  peakadderror = %g\n"
              "  settingfile = %s\n  weightline = %s\n",
              c.fit_try, on_off(c.fit_auto), on_off(c.fit_fix), on_off(c.fit_roi), c.peak_add_error,
              read.setting_file_path.empty() ? "(none)" : read.setting_file_path.c_str(), on_off(c.weight_line));
  // Indexed directly by qa_residual, which must be 0, 1 or 2; a value of 1 prints "chi".
  static const char* const residual_names[] = {"none", "chi", "difference"};
  std::printf("[quality control]\n  degreeofpol = %d\n  residual = %s\n  grid = %s\n", c.degree_of_pol,
              residual_names[c.qa_residual], on_off(c.qa_grid));
  const std::string device = platform::printer_port_target(c.printer_port);
  std::printf("[printing]\n  printerport = LPT%d (%s)\n", c.printer_port,
              device.empty() ? "port not present" : device.c_str());
  std::printf("[technical]\n  win3x = %s\n", on_off(c.win3x));
  std::printf("[bmp colors]\n");
  // The name and the colour are matched by index alone, so both tables must keep the same order
  // for all 16 entries.
  for (int i = 0; i < 16; ++i)
    std::printf("  %-12s = %3d, %3d, %3d\n", config::colour_names()[i], c.palette[i].red, c.palette[i].green,
                c.palette[i].blue);
  std::printf("\nFit settings (experts rows)\n");
  // One label for each entry of all_settings_rows, in the same order. The loop runs over the rows,
  // so a new row needs a new label here or the index passes the end.
  static const char* const labels[] = {"Nought:", "Max   :", "Min   :", "N     :", "Sigma :", "Limit :"};
  for (std::size_t i = 0; i < fit::all_settings_rows.size(); ++i)
    std::printf("  %s %s\n", labels[i], fit::format_settings_row(fit.settings, fit::all_settings_rows[i]).c_str());
  const auto& w = fit.width;
  // The line gives the square of the width, so a root is still to be taken: with a = 3 and b =
  // 0.01, channel 600 has FWHM^2 = 9 and a FWHM of 3 channels.
  std::printf("\nWidth calibration (%s)\n  1. %.3f ch  FWHM %.3f ch\n  2. %.3f ch  FWHM %.3f ch\n"
              "  FWHM^2 = %.6g + %.6g * channel\n",
              w.source.c_str(), w.c1, w.w1, w.c2, w.w2, w.a, w.b);
  const auto& e = fit.energy;
  static const char* const modes[] = {"No energy", "Fixed  position", "Fitted position"};
  // Unlike the tables above, the mode is tested before it is used as an index, and "?" stands for
  // a value outside 0 to 2. In the last line a gain of 0.5 and an offset of 10 put channel 100 at
  // 60 keV.
  std::printf("Energy calibration (%s), mode %d (%s)\n  1. %.3f ± %.3f ch  %.3f ± %.3f keV\n"
              "  2. %.3f ± %.3f ch  %.3f ± %.3f keV\n  E = %.6g * channel + %.6g keV\n",
              e.source.c_str(), e.mode, (e.mode >= 0 && e.mode <= 2) ? modes[e.mode] : "?", e.c1, e.sigma_c1, e.e1,
              e.sigma_e1, e.c2, e.sigma_c2, e.e2, e.sigma_e2, e.gain, e.offset);
  // Printed as soon as one of the two names is set; the other then shows as ''.
  if (!read.settings.nonlinearity_file.empty() || !read.settings.efficiency_file.empty())
    std::printf("Corrections: nonlinearity '%s', efficiency '%s'\n", read.settings.nonlinearity_file.c_str(),
                read.settings.efficiency_file.c_str());
  std::printf("\nMessages:%s\n", messages.empty() ? " none" : "");
  for (const auto& m : messages) std::printf("  %s\n", m.c_str());
}

// Builds the state in layers: the defaults, then the configuration, then the file of --settings on
// top. Messages raised meanwhile are collected and become part of the output. Returns 2, without
// printing the settings, when a file named on the command line cannot be opened.
int run_settings(const SettingsOptions& o) {
  std::vector<std::string> messages;
  // Collects each message instead of showing it and answers OK at once, so reading never waits for
  // a reply. The handler holds a reference to the local messages, so the previous one has to be
  // back in place before this function returns.
  auto previous = platform::set_message_handler([&](int, const std::string& text, int) {
    messages.push_back(text);
    return platform::button_ok;
  });
  config::Configuration config;
  fit::FitState fit;
  config::ConfigurationRead read;
  const std::string startup = platform::current_directory();
  if (!o.config.empty()) {
    // A file named by --config must exist. Without the option a search that finds nothing is no
    // error, and the run is shown with the defaults.
    if (!platform::file_exists(o.config)) {
      // The previous handler comes back before the error is reported; otherwise the text would be
      // added to messages, which this return throws away, and the user would see nothing.
      platform::set_message_handler(previous);
      platform::report_message(platform::message_error, "Cannot open the configuration file '" + o.config + "'!");
      return 2;
    }
    read = config::read_configuration_file(o.config, config, fit);
  } else {
    read = config::read_configuration(startup, platform::program_directory(nullptr), config, fit);
  }
  // Added by hand because it is returned with the result and does not come through the handler; it
  // therefore stands after the messages raised during the read.
  if (!read.deferred_message.empty()) {
    messages.push_back(read.deferred_message);
  }
  std::string setting_name = read.setting_file_name;
  if (!o.settings.empty()) {
    fit::SettingFileRead sread;
    // Loads into the fit state that the configuration has already filled, so this must come second
    // for --settings to win.
    if (!fit::load_setting_file(o.settings, fit.settings, fit.width, fit.energy, &sread)) {
      platform::set_message_handler(previous);
      platform::report_message(platform::message_error, "Cannot open the setting file '" + o.settings + "'!");
      return 2;
    }
    setting_name = platform::file_name_of(o.settings);
    // The names of the correction files are taken from here, so they must come from the same file
    // as the fit settings. setting_file_path is left alone: if the configuration names a.set and
    // --settings names b.set, the heading shows b.set and the settingfile entry still a.set.
    read.settings = sread;
  }
  // All reading is done, so messages is complete and what follows only prints it.
  platform::set_message_handler(previous);
  if (o.json) {
    std::printf("%s\n", settings_json(config, read, fit, setting_name, messages).dump(2).c_str());
  } else {
    print_text(config, read, fit, setting_name, messages);
  }
  return 0;
}

void setup(CLI::App& app) {
  // Shared with the callback, because the parser writes into these members after setup has
  // returned.
  auto opts = std::make_shared<SettingsOptions>();
  CLI::App* cmd = app.add_subcommand("settings", "Show the configuration, fit settings and calibrations a run uses");
  cmd->add_option("--config", opts->config, "Read this file as the configuration file (qelt.ini)");
  cmd->add_option("--settings", opts->settings, "Then load this setting file (*.set)");
  cmd->add_flag("--json", opts->json, "Print one JSON object");
  cmd->callback([opts]() { cli::set_exit_status(run_settings(*opts)); });
}

const cli::RegisterCommand reg("settings", setup);

}  // namespace
