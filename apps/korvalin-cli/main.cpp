// korvalin-cli: the program's core functions for scripts and pipelines.
#include <algorithm>
#include <cstdio>

#include "cli_commands.h"
#include "platform/report_message.h"

namespace cli {

namespace {
int g_exit_status = 0;
}

// Only records the command; the setup function runs later, when main has an application object to
// pass to it.
RegisterCommand::RegisterCommand(const char* name, CommandSetup setup) {
  registered_commands().push_back({name, setup});
}

std::vector<CommandEntry>& registered_commands() {
  // A function-local static is built on the first call, so a command registered during static
  // initialisation finds the vector ready whichever source file is initialised first.
  static std::vector<CommandEntry> commands;
  return commands;
}

void set_exit_status(int status) { g_exit_status = status; }
int exit_status() { return g_exit_status; }

void install_stderr_messages() {
  platform::set_message_handler([](int kind, const std::string& text, int) {
    std::fprintf(stderr, "%s: %s\n", platform::message_caption(kind), text.c_str());
    return platform::button_ok;
  });
}

}  // namespace cli

int main(int argc, char** argv) {
  CLI::App app{"Korvalin-PC batch tool: gamma-spectrum evaluation without a screen", "korvalin-cli"};
  app.require_subcommand(1);
  auto& commands = cli::registered_commands();
  // Registration order can depend on the order in which source files are initialised; sorting by
  // name before the setups run makes the order of the subcommands repeatable.
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& c : commands) c.setup(app);
  // Has to come before the parse, because CLI11 runs command callbacks inside it and their
  // messages should already go to stderr.
  cli::install_stderr_messages();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Misuse: the reason, then the usage of the subcommand given (or of the
    // tool), and exit status 2.
    const CLI::App* used = &app;
    // With no subcommand given the loop does not run and the tool's own help is printed.
    for (const CLI::App* sub : app.get_subcommands()) used = sub;
    std::fprintf(stderr, "korvalin-cli: %s\n\n%s", e.what(), used->help().c_str());
    return 2;
  }
  return cli::exit_status();
}
