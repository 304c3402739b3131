// korvalin-cli identify: the nuclide identification of a peak list against a
// binary gamma library (the standard one by default), with the interactive
// program's analysis and report writer. Prints the nuclides by Q and the
// matches of every peak, or JSON with --json.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli_commands.h"
#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification.h"
#include "nuclide_id/identification_report.h"
#include "nuclide_id/identification_settings.h"
#include "nuclide_id/peak_input.h"
#include "platform/paths.h"
#include "platform/report_message.h"

namespace {

// Filled by the command line options that setup binds to these fields, then read once by run. An
// empty string means the option was not given: no library means Standard.BHL, no settings file
// keeps the defaults, no report or csv path writes no such file. cooling_days is optional rather
// than a plain number because 0 days is a valid request and must differ from no request.
struct IdentifyOptions {
  std::string peak_list;
  std::string library;
  std::string method = "NAA";
  std::string settings;
  std::optional<double> cooling_days;
  std::string report, csv;
  bool json = false;
};

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// Builds the JSON from two sources: the peaks and their matches come from id, the Q values and
// line counts from the nuclides in lib. It therefore has to run after run_analysis and before
// unload_library.
nlohmann::json result_json(const nuclide_id::Identification& id, const nuclide_id::GammaLibrary& lib) {
  using nlohmann::json;
  json peaks = json::array();
  for (std::size_t i = 0; i < id.peaks.size(); ++i) {
    const nuclide_id::AnalysisPeak& p = id.peaks[i];
    json matches = json::array();
    for (const nuclide_id::MatchEntry& e : id.matches.entries) {
      // Match entries number the peaks from 1 while the vector counts from 0, so entry number 1
      // belongs to peaks[0]. The whole match list is scanned again for each peak, so the entries
      // need not be grouped by peak.
      if (e.peak != i + 1) continue;
      json m = {{"type", std::string(1, e.type)}, {"p", e.p}, {"z", e.z}};
      // The code is looked up as a nuclide only for type 'f'. Other types get an explicit null, so
      // the key is present in every match.
      m["nuclide"] = e.type == 'f' ? json(nuclide_id::nuclide_name(e.code)) : json(nullptr);
      matches.push_back(m);
    }
    // Highest P first. The sort is stable, so matches with equal P keep the order of the match
    // list, and the first one is the match that print_table shows as best.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const json& a, const json& b) { return a["p"].get<double>() > b["p"].get<double>(); });
    peaks.push_back({{"energy", p.energy}, {"area", p.area}, {"identified", p.identified()}, {"matches", matches}});
  }
  // Holds pointers into lib.nuclides, so the library itself keeps its order. They stay valid only
  // while that vector is neither changed nor unloaded.
  std::vector<const nuclide_id::LibraryNuclide*> order;
  // Nuclides with a negative Q are left out. The Q cut-off of the settings is not applied here, so
  // the JSON can list nuclides that the printed table omits.
  for (const nuclide_id::LibraryNuclide& n : lib.nuclides)
    if (n.q >= 0.0) order.push_back(&n);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->q > b->q; });
  json nuclides = json::array();
  for (const nuclide_id::LibraryNuclide* n : order)
    nuclides.push_back({{"name", n->record.display_name()},
                        {"q", n->q},
                        {"lines_in_range", n->in_range_lines},
                        {"lines_matched", nuclide_id::found_lines(id, n->record.code)}});
  return {{"method", nuclide_id::method_name(lib.kind)}, {"peaks", peaks}, {"nuclides", nuclides}};
}

// Takes the settings as well as the result, because the energy range in the heading and the Q
// cut-off of the nuclide table come from there. Like result_json it needs the library still
// loaded.
void print_table(const nuclide_id::Identification& id, const nuclide_id::GammaLibrary& lib,
                 const nuclide_id::IdentificationSettings& s) {
  std::printf("%s: %zu peaks, %u of %u library lines in %g - %g keV\n", nuclide_id::method_name(lib.kind),
              id.peaks.size(), lib.lines_in_range, lib.line_count, s.lower, s.upper);
  std::vector<const nuclide_id::LibraryNuclide*> order;
  for (const nuclide_id::LibraryNuclide& n : lib.nuclides) order.push_back(&n);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->q > b->q; });
  std::printf("\n  Nuclide        Q   lines in range/matched\n");
  for (const nuclide_id::LibraryNuclide* n : order) {
    // The list is sorted by falling Q, so the first nuclide below the cut-off ends the table. With
    // a cut-off of 0.3 and Q values 0.9, 0.5, 0.2 and 0.1, two rows are printed and the loop stops
    // at 0.2.
    if (!(n->q >= s.q_cut_off)) break;
    std::printf("  %-7s    %.3f   %3d/%d\n", n->record.display_name().c_str(), n->q, n->in_range_lines,
                nuclide_id::found_lines(id, n->record.code));
  }
  std::printf("\n  Peak   Energy [keV]      Area   Best match\n");
  for (std::size_t i = 0; i < id.peaks.size(); ++i) {
    // Stays null for a peak without matches, which is then printed as "-". The strict comparison
    // below lets the earlier entry win when two have the same P.
    const nuclide_id::MatchEntry* best = nullptr;
    for (const nuclide_id::MatchEntry& e : id.matches.entries)
      if (e.peak == i + 1 && (!best || e.p > best->p)) best = &e;
    std::string what = "-";
    if (best) {
      // The meaning of the other fields depends on the type: 'f' uses code, while 'k' uses first
      // as the number of the parent peak and second to tell single escape (1) from double escape.
      // Every type not listed is printed as a sum, naming only its first peak.
      switch (best->type) {
        case 'f': what = nuclide_id::nuclide_name(best->code); break;
        case 'k': what = std::string(best->second == 1 ? "SE" : "DE") + " of peak " + std::to_string(best->first); break;
        case 'A': what = "annihilation"; break;
        default: what = "sum of peak " + std::to_string(best->first); break;
      }
      char p[32];
      std::snprintf(p, sizeof p, " (P=%.3f)", best->p);
      what += p;
    }
    // The row number is i + 1, the same numbering that "of peak N" uses, so a reader can follow an
    // escape or sum to its parent row.
    std::printf("  %4zu %12.3f %11.0f   %s\n", i + 1, id.peaks[i].energy, id.peaks[i].area, what.c_str());
  }
}

// Returns the exit status: 2 when an argument is unusable, 1 when a file, the analysis or a report
// fails, 0 otherwise. The argument checks come first, so a mistyped option is refused before any
// library or peak list is opened.
int run(const IdentifyOptions& o) {
  int method = 0;
  if (o.method == "NAA" || o.method == "naa")
    method = nuclide_id::method_naa_thermal;
  else if (o.method == "PGAA" || o.method == "pgaa")
    method = nuclide_id::method_pgaa;
  else {
    error("--method must be NAA or PGAA, not '" + o.method + "'!");
    return 2;
  }
  // The finite test is needed besides the range test, since infinity is also at least 0. A cooling
  // time of exactly 0 is accepted.
  if (o.cooling_days && !(std::isfinite(*o.cooling_days) && *o.cooling_days >= 0.0)) {
    error("--cooling needs a number of days of at least 0!");
    return 2;
  }
  // Set by peak_kind_of from the path and handed on to the reader below, so the file is read as
  // the kind accepted here.
  qa::PeakFileKind kind;
  if (!nuclide_id::peak_kind_of(o.peak_list, kind)) {
    error("Cannot tell the kind of peak list '" + o.peak_list + "' (use .pkl, .sho, .ptf or .asc)!");
    return 2;
  }
  std::string library = o.library;
  if (library.empty()) {
    library = platform::find_program_file(platform::program_directory(nullptr), "Standard.BHL");
    if (library.empty()) {
      error("Cannot open Binary Korvalin Library!");
      return 1;
    }
  }

  nuclide_id::GammaLibrary lib;
  const std::string temp_dir = platform::temp_directory_from_environment();
  if (!nuclide_id::load_library(lib, library, method, temp_dir, false, 0.0, 0.0)) return 1;

  nuclide_id::PeakListInput input;
  const nuclide_id::PeakInputStatus read = nuclide_id::read_identification_peaks(o.peak_list, kind, input);
  if (read == nuclide_id::PeakInputStatus::unreadable) {
    error("Cannot read peak list '" + o.peak_list + "'!");
    return 1;
  }
  // No message is given at this point for an empty list, only the exit status 1.
  if (read == nuclide_id::PeakInputStatus::empty) return 1;

  nuclide_id::IdentificationSettings settings;
  nuclide_id::Identification id;
  const double live_time = input.measurement.live_time;
  // The order matters from here on: prepare_peaks works with the still default settings, the
  // settings file is loaded next, and --cooling is applied last so that it overrides a cooling
  // time from the file.
  if (!nuclide_id::prepare_peaks(id, input.peaks, live_time, settings, lib)) return 1;
  if (!o.settings.empty() &&
      nuclide_id::load_settings_file(o.settings, settings, lib) != nuclide_id::SettingsLoad::loaded)
    return 1;
  if (o.cooling_days) {
    // Days become seconds and then the unit of the settings, so this must follow the settings
    // file, which may choose another unit. With a unit of 3600 seconds, 2 days give 172800 / 3600
    // = 48. The recompute that follows has to come before the analysis, so that values derived
    // from the cooling time match the new one.
    settings.cooling_time = *o.cooling_days * 86400.0 / nuclide_id::unit_seconds(settings.time_unit);
    settings.recompute();
  }
  if (!nuclide_id::run_analysis(id, lib, settings, live_time)) {
    error("The analysis could not be made!");
    return 1;
  }

  // Shared by the long and the comma-separated report. The context is built anew on each call, so
  // the time in a report is that of its own writing.
  const auto write_report = [&](const std::string& path, bool csv) {
    nuclide_id::ReportContext context;
    context.peak_list_name = platform::file_name_of(o.peak_list);
    context.dual = input.measurement.dual;
    context.true_time = input.measurement.true_time;
    // Copied only when the measurement is flagged as having a name; otherwise the context keeps
    // its default.
    if (input.measurement.has_nonlinearity_name) context.nonlinearity_name = input.measurement.nonlinearity_name;
    context.when = nuclide_id::local_now();
    if (!nuclide_id::write_identification_report(path, id, lib, settings, context, csv)) {
      error("Sorry, I/O error on report file!");
      return false;
    }
    return true;
  };
  // A failed report does not stop the run: the result is still printed and the failure shows up
  // only in the exit status.
  bool reports_ok = true;
  if (!o.report.empty()) reports_ok = write_report(o.report, false);
  // The call stands on the left of && so that it is made even when reports_ok is already false.
  if (!o.csv.empty()) reports_ok = write_report(o.csv, true) && reports_ok;

  if (o.json)
    std::printf("%s\n", result_json(id, lib).dump(2).c_str());
  else
    print_table(id, lib, settings);
  // Must stay after the reports and the printing, which all read nuclides from lib.
  nuclide_id::unload_library(lib);
  return reports_ok ? 0 : 1;
}

// Declares the subcommand and binds its options. They live in a shared pointer because CLI11
// stores the parsed values after setup has returned; the copy held by the callback keeps them
// alive until run has used them.
void setup(CLI::App& app) {
  auto opts = std::make_shared<IdentifyOptions>();
  CLI::App* cmd = app.add_subcommand("identify", "Identify the nuclides of a peak list with a binary gamma library");
  cmd->add_option("PEAKLIST", opts->peak_list, "Peak list (*.pkl, *.sho, *.ptf, *.asc) with energies and areas")
      ->required();
  cmd->add_option("--library", opts->library, "Binary gamma library (default: Standard.BHL of the program)");
  cmd->add_option("--method", opts->method, "NAA (default) or PGAA");
  cmd->add_option("--settings", opts->settings, "Load this identification setting file (*.nus)");
  cmd->add_option("--cooling", opts->cooling_days, "Cooling time in days (for the half-life exclusion)");
  auto* report = cmd->add_option("--report", opts->report, "Write the long report (*.nur)");
  auto* csv = cmd->add_option("--csv", opts->csv, "Write the comma-separated report (*.csv)");
  // CLI11 then refuses a command line with both options, so one call writes at most one report
  // file.
  report->excludes(csv);
  cmd->add_flag("--json", opts->json, "Print the result as JSON");
  cmd->callback([opts]() { cli::set_exit_status(run(*opts)); });
}

// Exists for its constructor, which runs during static initialization and hands over setup.
// Nothing else in this namespace refers to setup.
const cli::RegisterCommand registered("identify", setup);

}  // namespace
