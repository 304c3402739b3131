// korvalin-cli convert FILE [--type NAME] [--record N] --to spe|asc -o OUT:
// reads a spectrum with the program's readers and writes it with its writers
// (Sampo90 .SPE or ASCII .ASC, the whole spectrum).
#include "cli_commands.h"
#include "cli_spectrum.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "platform/report_message.h"
#include "spectrum/write_ascii.h"
#include "spectrum/write_sampo.h"

namespace cli {

namespace {

struct ConvertArguments {
  SpectrumArgument spectrum;
  std::string to;
  std::string output;
};

void setup(CLI::App& app) {
  auto args = std::make_shared<ConvertArguments>();
  CLI::App* command = app.add_subcommand("convert", "Write a spectrum file as Sampo90 (.spe) or ASCII (.asc)");
  add_spectrum_options(*command, args->spectrum);
  command->add_option("--to", args->to, "output format")->required()->check(CLI::IsMember({"spe", "asc"},
                                                                                          CLI::ignore_case));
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
    const bool sampo = platform::to_lower(args->to) == "spe";
    const bool written = sampo ? spectrum::write_sampo_file(args->output, s, s.header)
                               : spectrum::write_ascii_file(args->output, s, s.channels);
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
