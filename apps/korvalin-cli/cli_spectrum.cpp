/*
 * Turns the spectrum arguments of a command into a spectrum in memory. The options are first bound
 * to a SpectrumArgument; after parsing, the reading step settles the type, checks the other
 * options against it, picks the record and only then calls the reader. That order matters, because
 * whether --record or the M2D options are allowed depends on the type, even when it was guessed.
 * The status tells misuse of the options from a file that could not be read.
 */
#include "cli_spectrum.h"

#include <string>
#include <vector>

#include "platform/report_message.h"
#include "spectrum/file_bytes.h"
#include "spectrum/guess_type.h"
#include "spectrum/read_m2d.h"
#include "spectrum/read_multiadc.h"
#include "spectrum/read_n42.h"
#include "spectrum/read_trelm.h"

namespace cli {

namespace {

// 64 * 1048576 = 67108864 bytes. It limits the bytes used to guess the type and count the records,
// not the later read, which goes by the path.
constexpr std::size_t guess_limit = 64u << 20;

void error(const std::string& text) { platform::report_message(platform::message_error, text); }
void warning(const std::string& text) { platform::report_message(platform::message_warning, text); }

std::string type_list() {
  std::string names;
  for (int t = 0; t < model::spectrum_type_count; ++t) names += (t ? ", " : "") + spectrum::type_name(t);
  return names;
}

}  // namespace

// The parser keeps references to the members of argument, so argument must live until parsing is
// over.
void add_spectrum_options(CLI::App& command, SpectrumArgument& argument) {
  command.add_option("FILE", argument.path, "spectrum file")->required();
  command.add_option("--type", argument.type_name,
                     "spectrum type (" + type_list() + "; any case); guessed when not given");
  // The checks on the three numbers let only values from 1 upwards through, which leaves 0 free to
  // mean "not given" in read_spectrum_argument.
  command.add_option("--record", argument.record, "record of a TRELM, Multi-ADC or N42 file, 1 = first")
      ->check(CLI::PositiveNumber);
  command.add_option("--m2d-type", argument.m2d_type,
                     "M2D data type instead of the file's: 1 float, 2 double, 3 unsigned word, 4 signed word, "
                     "5 unsigned long, 6 signed long, 7/8 long high half first, 9 ASCII channel and count pairs, "
                     "10 ASCII counts")
      ->check(CLI::Range(1, 10));
  command.add_option("--channels", argument.channels, "M2D number of channels instead of the file's")
      ->check(CLI::Range(1, 65535));
}

SpectrumArgumentStatus read_spectrum_argument(const SpectrumArgument& argument, model::Spectrum& s, model::EnergyCalibration* energy,
                   model::WidthCalibration* width) {
  const std::string& path = argument.path;
  std::vector<std::uint8_t> bytes;
  if (spectrum::read_file_prefix(path, bytes, guess_limit) != spectrum::FileReadStatus::read) {
    error("Cannot open '" + path + "'!");
    return spectrum_not_read;
  }

  // The type: given, or guessed.
  int type = -1;
  if (!argument.type_name.empty()) {
    type = spectrum::type_from_name(argument.type_name);
    if (type < 0) {
      error("Unknown spectrum type '" + argument.type_name + "' (known: " + type_list() + ")!");
      return spectrum_misuse;
    }
  } else {
    const spectrum::TypeGuess guess = spectrum::guess_spectrum_type(path, bytes);
    if (guess.type < 0) {
      error("Cannot tell the spectrum type of '" + path + "': " + guess.note + "!");
      return spectrum_not_read;
    }
    type = guess.type;
    // A guess can succeed and still carry a note; it is then used, with the note as a warning.
    // Only a negative type ends the run.
    if (!guess.note.empty()) warning("'" + path + "': " + guess.note + ".");
  }

  // The record of a library file.
  spectrum::ReadOptions options;
  options.energy = energy;
  options.width = width;
  const bool library = type == model::type_trelm || type == model::type_multiadc || type == model::type_n42;
  // An option that does not fit the type is refused and not ignored, so nobody takes the result
  // for the record asked for.
  if (argument.record > 0 && !library) {
    error("--record applies only to TRELM, Multi-ADC and N42 files!");
    return spectrum_misuse;
  }
  if ((argument.m2d_type > 0 || argument.channels > 0) && type != model::type_m2d) {
    error("--m2d-type and --channels apply only to M2D files!");
    return spectrum_misuse;
  }
  if (type == model::type_m2d && (argument.m2d_type > 0 || argument.channels > 0)) {
    // What the M2D dialog would take: the data type and the X dimension.
    const int data_type = argument.m2d_type, channels = argument.channels;
    // Captured by value because read_spectrum calls this later, when the two locals of this block
    // are gone. Only the values given replace those of the file, and true accepts the parameters.
    options.m2d_dialog = [data_type, channels](spectrum::M2dParameters& parameters) {
      if (data_type > 0) parameters.data_type = data_type;
      if (channels > 0) parameters.x_dimension = channels;
      return true;
    };
  }
  if (library) {
    // Only the number of lines is used here, to check the record before the file is read.
    const std::vector<std::string> records = type == model::type_trelm      ? spectrum::trelm_record_lines(bytes)
                                             : type == model::type_multiadc ? spectrum::multiadc_record_lines(bytes)
                                                                            : spectrum::n42_record_lines(bytes);
    const int wanted = argument.record > 0 ? argument.record : 1;
    // Without --record the first is wanted, so a library with no records is refused here too. With
    // three records --record 3 passes and becomes index 2 below, while --record 4 is refused.
    if (wanted > static_cast<int>(records.size())) {
      error("'" + path + "' holds " + std::to_string(records.size()) + " spectra; there is no record " +
            std::to_string(wanted) + "!");
      return spectrum_not_read;
    }
    options.record = wanted - 1;
  }

  // Must be set before the call: read_spectrum is handed neither the path nor the bytes, and finds
  // the file through s.
  s.path = path;
  const spectrum::ReadStatus status = spectrum::read_spectrum(s, type, options);
  if (status != spectrum::ReadStatus::read) {
    // The reader has given its message for a file that is not of the type, the
    // converter failure and the M2D checks; a file cut short is read with a warning.
    if (status != spectrum::ReadStatus::converter_failed && status != spectrum::ReadStatus::invalid_encoding &&
        status != spectrum::ReadStatus::invalid_m2d_type && status != spectrum::ReadStatus::not_readable)
      error("'" + path + "' " + spectrum::read_status_text(status) + " (type " + spectrum::type_name(type) + ")!");
    return spectrum_not_read;
  }
  return spectrum_read;
}

}  // namespace cli
