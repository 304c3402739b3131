// korvalin-cli efficiency: the efficiency module without a screen. Each --abs
// CERT=LIST loads a peak list as "Load Abs." does with that certificate, each
// --rel NUC[,NUC...]=LIST as "Load" does with those nuclides, in the order
// given; the curve is then fitted as "Calculate" fits it. Prints the Short
// report (or JSON), and can save the *.eff file, append a report and draw the
// module's plot into a PNG.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "model/calibration.h"
#include "platform/colours.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/png_writer.h"
#include "qa/efficiency.h"
#include "qa/efficiency_file.h"
#include "qa/efficiency_panel.h"
#include "qa/efficiency_plot.h"
#include "qa/efficiency_report.h"
#include "qa/peak_list_files.h"
#include "qa/reference_database.h"
#include "platform/report_message.h"

namespace {

// Values behind the efficiency options, as typed. setup() turns abs and rel into one list of Load
// entries, and run_efficiency() checks the rest, resolves names against the reference database,
// loads the peak lists, fits the curve and only then writes files and prints. The vectors abs and
// rel each keep their own order, but not the order between them, which setup() recovers from the
// parser. An empty path means that the output is not wanted.
struct EfficiencyOptions {
  std::string database;
  int degree = 5;
  double matching = 10.0;
  std::vector<std::string> abs, rel;
  std::string at;
  std::string save, report, plot;
  std::string residual = "none";  // residual panel of the plot
  bool grid = false;
  bool json = false;
};

// One --abs or --rel in command line order. setup() makes sure that neither what nor list is
// empty.
struct Load {
  bool absolute = false;
  std::string what;  // certificate, or nuclides separated by commas
  std::string list;
};

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty string gives one empty piece.
// Callers therefore meet a doubled or trailing separator as an empty item and can refuse it
// instead of silently skipping it.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = s.find(sep, at);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return out;
}

// Judges the list by its extension alone, in upper or lower case, without opening it. No value
// means an extension other than the three below, which the caller reports as misuse.
std::optional<qa::PeakFileKind> list_kind(const std::string& path) {
  std::string ext = platform::extension_of(path);
  // std::tolower is undefined for negative values, which a plain char above 127 can have; hence
  // the detour through unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".pkl") return qa::PeakFileKind::pkl;
  if (ext == ".sho") return qa::PeakFileKind::sho;
  if (ext == ".ptf") return qa::PeakFileKind::ptf;
  return std::nullopt;
}

// Expects a module whose fit has succeeded, since the curve, its range and the sorted point
// references are read without a test. The energies in `at` have been checked as finite and
// positive by run_efficiency().
nlohmann::json result_json(const qa::EfficiencyModule& m, const std::vector<double>& at) {
  using nlohmann::json;
  const qa::OrthoPolynomial& c = m.fit.curve.polynomial;
  json sets = json::array(), points = json::array(), coefficients = json::array(), at_list = json::array();
  for (std::size_t d = 0; d < m.sets.size(); ++d) {
    const qa::EfficiencyDataSet& s = m.sets[d];
    // A relative set has an activity to show only if one was estimated. Otherwise both activity
    // keys are null, so that a reader cannot take a number there for a result.
    const bool has_activity = s.absolute() || s.estimated_activity;
    sets.push_back({{"list", s.header.list_name},
                    {"kind", s.absolute() ? "absolute" : "relative"},
                    {"nuclide", s.header.nuclide},
                    {"chi2", s.header.chi2},
                    {"activity", has_activity ? json(s.header.activity) : json(nullptr)},
                    {"activity_unc", has_activity ? json(s.header.activity_sigma) : json(nullptr)}});
  }
  // The fit refers to its points by a pair of indices, set and point within the set. Going through
  // these references lists the points of the sets together in the fit's order instead of set by
  // set.
  for (const qa::EfficiencyFit::PointRef& ref : m.fit.sorted) {
    const qa::EfficiencyPoint& p =
        m.sets[static_cast<std::size_t>(ref.set)].points[static_cast<std::size_t>(ref.point)];
    // The point holds the logarithm of the efficiency, so the standard deviation of y is the
    // relative one of the efficiency: a variance of 0.0004 gives 0.02, that is about 2 %. The
    // residual is divided by the same value to give chi, with its sign turned.
    const double sd = std::sqrt(p.variance);
    points.push_back({{"energy", qa::point_energy(m, p)},
                      {"efficiency", std::exp(p.y)},
                      {"sigma_rel", sd},
                      {"chi", -qa::point_residual(m, p) / sd},
                      {"nuclide", p.nuclide}});
  }
  for (double k : c.k) coefficients.push_back(k);
  // The variance is cut off at zero before the root is taken, because a slightly negative value
  // from rounding would give NaN. The energies are not compared with the fitted range; range_kev
  // in the result lets the reader do that.
  for (double e : at)
    at_list.push_back({{"energy", e},
                       {"efficiency", m.fit.curve.efficiency(e)},
                       {"sigma_rel", std::sqrt(std::max(0.0, m.fit.curve.relative_variance(e)))}});
  // The fit's limits are logarithms of the energy, so exp() brings them back to keV.
  return {{"degree", c.degree},
          {"chi2r", m.fit.chi2r},
          {"range_kev", {std::exp(m.fit.x_min), std::exp(m.fit.x_max)}},
          {"sets", sets},
          {"points", points},
          {"coefficients", coefficients},
          {"at", at_list}};
}

// The module's screen as the window shows it after "Calculate": the plot, the
// fit page in the information panel and the curve read-out at the middle of the range.
bool write_plot(const qa::EfficiencyModule& m, const std::string& path) {
  using namespace platform;
  // Draws on the screen buffer that platform::screen() hands out, not on one of its own, so it has
  // to be reset first to drop whatever was drawn there before.
  Framebuffer& fb = screen();
  fb.reset();
  set_fill_style(fb, FillStyle::solid, colour::black);
  bar(fb, 0, 0, max_x, max_y);
  // The module's menu bar: each label in black with its hot letter in red,
  // 16 pixels apart, as the menu engine draws it.
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, 0, max_x, 11);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  int x = 8;
  const std::pair<const char*, int> labels[] = {{"File", 0},   {"Setting", 0}, {"DataSet", 0},
                                                {"Calculate", 0}, {"Report", 1},  {"Help", 0}};
  // Each character is 8 pixels wide. "File" starts at x = 8, so "Setting" starts at 8 + 32 + 16 =
  // 56 and "DataSet" at 56 + 56 + 16 = 128. The hot letter is drawn a second time in red over the
  // black label; for "Report" it is the second letter, 8 pixels further right.
  for (const auto& [label, hot] : labels) {
    set_colour(fb, colour::black);
    out_text_xy(fb, x, 2, label);
    set_colour(fb, colour::red);
    out_text_xy(fb, x + 8 * hot, 2, std::string(1, label[hot]));
    x += 8 * static_cast<int>(std::string(label).size()) + 16;
  }
  set_viewport(fb, 0, 0, max_x, max_y, true);
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  // The status bar takes the bottom 12 rows and ends at max_x - 127, one column before the
  // information panel begins.
  bar(fb, 0, max_y - 11, max_x - 127, max_y);
  set_colour(fb, colour::white);
  line(fb, 0, 12, 0, max_y - 12);
  // The limits are logarithms, so their mean gives the geometric middle of the energy range: for
  // 50 to 2000 keV that is about 316 keV, not 1025. It is the middle on a logarithmic energy axis.
  const double mid = std::exp(0.5 * (m.fit.x_min + m.fit.x_max));
  qa::PlotCursor cursor;
  cursor.kind = qa::PlotCursor::curve;
  cursor.energy = mid;
  qa::draw_efficiency_plot(fb, m, cursor);
  set_fill_style(fb, FillStyle::solid, colour::brown);
  bar(fb, max_x - 126, 12, max_x, max_y);
  set_colour(fb, colour::white);
  rectangle(fb, max_x - 126, 12, max_x, max_y);
  line(fb, max_x - 126, max_y - 54, max_x, max_y - 54);
  // Set indices run from 0 to size - 1; the number one past the last set selects the page of the
  // fit.
  qa::draw_efficiency_page(fb, m, static_cast<int>(m.sets.size()));
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  set_colour(fb, colour::blue);
  out_text_xy(fb, 8, max_y - 10, qa::efficiency_status_text(m, cursor));
  set_colour(fb, colour::red);
  // Five characters take 40 pixels, which leaves 8 pixels between the word and the end of the
  // status bar.
  out_text_xy(fb, max_x - 127 - 48, max_y - 10, "CURVE");
  return write_png(path, fb);
}

// Runs from cheap checks to costly steps: option values, database, names and list types, then peak
// lists, fit and outputs. Misuse of the command line returns 2; a missing database, unusable
// peaks, a failed fit or a file that cannot be written returns 1. No output file is touched before
// the fit has succeeded.
int run_efficiency(const EfficiencyOptions& o, const std::vector<Load>& loads) {
  if (o.degree < qa::min_degree || o.degree > qa::max_degree) {
    error("'DEGREE' must be between 1 and 8 !");
    return 2;
  }
  // Written as !(x >= 1.0) so that NaN is refused too. The value 2.5 fails the comparison with its
  // floor, 2. The upper limit keeps the later conversion to int within range.
  if (!(o.matching >= 1.0) || o.matching != std::floor(o.matching) || o.matching > 1e6) {
    error("The matching accuracy must be a whole number of standard deviations!");
    return 2;
  }
  std::vector<double> at;
  if (!o.at.empty())
    for (const std::string& t : split(o.at, ',')) {
      char* end = nullptr;
      const double e = std::strtod(t.c_str(), &end);
      // strtod must have used the whole item: for "661x" it stops at the x. An empty item needs
      // its own test, because there the end pointer already stands on the terminator. "inf" and
      // "nan" are numbers to strtod and are refused by the last two conditions.
      if (t.empty() || *end != '\0' || !(e > 0.0) || !std::isfinite(e)) {
        error("Illegal energy in --at: '" + t + "'!");
        return 2;
      }
      at.push_back(e);
    }
  if (loads.empty()) {
    error("Give at least one --abs CERT=LIST or --rel NUC[,NUC...]=LIST!");
    return 2;
  }

  qa::ReferenceDatabase db;
  const std::string program_dir = platform::program_directory(nullptr);
  // A database named on the command line is the only one tried; there is no fallback to the
  // search. Its own directory is passed to the parser along with the text. Without the option the
  // current, the program and the installed data directory are handed to the loader in that order.
  if (!o.database.empty()) {
    db = qa::ReferenceDatabase{};
    const std::string dir = platform::directory_of(platform::absolute_path(o.database));
    std::FILE* f = std::fopen(o.database.c_str(), "rb");
    std::string text;
    if (f) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
      qa::parse_reference_database(text, dir, db);
    } else {
      db.status = "'Nuclid.std' not found!\n(Searched in '" + o.database + "')";
    }
  } else {
    qa::load_reference_database(
        {platform::current_directory(), program_dir, platform::installed_data_directory(program_dir)}, program_dir,
        db);
  }
  if (!db.loaded) {
    error(db.status);
    return 1;
  }

  // Resolve the command line against the database before reading any list.
  struct Resolved {
    // Certificate and nuclides are held as indices into db, so db must stay unchanged until
    // add_data_sets() has used them.
    qa::DataSetRequest request;
    std::string path;
    qa::PeakFileKind kind;
  };
  std::vector<Resolved> resolved;
  for (const Load& l : loads) {
    Resolved r;
    r.path = l.list;
    r.request.absolute = l.absolute;
    const std::optional<qa::PeakFileKind> kind = list_kind(l.list);
    // A certified source can be loaded from PKL or SHO only; PTF is accepted for relative sets
    // alone.
    if (!kind || (l.absolute && *kind == qa::PeakFileKind::ptf)) {
      error(std::string("Peak list '") + l.list + "' must be a " + (l.absolute ? "PKL or SHO" : "PKL, SHO or PTF") +
            " file!");
      return 2;
    }
    r.kind = *kind;
    if (l.absolute) {
      // The loop does not stop at a match, so of several certificates with the same name the last
      // one is taken. A negative index afterwards means that none matched.
      for (std::size_t i = 0; i < db.certificates.size(); ++i)
        if (db.certificates[i].name == l.what) r.request.certificate = static_cast<int>(i);
      if (r.request.certificate < 0) {
        error("No certificate '" + l.what + "' in 'Nuclid.std'!");
        return 2;
      }
    } else {
      // The order of the nuclides on the command line is kept in the request. An unknown name ends
      // the run rather than being left out of the set.
      for (const std::string& name : split(l.what, ',')) {
        const int n = db.find_nuclide(name);
        if (n < 0) {
          error("No nuclide '" + name + "' in 'Nuclid.std'!");
          return 2;
        }
        r.request.nuclides.push_back(n);
      }
    }
    resolved.push_back(std::move(r));
  }

  qa::EfficiencyModule m;
  m.settings.degree = o.degree;
  m.settings.matching = static_cast<int>(o.matching);
  m.settings.residual = o.residual == "chi"          ? qa::ResidualDisplay::chi
                        : o.residual == "difference" ? qa::ResidualDisplay::difference
                                                     : qa::ResidualDisplay::none;
  m.settings.grid = o.grid;
  // The list and calibration are fresh for each file, so nothing carries over from one load to the
  // next. The loader's return value is not consulted: a list without peaks ends the run whatever
  // the reason.
  for (const Resolved& r : resolved) {
    model::PeakList list;
    model::EnergyCalibration energy;
    (void)qa::load_peak_list(r.path, r.kind, qa::LoadMode::efficiency, list, energy);
    if (list.count() == 0) {
      error("No peaks found in peak area file!\n(" + r.path + ")");
      return 1;
    }
    // Zero means that too few peaks matched the request, a negative result that the module has no
    // room left. Both end the run, so the curve is never fitted to only part of the data asked
    // for.
    const int added = qa::add_data_sets(m, db, list, platform::file_name_of(r.path), r.request);
    if (added == 0) {
      error("Not enough peaks identified!\n(" + r.path + ")");
      return 1;
    }
    if (added < 0) {
      error("Too many data sets: the module holds at most 29!");
      return 1;
    }
  }
  const qa::EfficiencyFitStatus status = qa::calculate_efficiency(m);
  if (status != qa::EfficiencyFitStatus::ok) {
    error(qa::efficiency_fit_message(status));
    return 1;
  }
  if (!o.save.empty()) {
    // The name is set before writing because the writer is given the module, and it stays set for
    // the report and the plot. The saved mark follows only once the file has been written.
    m.file_name = platform::file_name_of(o.save);
    if (!qa::write_efficiency_file(m, o.save)) {
      error("Cannot write the efficiency file '" + o.save + "'!");
      return 1;
    }
    m.saved = true;
  }
  if (!o.report.empty()) {
    std::string ext = platform::extension_of(o.report);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!qa::append_efficiency_report(m, o.report, ext == ".csv", std::time(nullptr))) {
      error("Cannot write the report file '" + o.report + "'!");
      return 1;
    }
  }
  if (!o.plot.empty() && !write_plot(m, o.plot)) {
    error("Cannot write the plot '" + o.plot + "'!");
    return 1;
  }
  // The JSON object carries the --at energies itself; in text form they follow the report, one
  // line each, with the relative uncertainty in per cent.
  if (o.json) {
    std::printf("%s\n", result_json(m, at).dump().c_str());
  } else {
    std::fputs(qa::efficiency_report_text(m, false, std::time(nullptr)).c_str(), stdout);
    for (double e : at)
      std::printf("%10.3f keV  %12.5e  %6.2f %%\n", e, m.fit.curve.efficiency(e),
                  100.0 * std::sqrt(std::max(0.0, m.fit.curve.relative_variance(e))));
  }
  return 0;
}

void setup(CLI::App& app) {
  // Shared with the callback because CLI11 writes into these members while parsing, when this
  // function has long returned.
  auto opts = std::make_shared<EfficiencyOptions>();
  CLI::App* cmd = app.add_subcommand("efficiency", "Fit the detector efficiency curve to calibration peak lists");
  cmd->add_option("--database", opts->database, "Reference source database (default: Nuclid.std as at start-up)");
  cmd->add_option("--degree", opts->degree, "Degree of the polynomial in ln E (1 to 8, default 5)");
  cmd->add_option("--matching", opts->matching, "Matching accuracy in standard deviations (default 10)");
  // Without allow_extra_args(false) a vector option would swallow several arguments after one
  // --abs. One value per occurrence is also what the counting in the callback relies on.
  auto* abs = cmd->add_option("--abs", opts->abs, "CERT=LIST: a peak list (PKL or SHO) of a certified source")
                  ->allow_extra_args(false);
  auto* rel = cmd->add_option("--rel", opts->rel, "NUC[,NUC...]=LIST: a peak list (PKL, SHO or PTF) of those nuclides")
                  ->allow_extra_args(false);
  cmd->add_option("--at", opts->at, "E1,E2,...: energies (keV) at which to give the fitted efficiency");
  cmd->add_option("--save", opts->save, "Save the fit as this *.eff file");
  cmd->add_option("--report", opts->report, "Append the report to this file (.csv: the CSV form, else Short)");
  cmd->add_option("--plot", opts->plot, "Draw the module's plot into this PNG file");
  cmd->add_option("--residual", opts->residual, "Residual panel of the plot: none, chi or difference")
      ->check(CLI::IsMember({"none", "chi", "difference"}));
  cmd->add_flag("--grid", opts->grid, "Draw the grid in the plot");
  cmd->add_flag("--json", opts->json, "Print the result as JSON");
  cmd->callback([opts, cmd, abs, rel]() {
    // The data sets in the order given on the command line.
    std::vector<Load> loads;
    std::size_t next_abs = 0, next_rel = 0;
    // parse_order() names an option once per occurrence, without its value. For --rel A=x --abs
    // B=y --rel C=z the counters pick rel[0], abs[0] and rel[1], which restores the typed order
    // across the two vectors.
    for (const CLI::Option* o : cmd->parse_order()) {
      const bool is_abs = o == abs;
      if (!is_abs && o != rel) continue;
      const std::string& value = is_abs ? opts->abs[next_abs++] : opts->rel[next_rel++];
      // Splits at the first equals sign, so the list's path may contain more of them: "X=a=b.pkl"
      // gives "X" and "a=b.pkl". An empty part on either side is refused here, and later code does
      // not test for it again.
      const std::size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
        error(std::string(is_abs ? "--abs" : "--rel") + " needs " + (is_abs ? "CERT=LIST" : "NUC[,NUC...]=LIST") +
              ", not '" + value + "'!");
        cli::set_exit_status(2);
        return;
      }
      loads.push_back({is_abs, value.substr(0, eq), value.substr(eq + 1)});
    }
    cli::set_exit_status(run_efficiency(*opts, loads));
  });
}

// Registers the subcommand during static initialisation, so the entry exists before the command
// line is parsed.
const cli::RegisterCommand reg("efficiency", setup);

}  // namespace
