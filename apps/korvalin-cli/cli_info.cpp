// korvalin-cli info FILE [--type NAME] [--record N] [--json]: what a spectrum
// file holds, read with the program's own readers: type, channels, live and true
// time, start, energy calibration, title and the count statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "cli_commands.h"
#include "cli_spectrum.h"
#include "spectrum/guess_type.h"
#include "spectrum/read_common.h"

namespace cli {

namespace {

// The spectrum part is filled through add_spectrum_options and consumed by read_spectrum_argument;
// only the output format is decided here.
struct InfoArguments {
  SpectrumArgument spectrum;
  bool json = false;
};

// The starting values let the first channel replace both extremes. For a spectrum without channels
// they remain as they are, so min then reads 4294967295. The sum is a double because the total of
// many 32-bit counts can exceed 32 bits; whole numbers stay exact up to 2^53.
struct Statistics {
  double sum = 0.0;
  std::uint32_t max = 0;
  std::uint32_t min = std::numeric_limits<std::uint32_t>::max();
};

Statistics statistics_of(const model::Spectrum& s) {
  Statistics st;
  for (int c = 0; c < s.channels; ++c) {
    const std::uint32_t v = model::channel_count(s, c);
    st.sum += v;
    st.max = std::max(st.max, v);
    st.min = std::min(st.min, v);
  }
  return st;
}

// "YYYY-MM-DDTHH:MM:SS" in local time; empty when the file records no start.
std::string start_text(std::int32_t start) {
  if (start == 0) return {};
  // The tm fields count years from 1900 and months from 0, hence the additions below: tm_year 124
  // with tm_mon 0 prints as 2024-01.
  const std::tm t = spectrum::local_time_of(start);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// Keeps a title of several lines on its one output row by turning each line break into " / ".
// Separators at the end are then cut off one by one: "A\nB\n\n" first becomes "A / B /  / " and
// ends as "A / B".
std::string one_line(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += " / ";
    else out += c;
  }
  while (out.size() >= 3 && out.compare(out.size() - 3, 3, " / ") == 0) out.resize(out.size() - 3);
  return out;
}

// "E = 3.0981 + 0.39704*ch - 1.411e-07*ch^2 keV", or "none" without a gain.
std::string energy_text(const model::SpectrumHeader& h) {
  const double e0 = h.energy_offset(), e1 = h.energy_gain(), e2 = h.energy_e2();
  // A gain of exactly 1 counts as no calibration, just like 0, whatever the offset and the
  // quadratic term hold.
  if (e1 == 0.0 || e1 == 1.0) return "none";
  char text[160];
  // The sign of the gain is written as a separate character, so the number itself goes in without
  // one; the offset carries its own. n counts the characters written so far and is where the next
  // piece is appended.
  int n = std::snprintf(text, sizeof text, "E = %.6g %c %.7g*ch", e0, e1 < 0 ? '-' : '+', std::fabs(e1));
  if (e2 != 0.0)
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " %c %.6g*ch^2", e2 < 0 ? '-' : '+',
                       std::fabs(e2));
  std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " keV");
  return text;
}

void print_text(const model::Spectrum& s, const Statistics& st) {
  const model::SpectrumHeader& h = s.header;
  const std::string start = start_text(h.start_time());
  std::printf("File:       %s\n", s.path.c_str());
  std::printf("Type:       %s\n", spectrum::type_name(s.type).c_str());
  std::printf("Channels:   %d\n", s.channels);
  // The header holds times in hundredths of a second: 12345 is shown as 123.45 s.
  std::printf("Live time:  %.2f s\n", h.live_time_cs() / 100.0);
  std::printf("True time:  %.2f s\n", h.true_time_cs() / 100.0);
  std::printf("Start:      %s\n", start.empty() ? "not recorded" : start.c_str());
  std::printf("Energy:     %s\n", energy_text(h).c_str());
  std::printf("Title:      %s\n", one_line(s.title).c_str());
  std::printf("Sum:        %.0f\n", st.sum);
  std::printf("Maximum:    %lu\n", static_cast<unsigned long>(st.max));
  std::printf("Minimum:    %lu\n", static_cast<unsigned long>(st.min));
}

// Unlike the text form, this gives the three energy coefficients as stored, even where energy_text
// would say "none". The ordered type keeps the keys in the order they are assigned here.
void print_json(const model::Spectrum& s, const Statistics& st) {
  const model::SpectrumHeader& h = s.header;
  nlohmann::ordered_json j;
  j["file"] = s.path;
  j["type"] = spectrum::type_name(s.type);
  j["channels"] = s.channels;
  j["live_time"] = h.live_time_cs() / 100.0;
  j["true_time"] = h.true_time_cs() / 100.0;
  const std::string start = start_text(h.start_time());
  // A start that is not recorded becomes null instead of an empty string.
  j["start"] = start.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(start);
  // Titles are 8-bit text; bytes that are not UTF-8 are replaced in the output.
  j["title"] = s.title;
  j["energy"] = {{"e0", h.energy_offset()}, {"e1", h.energy_gain()}, {"e2", h.energy_e2()}};
  // Converted to an integer so that the JSON shows a whole number without a decimal part.
  j["sum"] = static_cast<long long>(st.sum);
  j["max"] = st.max;
  j["min"] = st.min;
  // The indent of -1 puts the object on a single line. With the default error handler, dump would
  // throw on a title that is not valid UTF-8.
  std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

void setup(CLI::App& app) {
  auto args = std::make_shared<InfoArguments>();
  CLI::App* command = app.add_subcommand("info", "Show what a spectrum file holds");
  add_spectrum_options(*command, args->spectrum);
  command->add_flag("--json", args->json, "print one JSON object");
  command->callback([args] {
    model::Spectrum s;
    // Puts the spectrum into a defined state before the reader fills it.
    model::reset_spectrum(s, false, model::type_s100);
    // Every status other than spectrum_read is passed on unchanged as the exit status of the
    // program, and nothing is printed here.
    if (const SpectrumArgumentStatus status = read_spectrum_argument(args->spectrum, s); status != spectrum_read) {
      set_exit_status(status);
      return;
    }
    const Statistics st = statistics_of(s);
    if (args->json)
      print_json(s, st);
    else
      print_text(s, st);
    set_exit_status(0);
  });
}

// Registers setup during static initialization, through the constructor of this object.
RegisterCommand reg("info", setup);

}  // namespace

}  // namespace cli
