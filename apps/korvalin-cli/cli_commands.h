// Subcommands of korvalin-cli register themselves here, one file each, so the
// main program only parses the command line and runs what was chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace cli {

// Adds the subcommand to `app`. The subcommand's callback stores its exit
// status with set_exit_status().
using CommandSetup = void (*)(CLI::App& app);

struct RegisterCommand {
  RegisterCommand(const char* name, CommandSetup setup);
};

struct CommandEntry {
  std::string name;
  CommandSetup setup;
};
std::vector<CommandEntry>& registered_commands();

void set_exit_status(int status);
int exit_status();

// Installs the message handler of the batch tool: every message goes to stderr
// as "CAPTION: text", and nothing waits for a key.
void install_stderr_messages();

}  // namespace cli
