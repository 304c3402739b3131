// korvalin-cli resolution [--database FILE] (--each LIST | --sets NUC[,NUC...]=LIST)...
//                          [--identification S] [--linear] [--json] [--save OUT.fwh] [--report OUT] [--plot OUT.png]
// The resolution module without a screen: every --each loads a peak list as
// "Load Each" does, every --sets as "Load Sets" does with those nuclides, in
// the order given; W = sqrt(A + B E) is fitted to all points. Prints the Short
// report (or JSON), and can save the *.fwh file, append a report and draw the
// module's screen into a PNG.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_qa.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "qa/curve_panels.h"
#include "qa/resolution.h"

namespace cli {

namespace {

struct ResolutionOptions {
  std::string database;
  std::vector<std::string> each, sets;
  int identification = 10;
  bool linear = false;
  bool json = false;
  std::string save, report, plot;
};

// One --each or --sets as met on the command line. The argument is a bare path for --each and the
// whole NUC[,NUC...]=LIST text for --sets.
struct Load {
  bool each = false;
  std::string argument;
};

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// Needs a module whose fit has succeeded, since the curve, the range and the order of the points
// all come from m.fit. ordered_json prints the keys in the order they are added here.
nlohmann::ordered_json result_json(const qa::ResolutionModule& m) {
  using nlohmann::ordered_json;
  const qa::ResolutionCurve& c = m.fit.curve;
  ordered_json points = ordered_json::array();
  for (const qa::ResolutionFit::PointRef& r : m.fit.sorted) {
    // sorted holds a pair of indices for each point, not the point itself, so m.sets must stay as
    // it was at the fit. The set number printed below is that index and counts from 0.
    const qa::CurvePoint& p = m.sets[static_cast<std::size_t>(r.set)].points[static_cast<std::size_t>(r.point)];
    points.push_back({{"energy", p.x}, {"fwhm", p.y}, {"sigma", p.third}, {"nuclide", p.name},
                      {"chi", qa::resolution_chi(c, p)}, {"set", r.set}});
  }
  ordered_json at = ordered_json::array();
  for (double e : qa::resolution_reference_energies)
    at.push_back({{"energy", e}, {"fwhm", c.fwhm(e)}, {"sigma", c.fwhm_sigma(e)}});
  ordered_json j;
  j["A"] = c.a;
  j["B"] = c.b;
  // The matrix is symmetric, so c01 stands in both off-diagonal places.
  j["covariance"] = {{c.c00, c.c01}, {c.c01, c.c11}};
  j["chi2r"] = m.fit.chi2r;
  j["range_kev"] = {m.fit.e_min, m.fit.e_max};
  j["points"] = points;
  j["at"] = at;
  return j;
}

// Resolves the arguments, loads the lists, fits, writes the requested files and prints last.
// Returns 2 for arguments that cannot be used and 1 when the database, a list, the fit or an
// output file fails. A failed output ends the run at once, and files written before it stay.
int run(const ResolutionOptions& o, const std::vector<Load>& loads) {
  if (loads.empty()) {
    error("Give at least one --each LIST or --sets NUC[,NUC...]=LIST!");
    return 2;
  }
  qa::ReferenceDatabase db;
  // Comes before the arguments are resolved because nuclide names become indices in db. It is
  // loaded, and must load, even when only --each is given.
  if (!load_database_argument(o.database, db)) return 1;

  struct Resolved {
    bool each = false;
    std::vector<int> nuclides;
    std::string path;
    qa::PeakFileKind kind = qa::PeakFileKind::pkl;
  };
  std::vector<Resolved> resolved;
  // Every argument is resolved before the first list is read, so a mistake in the last one stops
  // the run before any peaks are loaded.
  for (const Load& l : loads) {
    Resolved r;
    r.each = l.each;
    if (l.each)
      r.path = l.argument;
    else if (!resolve_nuclides_argument(l.argument, db, r.nuclides, r.path))
      return 2;
    const std::optional<qa::PeakFileKind> kind = peak_list_kind(r.path);
    // An unknown extension and a PTF file are both refused; only PKL and SHO go on to the loader.
    if (!kind || *kind == qa::PeakFileKind::ptf) {
      error("Peak list '" + r.path + "' must be a PKL or SHO file!");
      return 2;
    }
    r.kind = *kind;
    resolved.push_back(std::move(r));
  }

  qa::ResolutionModule m;
  // The accuracy reaches add_matched_set only through m, so it has to be set before the loop that
  // adds the sets.
  m.settings.identification = o.identification;
  m.settings.squared = !o.linear;
  for (const Resolved& r : resolved) {
    // Keeps the number of sets at max_resolution_pages - 1 or less. The picture asks for page
    // m.sets.size(), one past the last set's index, and that index then still lies below
    // max_resolution_pages: with 29 sets it is 29.
    if (static_cast<int>(m.sets.size()) >= qa::max_resolution_pages - 1) {
      error("Too many data sets: the module holds at most 29!");
      return 1;
    }
    model::PeakList list;
    model::EnergyCalibration energy;
    (void)qa::load_peak_list(r.path, r.kind, qa::LoadMode::resolution, list, energy);
    // The result of load_peak_list is dropped and the count decides instead. The list is new in
    // each round, so no peaks of the previous file can hide an empty one.
    if (list.count() == 0) {
      error("No peaks found in peak position file!\n(" + r.path + ")");
      return 1;
    }
    // Counted afresh for each list, so that the warnings name the file they belong to. Neither
    // warning stops the run.
    int skipped = 0, raised = 0;
    const std::string name = platform::file_name_of(r.path);
    if (r.each)
      qa::add_each_set(m, list, name, &skipped, &raised);
    else
      qa::add_matched_set(m, db, r.nuclides, list, name, &skipped, &raised);
    if (skipped > 0)
      platform::report_message(platform::message_warning,
                               std::to_string(skipped) + " peak(s) of '" + name + "' without a FWHM left out.");
    if (raised > 0)
      platform::report_message(platform::message_warning, std::to_string(raised) + " FWHM uncertainty(ies) of '" +
                                                              name + "' read as 0: taken as 0.005 keV.");
  }
  // No file has been written up to here, so a failed fit leaves neither a *.fwh file nor a report
  // or picture behind.
  if (qa::fit_resolution(m) != qa::ResolutionFitStatus::ok) {
    error(qa::resolution_fit_message(qa::ResolutionFitStatus::not_enough_data));
    return 1;
  }
  if (!o.save.empty()) {
    m.file_name = platform::file_name_of(o.save);
    if (!qa::write_resolution_file(m, o.save)) {
      error("Cannot write '" + o.save + "'!");
      return 1;
    }
  }
  // Taken once, so the appended report and the printed one carry the same time.
  const std::time_t now = std::time(nullptr);
  if (!o.report.empty()) {
    const std::string ext = platform::extension_of(o.report);
    const bool csv = ext == ".csv" || ext == ".CSV";
    if (!qa::append_resolution_report(m, o.report, csv, now)) {
      error("Cannot write '" + o.report + "'!");
      return 1;
    }
  }
  if (!o.plot.empty()) {
    qa::CurveCursor cursor;
    cursor.kind = qa::CurveCursor::curve;
    // Puts the cursor in the middle of the fitted range: 100 to 1500 keV gives 800 keV. The plot
    // and the status line get the same cursor and so agree.
    cursor.x = 0.5 * (m.fit.e_min + m.fit.e_max);
    const qa::CurvePlotInput plot = qa::resolution_plot_input(m, qa::ResidualDisplay::chi, false, cursor);
    if (!write_module_picture(o.plot, {{"File", 0}, {"Setting", 0}, {"DataSet", 0}, {"Report", 1}, {"Help", 0}}, plot,
                              qa::resolution_page_lines(m, static_cast<int>(m.sets.size())),
                              qa::resolution_status_text(m, cursor, qa::ResidualDisplay::chi), "CURVE")) {
      error("Cannot write '" + o.plot + "'!");
      return 1;
    }
  }
  if (o.json)
    std::printf("%s\n", result_json(m).dump().c_str());
  else
    std::fputs(qa::resolution_report_text(m, false, now).c_str(), stdout);
  return 0;
}

void setup(CLI::App& app) {
  // The parser keeps references to these members and fills them after setup has returned; the copy
  // of the pointer in the callback keeps them alive until then.
  auto opts = std::make_shared<ResolutionOptions>();
  CLI::App* cmd = app.add_subcommand("resolution", "Resolution module: fit W = sqrt(A + B*E) to the FWHM of peak lists");
  cmd->add_option("--database", opts->database, "Reference source database (default: Nuclid.std as at start-up)");
  CLI::Option* each = cmd->add_option("--each", opts->each, "Load every peak of LIST (PKL or SHO), as \"Load Each\"");
  CLI::Option* sets =
      cmd->add_option("--sets", opts->sets, "Load the peaks of LIST matching the nuclides' lines: NUC[,NUC...]=LIST");
  cmd->add_option("--identification", opts->identification, "Matching accuracy in standard deviations (default 10)")
      ->check(CLI::Range(1, 1000));
  cmd->add_flag("--linear", opts->linear, "Plot FWHM instead of FWHM squared");
  cmd->add_flag("--json", opts->json, "Print the fit as JSON");
  cmd->add_option("--save", opts->save, "Save the *.fwh file");
  cmd->add_option("--report", opts->report, "Append the report (CSV for a .csv file, else Short)");
  cmd->add_option("--plot", opts->plot, "Draw the module's screen into a PNG");
  cmd->callback([opts, cmd, each, sets] {
    std::vector<Load> loads;
    std::size_t next_each = 0, next_sets = 0;
    // parse_order() tells which option came when, but not its value, while each vector holds only
    // its own option's values. Two counters join them again: --each a.pkl --sets X=b.pkl --each
    // c.pkl takes each[0], sets[0], each[1], so the lists load as a, b, c.
    for (const CLI::Option* o : cmd->parse_order()) {
      if (o == each) loads.push_back({true, opts->each[next_each++]});
      if (o == sets) loads.push_back({false, opts->sets[next_sets++]});
    }
    set_exit_status(run(*opts, loads));
  });
}

// Constructing this object hands setup over under the command's name; nothing else here refers to
// setup.
RegisterCommand reg("resolution", setup);

}  // namespace

}  // namespace cli
