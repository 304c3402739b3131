// korvalin-cli nonlinearity [--database FILE] [--degree N] [--matching CH] [--escapes]
//                            --sets NUC[,NUC...]=LIST... [--baseline optimum|linear|user:L,R]
//                            [--json] [--save OUT.lin] [--report OUT] [--plot OUT.png]
// The nonlinearity module without a screen: every --sets loads a peak list as
// "Load" does with those nuclides (the list's straight line through its first
// and last peak is its energy scale); the curve is fitted as "Calculate" fits
// it and shown against the chosen baseline. Prints the Short report (or JSON),
// and can save the *.lin file, append a report and draw the module's screen.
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
#include "qa/nonlinearity.h"

namespace cli {

namespace {

// Bound to the command line in setup, which also enforces the ranges of degree and matching; run
// uses both without testing them again. Empty save, report and plot paths mean that the output is
// not wanted.
struct NonlinearityOptions {
  std::string database;
  int degree = 5;
  int matching = 3;
  bool escapes = false;
  std::vector<std::string> sets;
  std::string baseline = "optimum";
  bool json = false;
  std::string save, report, plot;
};

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// "optimum", "linear" or "user:L,R" (channels).
bool parse_baseline(const std::string& text, qa::BaselineMode& mode, double& left, double& right) {
  if (text == "optimum") {
    mode = qa::BaselineMode::optimum;
    return true;
  }
  if (text == "linear") {
    mode = qa::BaselineMode::linear_fit;
    return true;
  }
  // Catches text after the second number. "user:10,4000" converts two items and is accepted,
  // "user:10,4000x" converts three and "user:10" only one, so both are refused. For the other
  // modes left and right keep the values of the caller.
  char tail = 0;
  if (std::sscanf(text.c_str(), "user:%lf,%lf%c", &left, &right, &tail) != 2) return false;
  mode = qa::BaselineMode::user_defined;
  return true;
}

// Reads the finished fit, so it may only be called after calculate_nonlinearity has returned ok.
// Points are given as displayed, while the correction grid carries both the displayed curve and
// the plain value of the fitted one.
nlohmann::ordered_json result_json(const qa::NonlinearityModule& m, qa::BaselineMode mode) {
  using nlohmann::ordered_json;
  const qa::NonlinearityFit& f = m.fit;
  const qa::OrthoPolynomial& p = f.curve.polynomial;
  ordered_json points = ordered_json::array();
  // The sorted list holds no points, only pairs of set and point index into m.sets, so the sets
  // must be unchanged since the fit.
  for (const qa::NonlinearityFit::PointRef& r : f.sorted) {
    const qa::CurvePoint& pt = m.sets[static_cast<std::size_t>(r.set)].points[static_cast<std::size_t>(r.point)];
    // The field third holds the variance of the point, so its root is the sigma. It also scales
    // chi below, where the sign of the residual is reversed.
    const double sd = std::sqrt(pt.third);
    points.push_back({{"channel", pt.x},
                      {"deviation", qa::displayed_point(m, r.set, pt)},
                      {"sigma", sd},
                      {"nuclide", pt.name},
                      {"chi", -qa::nonlinearity_residual(m, r.set, pt) / sd},
                      {"set", r.set}});
  }
  ordered_json coefficients = ordered_json::array(), sigmas = ordered_json::array();
  // The covariance is a square matrix stored row by row, c entries to a row. The variance of
  // coefficient i is at i * c + i: for degree 2, c is 3 and the diagonal sits at 0, 4 and 8.
  const int c = p.degree + 1;
  for (int i = 0; i <= p.degree; ++i) {
    coefficients.push_back(p.k[static_cast<std::size_t>(i)]);
    // A variance that rounding has pushed slightly below zero would make the root NaN, so it is
    // raised to 0 first.
    sigmas.push_back(std::sqrt(std::max(0.0, p.covariance[static_cast<std::size_t>(i * c + i)])));
  }
  ordered_json grid = ordered_json::array();
  // Gives 21 evenly spaced channels with both ends of the region included. For a region from 100
  // to 4100 the step is 200: 100, 300 and so on up to 4100.
  for (int i = 0; i <= 20; ++i) {
    const double x = f.region_first + (static_cast<double>(f.region_last) - f.region_first) * i / 20.0;
    // displayed_curve expects the polynomial's own variable u, whereas value and variance take the
    // channel x.
    const double u = p.u_of(x);
    grid.push_back({{"channel", x},
                    {"nonlinearity", qa::displayed_curve(f, u)},
                    {"correction", f.curve.value(x)},
                    {"sigma", std::sqrt(std::max(0.0, f.curve.variance(x)))}});
  }
  ordered_json j;
  j["degree"] = p.degree;
  j["chi2r"] = f.chi2r;
  j["region"] = {f.region_first, f.region_last};
  j["coefficients"] = coefficients;
  j["coefficient_sigmas"] = sigmas;
  j["c0"] = p.c0;
  j["c1"] = p.c1;
  j["baseline"] = {{"mode", qa::baseline_key(mode)}, {"bl0", f.bl0}, {"bl1", f.bl1}, {"plus_max", f.plus_max},
                   {"minus_max", f.minus_max}, {"nonlinearity_percent", f.nonlinearity_percent}};
  j["points"] = points;
  j["correction"] = grid;
  return j;
}

// Returns 2 for unusable arguments and 1 when the database, a peak list, the fit or an output file
// fails. The stages build on one module object: settings, then sets, then the fit, then the
// outputs that read it.
int run(const NonlinearityOptions& o) {
  if (o.sets.empty()) {
    error("Give at least one --sets NUC[,NUC...]=LIST!");
    return 2;
  }
  qa::BaselineMode mode = qa::BaselineMode::optimum;
  double left = 0.0, right = 0.0;
  if (!parse_baseline(o.baseline, mode, left, right)) {
    error("--baseline takes optimum, linear or user:L,R (channels)!");
    return 2;
  }
  // Written as a negation so that a NaN limit is refused along with equal or reversed ones;
  // "user:500,500" ends here.
  if (mode == qa::BaselineMode::user_defined && !(right > left)) {
    error(std::string("right ch ") + static_cast<char>(243) + " left ch");
    return 2;
  }
  qa::ReferenceDatabase db;
  if (!load_database_argument(o.database, db)) return 1;
  // One --sets argument after checking. All of them are resolved before the first peak list is
  // loaded, so an error in the last argument is reported before any list is read.
  struct Resolved {
    std::vector<int> nuclides;
    std::string path;
    qa::PeakFileKind kind = qa::PeakFileKind::pkl;
  };
  std::vector<Resolved> resolved;
  for (const std::string& a : o.sets) {
    Resolved r;
    if (!resolve_nuclides_argument(a, db, r.nuclides, r.path)) return 2;
    const std::optional<qa::PeakFileKind> kind = peak_list_kind(r.path);
    if (!kind) {
      error("Peak list '" + r.path + "' must be a PKL, SHO or PTF file!");
      return 2;
    }
    r.kind = *kind;
    resolved.push_back(std::move(r));
  }

  qa::NonlinearityModule m;
  // The settings go in before the first set is added, since add_nonlinearity_set gets them only
  // through the module.
  m.settings.degree = o.degree;
  m.settings.matching = o.matching;
  m.settings.single_escape = m.settings.double_escape = o.escapes;
  for (const Resolved& r : resolved) {
    // Checked before each addition, so the number of sets never exceeds the limit. The 29 in the
    // message is fixed text and has to be changed together with the constant.
    if (static_cast<int>(m.sets.size()) >= qa::max_nonlinearity_pages - 1) {
      error("Too many data sets: the module holds at most 29!");
      return 1;
    }
    model::PeakList list;
    model::EnergyCalibration line;
    (void)qa::load_peak_list(r.path, r.kind, qa::LoadMode::nonlinearity, list, line);
    // The return value of the load is dropped, so an empty list is the one sign of failure tested
    // here.
    if (list.count() == 0) {
      error("No peaks found in peak position file!\n(" + r.path + ")");
      return 1;
    }
    // The line that load_peak_list filled in goes along with the peaks as their energy scale. The
    // bare file name labels the set.
    const qa::NonlinearityLoad load =
        qa::add_nonlinearity_set(m, db, r.nuclides, list, line, platform::file_name_of(r.path));
    // The smaller of the two numbers is shown as the goal, because a list cannot match more lines
    // than it has peaks: 4 peaks against 10 expected lines read "of 4".
    if (!load.stored) {
      char text[96];
      std::snprintf(text, sizeof text, "Not enough peaks identified (%d of %d)!", load.points,
                    std::min(list.count(), load.expected));
      error(std::string(text) + "\n(" + r.path + ")");
      return 1;
    }
  }
  // Fills m.fit, which the file, the report, the plot and the JSON all depend on, so any status
  // other than ok ends the run before something is written.
  const qa::NonlinearityFitStatus status = qa::calculate_nonlinearity(m, mode, left, right);
  if (status != qa::NonlinearityFitStatus::ok) {
    error(qa::nonlinearity_fit_message(status));
    return 1;
  }
  if (!o.save.empty()) {
    // Set before the file is written, and still in the module when the report and the plot are
    // made.
    m.file_name = platform::file_name_of(o.save);
    if (!qa::write_nonlinearity_file(m, o.save)) {
      error("Cannot write '" + o.save + "'!");
      return 1;
    }
  }
  // Taken once, so the appended report and the one on standard output bear the same time.
  const std::time_t now = std::time(nullptr);
  if (!o.report.empty()) {
    const std::string ext = platform::extension_of(o.report);
    // Only these two spellings select CSV; any other extension gets the Short form.
    if (!qa::append_nonlinearity_report(m, o.report, ext == ".csv" || ext == ".CSV", now)) {
      error("Cannot write '" + o.report + "'!");
      return 1;
    }
  }
  if (!o.plot.empty()) {
    qa::CurveCursor cursor;
    cursor.kind = qa::CurveCursor::curve;
    // Places the cursor in the middle of the fitted range: 100 and 3900 give channel 2000. The
    // plot and the status text use the same cursor and so agree.
    cursor.x = 0.5 * (m.fit.x_min + m.fit.x_max);
    const qa::CurvePlotInput plot = qa::nonlinearity_plot_input(m, qa::ResidualDisplay::chi, false, cursor);
    if (!write_module_picture(o.plot,
                              {{"File", 0}, {"Setting", 0}, {"DataSet", 0}, {"Calculate", 0}, {"Report", 0}, {"Help", 0}},
                              plot, qa::nonlinearity_page_lines(m, static_cast<int>(m.sets.size()), mode),
                              qa::nonlinearity_status_text(m, cursor, qa::ResidualDisplay::chi), "CURVE")) {
      error("Cannot write '" + o.plot + "'!");
      return 1;
    }
  }
  // Reached only when every requested output was written; a failed save, report or plot returns
  // earlier and prints no result.
  if (o.json)
    std::printf("%s\n", result_json(m, mode).dump().c_str());
  else
    std::fputs(qa::nonlinearity_report_text(m, false, now).c_str(), stdout);
  return 0;
}

// The shared pointer keeps the options alive from here until the callback runs, after CLI11 has
// parsed into them. Out-of-range values for degree and matching are refused during parsing, so run
// is not called with them.
void setup(CLI::App& app) {
  auto opts = std::make_shared<NonlinearityOptions>();
  CLI::App* cmd = app.add_subcommand("nonlinearity", "Nonlinearity module: the integral nonlinearity of the energy scale");
  cmd->add_option("--database", opts->database, "Reference source database (default: Nuclid.std as at start-up)");
  cmd->add_option("--degree", opts->degree, "Degree of the polynomial (default 5)")->check(CLI::Range(1, 8));
  cmd->add_option("--matching", opts->matching, "Matching accuracy in channels (default 3)")->check(CLI::Range(1, 1000));
  cmd->add_flag("--escapes", opts->escapes, "Also match single- and double-escape peaks");
  cmd->add_option("--sets", opts->sets, "Load the peaks of LIST matching the nuclides' lines: NUC[,NUC...]=LIST");
  cmd->add_option("--baseline", opts->baseline, "Baseline: optimum (default), linear, or user:L,R (channels)");
  cmd->add_flag("--json", opts->json, "Print the fit as JSON");
  cmd->add_option("--save", opts->save, "Save the *.lin file");
  cmd->add_option("--report", opts->report, "Append the report (CSV for a .csv file, else Short)");
  cmd->add_option("--plot", opts->plot, "Draw the module's screen into a PNG");
  cmd->callback([opts] { set_exit_status(run(*opts)); });
}

// The constructor of this object registers setup during static initialization.
RegisterCommand reg("nonlinearity", setup);

}  // namespace

}  // namespace cli
