// korvalin-cli convert FILE [--type NAME] [--record N] --to spe|asc -o OUT:
// reads a spectrum with the program's readers and writes it with its writers
// (Sampo90 .SPE or ASCII .ASC, the whole spectrum).
#include "cli_commands.h"
#include "cli_spectrum.h"
#include "platform/files.h"
#include "platform/report_message.h"
#include "spectrum/write_ascii.h"
#include "spectrum/write_sampo.h"
#include "spectrum/write_text_formats.h"

namespace cli {

namespace {

struct ConvertArguments {
  SpectrumArgument spectrum;
  std::string to;
  std::string output;
};

void setup(CLI::App& app) {
  auto args = std::make_shared<ConvertArguments>();
  CLI::App* command = app.add_subcommand(
      "convert", "Write a spectrum file as Sampo90 (.spe), ASCII (.asc), text SPE, N42 (2011) or CSV");
  add_spectrum_options(*command, args->spectrum);
  command
      ->add_option("--to", args->to,
                   "output format: spe (Sampo90, binary), asc (ASCII), spe-text (IAEA/ORTEC text SPE), n42, csv")
      ->required()
      ->transform(CLI::IsMember({"spe", "asc", "spe-text", "n42", "csv"}, CLI::ignore_case));
  command->add_option("-o,--output", args->output, "output file")->required();
  command->callback([args] {
    // The output replaces its file: never the input, under whatever name.
    if (platform::same_file(args->spectrum.path, args->output)) {
      platform::report_message(platform::message_error,
                               "'" + args->output + "' is the input file; choose another output!");
      set_exit_status(2);
      return;
    }
    model::Spectrum s;
    model::reset_spectrum(s, false, model::type_s100);
    if (const SpectrumArgumentStatus status = read_spectrum_argument(args->spectrum, s); status != spectrum_read) {
      set_exit_status(status);
      return;
    }
    const std::string& to = args->to;  // the member name, in its own case
    bool written = false;
    if (to == "spe") written = spectrum::write_sampo_file(args->output, s, s.header);
    else if (to == "asc") written = spectrum::write_ascii_file(args->output, s, s.channels);
    else if (to == "spe-text") written = spectrum::write_spe_text_file(args->output, s);
    else if (to == "n42") written = spectrum::write_n42_file(args->output, s);
    else written = spectrum::write_csv_file(args->output, s);
    if (!written) {
      platform::report_message(platform::message_error, "Cannot write '" + args->output + "'!");
      set_exit_status(1);
      return;
    }
    set_exit_status(0);
  });
}

RegisterCommand reg("convert", setup);

}  // namespace

}  // namespace cli
