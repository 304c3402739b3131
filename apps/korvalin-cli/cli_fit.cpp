// korvalin-cli fit: the evaluation's region fit without a screen. Fits one
// region, every region from a channel to the end (what the Auto box does), the
// regions of interest, or integrates one peak; prints a peak table or the fit
// result JSON. Channels on the command line are counted from 1, as the program
// shows them; the JSON gives channels counted from 0.
#include <cmath>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_spectrum.h"
#include "model/calibration.h"
#include "fit/log_book.h"
#include "fit/region_driver.h"
#include "fit/setting_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "qa/efficiency.h"
#include "qa/efficiency_correction.h"
#include "qa/efficiency_file.h"
#include "model/peak_list.h"
#include "reports/report_output.h"
#include "config/configuration.h"
#include "platform/report_message.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/roi_file.h"

namespace {

// Values behind the fit options. setup() fills them and checks which combination was given;
// run_fit() layers the calibrations, opens a log book, runs the region driver, collects the stored
// regions as RegionLine rows, writes the reports while the log is still open, and prints a table
// or JSON. Optional members tell "not given" from a value, so that the configuration or the
// spectrum's limits can step in. Channels stay counted from 1 here and are converted in run_fit().
struct FitOptions {
  cli::SpectrumArgument spectrum;
  std::string config;
  std::string settings;
  bool auto_mode = false;
  std::optional<double> from;  // channel counted from 1
  std::optional<double> to;
  bool roi = false;
  std::string roi_file;
  bool integrate = false;
  std::optional<int> tries;
  bool fix = false;
  std::string energy;  // CH1:E1,CH2:E2
  std::string fwhm;    // CH1:W1,CH2:W2
  std::string log;
  std::string pkl, sho, csv, ptf;  // reports to write
  std::string efficiency;          // *.eff curve: the reports give intensities
  bool json = false;
};

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// "A:B,C:D" -> two pairs.
bool parse_points(const std::string& text, double& a1, double& b1, double& a2, double& b2) {
  // Exactly four conversions are wanted; a fifth means trailing characters. The finiteness tests
  // are needed because %lf also accepts "inf" and "nan".
  char tail = 0;
  return std::sscanf(text.c_str(), "%lf:%lf,%lf:%lf%c", &a1, &b1, &a2, &b2, &tail) == 4 && std::isfinite(a1) &&
         std::isfinite(b1) && std::isfinite(a2) && std::isfinite(b2);
}

// A temporary log book that is removed when the command ends.
class TemporaryLog {
 public:
  // Removal uses the error_code form, which reports failure without throwing, as a destructor must
  // not throw. Nothing is removed when make() has not created a file.
  ~TemporaryLog() {
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
    }
  }
  // Falls back to /tmp when the system names no temporary directory. Call it once per object: a
  // second call would overwrite path_, and the first file would then be left behind.
  std::optional<std::string> make() {
    std::error_code ec;
    const std::string dir = std::filesystem::temp_directory_path(ec).string();
    std::optional<std::string> path = platform::make_system_temp_file(ec ? std::string("/tmp") : dir);
    if (path) path_ = *path;
    return path;
  }

 private:
  std::string path_;
};

// A log book file whose device syncs are skipped: the temporary log book of a
// batch run is deleted when the command ends, so waiting for the disk between
// its ordered writes buys nothing (the writes themselves still go to the system).
class UnsyncedLogFile final : public fit::LogFile {
 public:
  // Takes ownership of the real file and forwards everything except sync() to it.
  explicit UnsyncedLogFile(std::unique_ptr<fit::LogFile> inner) : inner_(std::move(inner)) {}
  std::int64_t size() override { return inner_->size(); }
  bool read_at(std::int64_t offset, std::uint8_t* data, std::size_t n) override {
    return inner_->read_at(offset, data, n);
  }
  bool write_at(std::int64_t offset, const std::uint8_t* data, std::size_t n) override {
    return inner_->write_at(offset, data, n);
  }
  bool truncate(std::int64_t size) override { return inner_->truncate(size); }
  // Claims success without passing the call on. That is acceptable only for a log that is deleted
  // afterwards, so run_fit() does not use this wrapper for a log named with --log.
  bool sync() override { return true; }

 private:
  std::unique_ptr<fit::LogFile> inner_;
};

// One row of the result. The energy members mean something only when has_energy is set;
// result_json() writes 0.0 and print_table() a dash otherwise.
struct PeakLine {
  double position, position_sigma;  // channels counted from 0
  bool has_energy;
  double energy, energy_sigma;
  double fwhm, fwhm_sigma, amplitude, area, area_sigma;
};

// A copy of what the output needs from a stored region, so printing no longer depends on the log
// book, which is closed by then.
struct RegionLine {
  int il, ir;
  double chi2r, chi2_limit;
  std::vector<PeakLine> peaks;
  int attempts = 0;        // fit attempts of the region (0: integrated, not fitted)
  std::string exit;        // the minimiser's exit in the kept attempt ("none" when integrated)
};

// Turns a stored block into a row. half_offset is 0 for an ordinary region and the channel count
// for the second half of a paired one.
RegionLine region_line(const fit::RegionBlock& b, const fit::FitSummary& summary,
                       const model::EnergyCalibration& energy, int half_offset) {
  // The values are matched to the members by position, so a change to the order in RegionLine must
  // be repeated here. Zero attempts means that the region was integrated, and there is no
  // minimiser exit to name.
  RegionLine r{b.region.il, b.region.ir, b.region.chi2r, b.region.chi2_limit, {}, summary.attempts,
               summary.attempts > 0 ? fit::minimise_exit_name(summary.exit) : "none"};
  for (const fit::PeakResult& p : b.peaks) {
    // The calibration counts from the start of a half, so the offset is taken off for the energy
    // only. With 4096 channels per half, a peak at 4196 gets the energy of channel 100, while its
    // stored position remains 4196.
    const model::EnergyValue e = model::energy_of(energy, p.position - half_offset, p.sigma_position);
    r.peaks.push_back({p.position, p.sigma_position, e.exists, e.energy, e.sigma, p.fwhm, p.sigma_fwhm, p.amplitude,
                       p.area, p.sigma_area});
  }
  return r;
}

nlohmann::json result_json(const model::Spectrum& s, const std::vector<RegionLine>& regions, double fit_seconds) {
  using nlohmann::json;
  json list = json::array();
  for (const RegionLine& r : regions) {
    json peaks = json::array();
    for (const PeakLine& p : r.peaks)
      peaks.push_back({{"position", p.position},
                       {"position_unc", p.position_sigma},
                       {"energy", p.has_energy ? p.energy : 0.0},
                       {"energy_unc", p.has_energy ? p.energy_sigma : 0.0},
                       {"fwhm", p.fwhm},
                       {"fwhm_unc", p.fwhm_sigma},
                       {"amplitude", p.amplitude},
                       {"area", p.area},
                       {"area_unc", p.area_sigma}});
    // il, ir and the peak positions go out counted from 0, unlike in the table.
    list.push_back({{"il", r.il},
                    {"ir", r.ir},
                    {"chi2r", r.chi2r},
                    {"chi2_limit", r.chi2_limit},
                    {"attempts", r.attempts},
                    {"exit", r.exit},
                    {"peaks", peaks}});
  }
  // `seconds` is the spectrum's live time; `fit_seconds` the processor time of the fit.
  const double seconds = s.has_header ? s.header.live_time_cs() / 100.0 : 0.0;
  return json{{"spectrum", s.display_name}, {"channels", s.channels},   {"seconds", seconds},
              {"fit_seconds", fit_seconds}, {"regions", list}};
}

// Adds 1 to each channel it shows, since rows are held counted from 0. The calibration is printed
// in both countings, because its gain and offset apply to channels counted from 0.
void print_table(const model::Spectrum& s, const model::EnergyCalibration& energy, const model::WidthCalibration& width,
                 const std::vector<RegionLine>& regions, const fit::DriverState& state, bool auto_mode) {
  std::printf("Spectrum: %s (%d channels", s.display_name.c_str(), s.channels);
  // Live time is held in hundredths of a second; it is left out when the spectrum has no header or
  // the time is not positive.
  if (s.has_header && s.header.live_time_cs() > 0) std::printf(", live time %.2f s", s.header.live_time_cs() / 100.0);
  std::printf(")\n");
  if (model::has_energy(energy))
    std::printf("Energy:   E = %.6g * channel %+.6g keV (channels counted from 1: E = %.6g * (ch - 1) %+.6g)\n",
                energy.gain, energy.offset, energy.gain, energy.offset);
  else
    std::printf("Energy:   none (give --energy CH1:E1,CH2:E2, or a setting file with an energy mode)\n");
  std::printf("Width:    FWHM^2 = %.6g + %.6g * channel (%s)\n\n", width.a, width.b, width.source.c_str());
  std::printf("Region    Channels       chi2r/limit   Energy keV             Channel              "
              "FWHM ch         Area counts\n");
  int peaks = 0, over = 0, number = 0;
  for (const RegionLine& r : regions) {
    ++number;
    const bool bad = r.chi2r > r.chi2_limit;
    over += bad ? 1 : 0;
    char head[64];
    std::snprintf(head, sizeof head, "%4d  %6d - %-6d %6.2f/%-5.2f%c", number, r.il + 1, r.ir + 1, r.chi2r,
                  r.chi2_limit, bad ? '*' : ' ');
    // The region's own columns are printed beside its first peak only. A region without peaks
    // therefore prints no row, though it still counts in the totals below.
    bool first = true;
    for (const PeakLine& p : r.peaks) {
      ++peaks;
      // The filler is 21 characters wide, as is the formatted energy (10 + 4 + 7), so the columns
      // after it stay aligned when there is no calibration.
      char e[40] = "          -          ";
      if (p.has_energy) std::snprintf(e, sizeof e, "%10.3f +- %-7.3f", p.energy, p.energy_sigma);
      std::printf("%-38s %s %10.3f +- %-7.3f %6.3f +- %-6.3f %10.0f +- %-8.0f\n", first ? head : "", e,
                  p.position + 1.0, p.position_sigma, p.fwhm, p.fwhm_sigma, p.area, p.area_sigma);
      first = false;
    }
  }
  std::printf("\n%d region%s, %d peak%s; %d region%s above the chi-square limit (*)\n", number,
              number == 1 ? "" : "s", peaks, peaks == 1 ? "" : "s", over, over == 1 ? "" : "s");
  if (auto_mode) {
    // last_ir is read only when the driver has stored a region. The last message tells why the
    // automatic run ended, if it left one.
    if (state.has_region)
      std::printf("Auto fitted up to channel %d of %d", state.last_ir + 1, s.channels);
    else
      std::printf("Auto stored no region");
    if (!state.last_message.empty()) std::printf("; it ended with \"%s\"", state.last_message.c_str());
    std::printf("\n");
  }
}

// Later sources override earlier ones: configuration, spectrum, setting file, command line points.
// Changing that order changes which calibration wins. The exit status is 2 for misuse, 1 for an
// unusable efficiency file, an output that failed or a region that was not stored, and the
// reader's status for a spectrum that cannot be read.
int run_fit(const FitOptions& o) {
  // Configuration, then the spectrum (its calibration is handed over), then the
  // setting file and the calibration points given on the command line.
  config::Configuration config;
  fit::FitState fit_state;
  // A configuration file named explicitly has to exist. The search without --config may find
  // nothing, and the run goes on regardless.
  if (!o.config.empty()) {
    if (!platform::file_exists(o.config)) {
      error("Cannot open the configuration file '" + o.config + "'!");
      return 2;
    }
    (void)config::read_configuration_file(o.config, config, fit_state);
  } else {
    (void)config::read_configuration(platform::current_directory(), platform::program_directory(nullptr), config,
                                    fit_state);
  }
  model::Spectrum s;
  model::reset_spectrum(s, config.dual_option, config.spectrum_type);
  // A spectrum that cannot be read exits 1 as every subcommand; misuse exits 2.
  if (const cli::SpectrumArgumentStatus status = cli::read_spectrum_argument(o.spectrum, s, &fit_state.energy,
                                                                             &fit_state.width);
      status != cli::spectrum_read)
    return status;
  // Loaded after the spectrum so that its width and energy settings replace those the spectrum
  // brought along.
  if (!o.settings.empty() &&
      !fit::load_setting_file(o.settings, fit_state.settings, fit_state.width, fit_state.energy)) {
    error("Cannot open the setting file '" + o.settings + "'!");
    return 2;
  }
  if (!o.energy.empty()) {
    model::EnergyCalibration& e = fit_state.energy;
    double c1 = 0, e1 = 0, c2 = 0, e2 = 0;
    if (!parse_points(o.energy, c1, e1, c2, e2) || c1 == c2) {
      error("--energy needs two points CH1:E1,CH2:E2 at different channels, not '" + o.energy + "'!");
      return 2;
    }
    // Calibration points are held counted from 0. "101:60,1101:560" becomes channels 100 and 1100,
    // which gives a gain of 0.5 keV per channel and an offset of 10 keV.
    e.c1 = c1 - 1.0;
    e.e1 = e1;
    e.c2 = c2 - 1.0;
    e.e2 = e2;
    // Points from the command line carry no uncertainty. Without this, sigmas from an earlier
    // calibration would stay attached to the new points.
    e.sigma_c1 = e.sigma_c2 = e.sigma_e1 = e.sigma_e2 = 0.0;
    // A mode set by an earlier source is kept; only "none" is changed, as the points would
    // otherwise have no effect.
    if (e.mode == model::energy_none) e.mode = model::energy_fixed;
    e.source = "command line";
    model::set_energy_points(e);
    // Tested after the gain has been derived from the points. A falling scale is refused, and the
    // negated comparison catches NaN as well.
    if (!(e.gain > 0.0)) {
      error("--energy '" + o.energy + "' gives no rising energy scale!");
      return 2;
    }
  }
  if (!o.fwhm.empty()) {
    // set_width_points() does its own checking and its refusal is reported as misuse. The source
    // label is changed only once the points have been accepted.
    double c1 = 0, w1 = 0, c2 = 0, w2 = 0;
    if (!parse_points(o.fwhm, c1, w1, c2, w2) ||
        !model::set_width_points(fit_state.width, c1 - 1.0, w1, c2 - 1.0, w2)) {
      error("--fwhm needs two points CH1:W1,CH2:W2 at different channels with the FWHM growing, not '" + o.fwhm +
            "'!");
      return 2;
    }
    fit_state.width.source = "command line";
  }
  // The efficiency correction as "Eff. corr./Load" switches it on: it needs an
  // energy calibration.
  qa::LoadedEfficiency efficiency;
  // Has to come after the calibration is settled, because the energy scale may come from the
  // spectrum, the setting file or --energy. The curve is read before that test, so a bad file is
  // reported first.
  if (!o.efficiency.empty()) {
    qa::EfficiencyCurve curve;
    if (!qa::read_efficiency_curve(o.efficiency, curve)) {
      error("Illegal efficiency file!\n(" + o.efficiency + ")");
      return 1;
    }
    if (!model::has_energy(fit_state.energy)) {
      error("Efficiency: No energy calibration");
      return 2;
    }
    efficiency.load(curve, platform::file_name_of(o.efficiency));
  }

  // The region to fit, counted from 0.
  const int last = s.channels - 1;
  // Rounds the shown channel to the nearest whole one and then counts from 0: 100.4 becomes 99 and
  // 100.6 becomes 100.
  const auto channel = [&](double shown) { return static_cast<int>(std::lround(shown)) - 1; };
  int il = o.from ? channel(*o.from) : 0;
  int ir = o.to ? channel(*o.to) : last;
  if (il < 0 || il > last || ir < 0 || ir > last) {
    error("Channels must lie between 1 and " + std::to_string(s.channels) + "!");
    return 2;
  }
  // An ROI file that cannot be read ends the run here. Without a name the path is derived from the
  // spectrum's own path and display name.
  if (o.roi) {
    const std::string roi_path =
        o.roi_file.empty() ? spectrum::roi_file_path_for(s.path, s.display_name) : o.roi_file;
    if (spectrum::load_roi_file(roi_path, s.rois) != spectrum::RoiFileStatus::done) {
      error("Cannot read the ROI file '" + roi_path + "'!");
      return 2;
    }
  }

  // The log book: the one named, or a temporary one.
  TemporaryLog temporary;
  std::string log_path = o.log;
  if (log_path.empty()) {
    const std::optional<std::string> made = temporary.make();
    if (!made) {
      error("Cannot create a temporary log book!");
      return 2;
    }
    log_path = *made;
  }
  model::PeakList peaks;
  // Declared after the temporary file's owner and therefore destroyed before it: the log is gone
  // before its file is removed, on early returns too.
  fit::LogBook log;
  fit::LogStatus opened = fit::LogStatus::ok;
  if (o.log.empty()) {
    std::unique_ptr<fit::LogFile> file = fit::open_log_file(log_path, true);
    // For dual spectra the log is told the length of one half, otherwise 0. If the temporary file
    // cannot be opened directly, the log opens it by path, and its status supplies the error
    // message.
    opened = file ? log.open(std::make_unique<UnsyncedLogFile>(std::move(file)), log_path, s.dual ? s.channels : 0, peaks)
                  : log.open(log_path, true, s.dual ? s.channels : 0, peaks);
  } else {
    opened = log.open(log_path, false, s.dual ? s.channels : 0, peaks);
  }
  if (opened != fit::LogStatus::ok) {
    error(fit::log_status_message(opened, log_path));
    return 2;
  }
  // An incomplete last entry has been dropped while opening. That is worth a warning, but the log
  // can be used and the run goes on.
  if (log.open_summary().discarded_bytes > 0)
    platform::report_message(platform::message_warning, "The last fit in '" + platform::file_name_of(log_path) +
                                                            "' was not stored completely and has been removed!");

  std::vector<fit::StoredRegion> stored;
  fit::FitEnvironment env{s, fit_state.settings, fit_state.width, fit_state.energy, peaks, log, config.weight_line};
  // The driver calls this for each region it stores, and the copies outlive the fit. They include
  // regions that may no longer be active at the end, which is why the list is filtered against the
  // log below.
  env.region_stored = [&](const fit::StoredRegion& r) { stored.push_back(r); };
  fit::DriverState state;
  fit::RegionOptions options;
  // --try replaces the configured number of attempts. --fix can only switch the setting on: if the
  // configuration has it on, the command line cannot turn it off.
  options.tries = o.tries.value_or(config.fit_try);
  options.fix = o.fix || config.fit_fix;
  // ROI fitting counts as an automatic run as well, so the first argument is set for either
  // option.
  options.mode = fit::region_mode(o.auto_mode || o.roi, o.roi, o.integrate);
  // The width is taken no lower than channel 2, even when the region starts at channel 0 or 1.
  const double fwhm = fit::region_fwhm(fit_state.width, std::max(il, 2));
  // std::clock() measures processor time, so waiting for the disk does not count as it would with
  // a wall clock.
  const std::clock_t fit_started = std::clock();
  (void)fit::fit_region_command(env, state, il, ir, fwhm, options);
  const double fit_seconds = static_cast<double>(std::clock() - fit_started) / CLOCKS_PER_SEC;

  // The regions of this run still active in the log book, in channel order.
  std::vector<RegionLine> lines;
  const auto is_active = [&](std::int32_t offset) { return log.find_region(offset) >= 0; };
  // The two halves of a pair are looked up separately, since each has its own offset in the log
  // and one may be active without the other. The second half is passed with the channel count as
  // its offset for the energies.
  for (const fit::StoredRegion& r : stored) {
    if (is_active(r.offset)) lines.push_back(region_line(r.block, r.summary, fit_state.energy, 0));
    if (r.paired && is_active(r.second_offset))
      lines.push_back(region_line(r.second, r.summary, fit_state.energy, s.channels));
  }
  // A stable sort leaves regions with the same left channel in the order in which they were
  // stored.
  std::stable_sort(lines.begin(), lines.end(), [](const RegionLine& a, const RegionLine& b) { return a.il < b.il; });

  // The reports, from the log book as the Report menu writes them.
  bool reports_ok = true;
  // Takes the log and peak list as they stand after the fit, so the reports must be written before
  // log.close() below. The log's name is left empty for a temporary book, whose file will not
  // outlast the run.
  reports::ReportInputs in{s,
                           log,
                           peaks,
                           fit_state.energy,
                           fit_state.settings,
                           efficiency,
                           "",
                           o.log.empty() ? std::string() : platform::file_name_of(o.log),
                           config.weight_line,
                           std::time(nullptr)};
  // An empty path means that the report was not asked for, and a missing kind selects the Sampo
  // writer used for --ptf. Having nothing to report is only a warning and leaves the exit status
  // alone. A write error is remembered, so the remaining reports are still tried and the run ends
  // with 1.
  const auto report = [&](const std::string& path, std::optional<reports::TextReport> kind) {
    if (path.empty()) return;
    const reports::ReportStatus st =
        kind ? reports::write_report_file(*kind, in, path) : reports::write_sampo_report(in, path);
    if (st == reports::ReportStatus::nothing_to_report)
      platform::report_message(platform::message_warning, "No fitted peaks: '" + path + "' is not written.");
    if (st == reports::ReportStatus::io_error) reports_ok = false;
  };
  report(o.pkl, reports::TextReport::peak_list);
  report(o.sho, reports::TextReport::short_list);
  report(o.csv, reports::TextReport::csv);
  report(o.ptf, std::nullopt);

  const fit::LogStatus closed = log.close(false, peaks);
  if (o.json)
    std::printf("%s\n", result_json(s, lines, fit_seconds).dump(2).c_str());
  else
    print_table(s, fit_state.energy, fit_state.width, lines, state, options.mode == fit::RegionMode::automatic);
  // Checked after printing, so the results reach stdout even if the log could not be closed
  // properly. For a temporary log the failure does not matter, as the file is removed anyway.
  if (closed != fit::LogStatus::ok && !o.log.empty()) {
    error(fit::log_status_message(closed, log_path));
    return 1;
  }
  // A region the log book refused is missing from the log and the reports.
  if (state.regions_not_stored > 0) {
    error(std::to_string(state.regions_not_stored) + (state.regions_not_stored == 1 ? " region was" : " regions were") +
          " fitted but could not be stored in the log book!");
    return 1;
  }
  return reports_ok ? 0 : 1;
}

void setup(CLI::App& app) {
  // The callback holds a copy of this pointer, because the parser stores into the members after
  // setup() has returned.
  auto opts = std::make_shared<FitOptions>();
  CLI::App* cmd = app.add_subcommand(
      "fit", "Fit peaks: one region, every region from a channel on (--auto), the ROIs, or integrate one peak");
  cli::add_spectrum_options(*cmd, opts->spectrum);
  cmd->add_option("--config", opts->config, "Read this file as the configuration file (qelt.ini)");
  cmd->add_option("--settings", opts->settings, "Load this setting file (*.set) after the spectrum");
  auto* auto_flag = cmd->add_flag("--auto", opts->auto_mode, "Fit region after region from --from (default 1) to the end");
  auto* from = cmd->add_option("--from", opts->from, "First channel of the region (counted from 1)");
  auto* to = cmd->add_option("--to", opts->to, "Last channel of the region (counted from 1)");
  // expected(0, 1) lets --roi stand without a file name. The string cannot then tell whether the
  // option was given, so the callback sets opts->roi from the option's count.
  auto* roi = cmd->add_option("--roi", opts->roi_file, "Fit the regions of interest of FILE.roi (default: the spectrum's .roi)")
                  ->expected(0, 1);
  auto* integrate = cmd->add_flag("--integrate", opts->integrate, "Integrate the peak between --from and --to");
  cmd->add_option("--try", opts->tries, "Fit attempts per region (default: the configuration's try)")
      ->check(CLI::Range(1, 100));
  cmd->add_flag("--fix", opts->fix, "Keep the region's boundaries (at most 201 channels)");
  cmd->add_option("--energy", opts->energy, "Energy calibration through two points CH1:E1,CH2:E2 (keV)");
  cmd->add_option("--fwhm", opts->fwhm, "Width calibration through two points CH1:W1,CH2:W2 (FWHM in channels)");
  cmd->add_option("--log", opts->log, "Append the fitted regions to this log book (else a temporary one)");
  cmd->add_option("--pkl", opts->pkl, "Write the peak list (PKL) of the fitted peaks to this file");
  cmd->add_option("--sho", opts->sho, "Write the short list (SHO) to this file");
  cmd->add_option("--csv", opts->csv, "Write the comma-separated report to this file");
  cmd->add_option("--ptf", opts->ptf, "Write the binary peak table (PTF) and the spectrum beside it (.spe)");
  cmd->add_option("--efficiency", opts->efficiency,
                  "Efficiency curve (*.eff): the reports give intensities (area over efficiency)");
  cmd->add_flag("--json", opts->json, "Print the fit result as JSON");
  // An automatic run goes on to the end of the spectrum, so an upper limit or a single integration
  // contradicts it. The parser refuses these pairs before the callback runs; --auto with --from
  // remains allowed.
  auto_flag->excludes(to)->excludes(integrate);
  roi->excludes(auto_flag)->excludes(integrate)->excludes(to);
  cmd->callback([opts, auto_flag, from, to, roi, integrate]() {
    opts->roi = roi->count() > 0;
    // A region needs both ends here, although run_fit() has defaults for each. --from alone is
    // enough only with --auto.
    const bool region = from->count() > 0 && to->count() > 0;
    if (integrate->count() > 0 && !region) {
      platform::report_message(platform::message_error, "--integrate needs --from and --to!");
      cli::set_exit_status(2);
      return;
    }
    // By now --integrate has its two channels, so what is left to refuse is a command line that
    // names no mode and no complete region.
    if (auto_flag->count() == 0 && !opts->roi && !region) {
      platform::report_message(platform::message_error, "Give --auto, --from CH --to CH, --roi or --integrate --from CH --to CH!");
      cli::set_exit_status(2);
      return;
    }
    cli::set_exit_status(run_fit(*opts));
  });
}

// Registers the subcommand during static initialisation, before the command line is parsed.
const cli::RegisterCommand reg("fit", setup);

}  // namespace
