// korvalin-cli adc-test FILE [--type NAME] [--region L:R] [--baseline optimum|linear|user:I1,I2]
//                            [--json] [--plot OUT.png]
// The ADC test of a pulser spectrum: the plateau found as the program finds it
// (or the given region), its mean, spread and largest differential deviation,
// and the integral nonlinearity against one baseline. Channels are counted
// from 0 on the command line and in the output.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli_commands.h"
#include "cli_spectrum.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "platform/report_message.h"
#include "qa/adc_plot.h"
#include "qa/adc_test.h"

namespace cli {

namespace {

// Values behind the adc-test options. setup() binds them to the command line, run() checks and
// converts them, and the result goes to print_text() or print_json() and, if asked for, to
// write_plot(). The initial values are the defaults for options not given; an empty region leaves
// the plateau to the search, and an empty plot means that no picture is written.
struct AdcArguments {
  SpectrumArgument spectrum;
  std::string region;
  std::string baseline = "optimum";
  bool json = false;
  std::string plot;
};

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// "L:R", two whole channel numbers.
bool parse_region(const std::string& text, int& left, int& right) {
  // The trailing %c catches leftovers. "100:200" converts two items and passes; "100:200x"
  // converts three and "100" only one, so both are refused. The order of the two channels is not
  // judged here: it comes back from the test as wrong_region.
  char tail = 0;
  return std::sscanf(text.c_str(), "%d:%d%c", &left, &right, &tail) == 2 && left >= 0 && right >= 0;
}

// "optimum", "linear" or "user:I1,I2" (channels counted from 0).
bool parse_baseline(const std::string& text, qa::BaselineMode& mode, double& i1, double& i2) {
  if (text == "optimum") {
    mode = qa::BaselineMode::optimum;
    return true;
  }
  if (text == "linear") {
    mode = qa::BaselineMode::linear_fit;
    return true;
  }
  int c1 = 0, c2 = 0;
  char tail = 0;
  // Same trick with a trailing character as in parse_region(). "user:10,200" passes and gives i1 =
  // 11.0 and i2 = 201.0. For the two other baselines i1 and i2 are left untouched, so the caller
  // has to initialise them.
  if (std::sscanf(text.c_str(), "user:%d,%d%c", &c1, &c2, &tail) != 2 || c1 < 0 || c2 < 0) return false;
  mode = qa::BaselineMode::user_defined;
  i1 = c1 + 1.0;  // the intersections are held counted from 1, as the dialog shows them
  i2 = c2 + 1.0;
  return true;
}

void print_text(const qa::AdcTestResult& r) {
  const qa::AdcDifferential& d = r.differential;
  const qa::AdcIntegral& g = r.integral;
  std::printf("Plateau:            %d - %d (%d channels)\n", d.left, d.right, d.n);
  std::printf("Average:            %.1f\n", d.avg);
  std::printf("Standard deviation: %.2f (%.3f%%)\n", d.stdev, d.rel_dev_percent());
  std::printf("Max. DNL:           %.2f%% at channel %d\n", d.max_percent, d.extreme_channel);
  std::printf("Baseline:           %s\n", qa::baseline_panel_name(r.baseline));
  std::printf("Deviation:          +Max %.4f ch, -Max %.4f ch\n", g.plus_max, g.minus_max);
  std::printf("Int. nonlinearity:  %.3f%%\n", g.int_nonlin_percent);
}

void print_json(const qa::AdcTestResult& r) {
  const qa::AdcDifferential& d = r.differential;
  const qa::AdcIntegral& g = r.integral;
  // The ordered variant keeps the keys in the order of the assignments below; plain nlohmann::json
  // would sort them by name.
  nlohmann::ordered_json j;
  j["left"] = d.left;
  j["right"] = d.right;
  j["avg"] = d.avg;
  j["stdev"] = d.stdev;
  j["max_dnl_percent"] = d.max_percent;
  j["max_dnl_channel"] = d.extreme_channel;
  j["int_nonlin_percent"] = g.int_nonlin_percent;
  j["baseline"] = qa::baseline_key(r.baseline);
  j["plus_max"] = g.plus_max;
  j["minus_max"] = g.minus_max;
  j["baseline_b0"] = g.b0;
  j["baseline_b1"] = g.b1;
  std::printf("%s\n", j.dump().c_str());
}

// The integral display as the program shows it: curve, grid and panel.
bool write_plot(const std::string& path, const model::Spectrum& s, const qa::AdcTestResult& r) {
  // The picture is built in a buffer of its own, which must be cleared before the two drawing
  // calls. The curve is drawn first and the panel after it.
  platform::Framebuffer fb;
  platform::clear_device(fb);
  qa::draw_adc_integral_plot(fb, r.integral, s.channels, qa::adc_channels_per_column(0, s.channels));
  qa::draw_adc_integral_panel(fb, r.integral, r.baseline, s.channels);
  return platform::write_png(path, fb);
}

// Gives the exit status: 2 for option values that are refused, 1 when there is no pulser spectrum
// or the picture cannot be written, and the reader's own status when the spectrum cannot be read.
int run(const AdcArguments& a) {
  // The pair -1, -1 stands for "no region given". parse_region() refuses negative channels, so a
  // region from the command line cannot be mistaken for it.
  int left = -1, right = -1;
  if (!a.region.empty() && !parse_region(a.region, left, right)) {
    error("--region takes two channels L:R, counted from 0!");
    return 2;
  }
  qa::BaselineMode mode = qa::BaselineMode::optimum;
  double i1 = 0.0, i2 = 0.0;
  if (!parse_baseline(a.baseline, mode, i1, i2)) {
    error("--baseline takes optimum, linear or user:I1,I2 (channels counted from 0)!");
    return 2;
  }
  model::Spectrum s;
  model::reset_spectrum(s, false, model::type_s100);
  if (const SpectrumArgumentStatus status = read_spectrum_argument(a.spectrum, s); status != spectrum_read)
    return status;

  qa::AdcTestResult r;
  // Only the ok case leaves the switch; each failure returns before anything is printed, so r is
  // read only after a successful test.
  switch (qa::run_adc_test(s, s.channels, left, right, mode, i1, i2, r)) {
    case qa::AdcTestStatus::ok:
      break;
    case qa::AdcTestStatus::no_pulser:
      error("No pulser spectrum loaded!");
      return 1;
    case qa::AdcTestStatus::wrong_region:
      error("Wrong values! Try again!\n(the region's left channel must lie below its right one)");
      return 2;
    case qa::AdcTestStatus::wrong_intersections:
      error("Wrong values! Try again!\n(the intersections must lie inside the plateau, the left one first)");
      return 2;
  }
  if (a.json)
    print_json(r);
  else
    print_text(r);
  // The picture comes after the printed result. If it cannot be written, the result is already on
  // stdout and only the exit status tells of the failure.
  if (!a.plot.empty() && !write_plot(a.plot, s, r)) {
    error("Cannot write '" + a.plot + "'!");
    return 1;
  }
  return 0;
}

void setup(CLI::App& app) {
  // CLI11 keeps references to the members and fills them when the command line is parsed, after
  // this function has returned. The copy of the shared pointer in the callback keeps them alive
  // until then.
  auto args = std::make_shared<AdcArguments>();
  CLI::App* command = app.add_subcommand("adc-test", "ADC test of a pulser spectrum: differential and integral nonlinearity");
  add_spectrum_options(*command, args->spectrum);
  command->add_option("--region", args->region, "plateau L:R (channels counted from 0) instead of the search");
  command->add_option("--baseline", args->baseline,
                      "baseline of the integral nonlinearity: optimum (default), linear, or user:I1,I2 (the line "
                      "through the curve at channels I1 and I2, counted from 0)");
  command->add_flag("--json", args->json, "print one JSON object");
  command->add_option("--plot", args->plot, "write the integral display as a PNG picture");
  command->callback([args] { set_exit_status(run(*args)); });
}

// Constructing this object hands the name and setup() to the registry during static
// initialisation, before main() parses anything. No other code here refers to it.
RegisterCommand reg("adc-test", setup);

}  // namespace

}  // namespace cli
