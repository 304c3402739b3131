#include "cli_spectrum.h"

#include <string>
#include <vector>

#include "platform/report_message.h"
#include "spectrum/file_bytes.h"
#include "spectrum/guess_type.h"
#include "spectrum/read_multiadc.h"
#include "spectrum/read_n42.h"
#include "spectrum/read_trelm.h"

namespace cli {

namespace {

constexpr std::size_t guess_limit = 64u << 20;

void error(const std::string& text) { platform::report_message(platform::message_error, text); }
void warning(const std::string& text) { platform::report_message(platform::message_warning, text); }

std::string type_list() {
  std::string names;
  for (int t = 0; t < model::spectrum_type_count; ++t) names += (t ? ", " : "") + spectrum::type_name(t);
  return names;
}

}  // namespace

void add_spectrum_options(CLI::App& command, SpectrumArgument& argument) {
  command.add_option("FILE", argument.path, "spectrum file")->required();
  command.add_option("--type", argument.type_name,
                     "spectrum type (" + type_list() + "; any case); guessed when not given");
  command.add_option("--record", argument.record, "record of a TRELM, Multi-ADC or N42 file, 1 = first")
      ->check(CLI::PositiveNumber);
}

bool read_spectrum_argument(const SpectrumArgument& argument, model::Spectrum& s, model::EnergyCalibration* energy,
                   model::WidthCalibration* width) {
  const std::string& path = argument.path;
  std::vector<std::uint8_t> bytes;
  if (spectrum::read_file_prefix(path, bytes, guess_limit) != spectrum::FileReadStatus::read) {
    error("Cannot open '" + path + "'!");
    return false;
  }

  // The type: given, or guessed.
  int type = -1;
  if (!argument.type_name.empty()) {
    type = spectrum::type_from_name(argument.type_name);
    if (type < 0) {
      error("Unknown spectrum type '" + argument.type_name + "' (known: " + type_list() + ")!");
      return false;
    }
  } else {
    const spectrum::TypeGuess guess = spectrum::guess_spectrum_type(path, bytes);
    if (guess.type < 0) {
      error("Cannot tell the spectrum type of '" + path + "': " + guess.note + "!");
      return false;
    }
    type = guess.type;
    if (!guess.note.empty()) warning("'" + path + "': " + guess.note + ".");
  }

  // The record of a library file.
  spectrum::ReadOptions options;
  options.energy = energy;
  options.width = width;
  const bool library = type == model::type_trelm || type == model::type_multiadc || type == model::type_n42;
  if (argument.record > 0 && !library) {
    error("--record applies only to TRELM, Multi-ADC and N42 files!");
    return false;
  }
  if (library) {
    const std::vector<std::string> records = type == model::type_trelm      ? spectrum::trelm_record_lines(bytes)
                                             : type == model::type_multiadc ? spectrum::multiadc_record_lines(bytes)
                                                                            : spectrum::n42_record_lines(bytes);
    const int wanted = argument.record > 0 ? argument.record : 1;
    if (wanted > static_cast<int>(records.size())) {
      error("'" + path + "' holds " + std::to_string(records.size()) + " spectra; there is no record " +
            std::to_string(wanted) + "!");
      return false;
    }
    options.record = wanted - 1;
  }

  s.path = path;
  spectrum::ReadReport report;
  const spectrum::ReadStatus status = spectrum::read_spectrum(s, type, options, &report);
  if (status != spectrum::ReadStatus::read) {
    // The converter and the M2D checks have given their own messages.
    if (status != spectrum::ReadStatus::converter_failed && status != spectrum::ReadStatus::invalid_encoding &&
        status != spectrum::ReadStatus::invalid_m2d_type)
      error("'" + path + "' " + spectrum::read_status_text(status) + " (type " + spectrum::type_name(type) + ")!");
    return false;
  }
  if (report.short_file) {
    if (report.channels_provided < report.channels_read)
      warning("'" + path + "' ends before its last " +
              std::to_string(report.channels_read - report.channels_provided) + " of " +
              std::to_string(report.channels_read) + " channels; they read as 0.");
    else
      warning("'" + path + "' is shorter than its format's header; missing fields read as 0.");
  }
  return true;
}

}  // namespace cli
