/*
 * Prepares a run before graphics is up and cleans up its swap file at the end.
 * run_startup_before_graphics calls the steps in order and collects their results in StartupState.
 * Mistakes on the command line are kept as flags, which command_line_messages later turns into
 * texts, while swap file trouble is printed at once and waits for a key. The status in SwapFile
 * decides whether close_swap_file has a file to delete.
 */
#include "shell/startup.h"

#include <cfenv>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "qa/reference_database.h"

namespace shell {

void print_banner(std::FILE* out) {
  std::fprintf(out, "%s %s - gamma-ray spectrum evaluation\n", product_name, version_string);
  std::fprintf(out, "The Korvalin-PC development team. Free for laboratory use.\n");
}

// 8391670 is twice 4195835, the numerator of the well-known Pentium division test; both values are
// below 2^24 and thus exact as floats. A sound divider gives exactly 0, a faulty one 512.
double division_test_remainder() {
  // volatile keeps the compiler from folding the test into a constant.
  volatile float xf = 8391670.0f;
  volatile float yf = 3145727.0f;
  const double x = xf, y = yf;
  return x - (x / y) * y;
}

bool check_floating_point(std::FILE* out) {
  // Every processor this runs on has a floating-point unit; the division test
  // still runs, as it would catch a broken one.
  if (division_test_remainder() != 0.0) {
    std::fprintf(out,
                 "\nPentium FDIV flow error - %s\nYour computer probably has an FPU which has an error in it.\n"
                 "This is the so-called 'Pentium FDIV flow' error.\n",
                 aborted_text);
    std::fprintf(out, "Please see the processor maker's published information on this error.\n");
    return false;
  }
  // The inexact quotient in the test raises a status flag; clearing the flags lets the program
  // start without it.
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}

std::string choose_temp_directory() {
  std::string unusable;
  const std::string dir = platform::temp_directory_from_environment(&unusable);
  if (!unusable.empty())
    platform::report_message(platform::message_warning, "Bad 'TEMP' or 'TMP' setting in AUTOEXEC.BAT!", platform::message_help_topic);
  return dir;
}

// Fewer than two arguments, or a first one without / or -, ask for nothing and give no message, so
// /S100 alone is ignored. Arguments after the second are not looked at.
CommandLineRequest parse_command_line(const std::vector<std::string>& args, const std::string& startup_directory) {
  CommandLineRequest r;
  if (args.size() < 2 || args[0].empty() || (args[0][0] != '/' && args[0][0] != '-')) return r;
  const int type = model::find_type_by_name(args[0].substr(1));
  if (type < 0) {
    // Returns before the file is looked at, so illegal_type and illegal_name are not both set.
    r.illegal_type = true;
    return r;
  }
  r.type = type;
  const std::string& file = args[1];
  r.display_name = platform::file_name_of(file);
  r.path = file.front() == '/' ? platform::absolute_path(file)
                               : platform::absolute_path(platform::append_slash(startup_directory) + file);
  // Type and path stay filled in for a missing file; the flag alone tells.
  if (!platform::file_exists(r.path)) r.illegal_name = true;
  return r;
}

std::string illegal_type_message() {
  std::string text = "Illegal spectrum type on the command line!\nAllowed types: ";
  const auto& types = model::spectrum_types();
  for (int i = 0; i < model::spectrum_type_count; ++i) {
    if (!model::has_type_name(i)) continue;
    text += "/";
    text += types[i].name;
    if (i + 1 < model::spectrum_type_count) text += ",";
    // These three types end a line of the message; the others are followed by a blank.
    text += (i == model::type_geniepc || i == model::type_ascii || i == model::type_multiadc) ? "\n" : " ";
  }
  return text;
}

std::vector<std::string> command_line_messages(const CommandLineRequest& request) {
  std::vector<std::string> out;
  if (request.illegal_name) out.push_back("Illegal spectrum name on the command line!\n(" + request.path + ")");
  if (request.illegal_type) out.push_back(illegal_type_message());
  return out;
}

SwapFile set_up_swap_file(const std::string& temp_directory, std::FILE* out) {
  SwapFile swap;
  if (auto name = platform::make_numbered_temp_file(temp_directory, ".SWP")) {
    swap.name = *name;
    swap.status = 0;  // the service accepts the file
  } else {
    // This name is just for the message; status 34 keeps close_swap_file from removing it.
    swap.name = platform::append_slash(temp_directory) + "tmpNNNNN.SWP";
    swap.status = 34;
  }
  if (swap.status == 1 || swap.status == 34) {
    const char* first = swap.status == 1 ? "WARNING: Not enough disk space to create swap file!"
                                         : "WARNING: Cannot create/expand swap file! (Disk is full?)";
    std::fprintf(out, "%s\n%s: '%s'\n%s\n%s", first, "Attempted to create", swap.name.c_str(),
                 "Korvalin-PC may not function properly due to lack of memory.", "Press any key to continue...");
    // The prompt has no line end, so it is flushed to be visible before the wait.
    std::fflush(out);
    platform::wait_for_console_key();
    std::fputs("\n", out);
  }
  return swap;
}

void close_swap_file(SwapFile& swap) {
  if (swap.status != 0) return;
  std::remove(swap.name.c_str());
  // Makes a second call do nothing.
  swap.status = 34;
}

bool run_startup_before_graphics(const std::vector<std::string>& args, const char* argv0, StartupState& state,
                                 model::Spectrum& spectrum) {
  print_banner();
  if (!check_floating_point()) return false;
  // The order matters: the command line needs the start-up directory for relative names, and the
  // swap file needs the temporary directory.
  state.startup_directory = platform::current_directory();
  state.program_directory = platform::program_directory(argv0);
  state.temp_directory = choose_temp_directory();
  state.request = parse_command_line(args, state.startup_directory);
  state.swap = set_up_swap_file(state.temp_directory);
  // The reference source database: start-up directory, program directory, then
  // the installed data directory. Nothing is shown; the modules show its status.
  qa::load_reference_database({state.startup_directory, state.program_directory,
                               platform::installed_data_directory(state.program_directory)},
                              state.program_directory, qa::reference_database());
  model::reset_spectrum(spectrum, false, model::type_s100);
  model::roi_clear(spectrum.rois);
  return true;
}

int abort_startup(std::FILE* out) {
  std::fputs("\nPress any key to quit...", out);
  std::fflush(out);
  platform::wait_for_console_key();
  std::fputs("\n", out);
  return exit_startup_abort;
}

}  // namespace shell
