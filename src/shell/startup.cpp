#include "shell/startup.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <ctime>
#include <limits>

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

double division_test_remainder() {
  // volatile keeps the compiler from folding the test into a constant.
  volatile float xf = 8391670.0f;
  volatile float yf = 3145727.0f;
  const double x = xf, y = yf;
  return x - (x / y) * y;
}

bool coprocessor_present() {
  if (const char* v = std::getenv("87"); v != nullptr && (v[0] == 'N' || v[0] == 'n')) return false;
  if (const char* v = std::getenv("87"); v != nullptr && (v[0] == 'Y' || v[0] == 'y')) return true;
  if (!std::numeric_limits<double>::is_iec559) return false;
  // Correctly rounded double arithmetic, computed at run time.
  volatile double one = 1.0, three = 3.0;
  const double third = one / three;
  return third * three == 1.0;
}

bool check_floating_point(std::FILE* out) { return check_floating_point(coprocessor_present(), out); }

bool check_floating_point(bool has_coprocessor, std::FILE* out) {
  if (!has_coprocessor) {
    std::fprintf(out,
                 "\nMath coprocessor not found - %s.\nKorvalin-PC didn't find floating-point coprocessor \n"
                 "in your computer which is need for spectrum evaluation.\n"
                 "If you are absolutely sure your FPU is installed, \n"
                 "place 'SET 87=YES' directive into AUTOEXEC.BAT, restart your\n"
                 "computer and try to run Korvalin-PC again.\n"
                 "(It is essential that there be no spaces before or after\n the equal sign.)\n",
                 aborted_text);
    return false;
  }
  if (division_test_remainder() != 0.0) {
    std::fprintf(out,
                 "\nPentium FDIV flow error - %s\nYour computer probably has an FPU which has an error in it.\n"
                 "This is the so-called 'Pentium FDIV flow' error.\n",
                 aborted_text);
    std::fprintf(out, "Please see the processor maker's published information on this error.\n");
    return false;
  }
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

CommandLineRequest parse_command_line(const std::vector<std::string>& args, const std::string& startup_directory) {
  CommandLineRequest r;
  if (args.size() < 2 || args[0].empty() || (args[0][0] != '/' && args[0][0] != '-')) return r;
  const int type = model::find_type_by_name(args[0].substr(1));
  if (type < 0) {
    r.illegal_type = true;
    return r;
  }
  r.type = type;
  const std::string& file = args[1];
  r.display_name = platform::file_name_of(file);
  if (file.empty()) {
    r.path = platform::append_slash(startup_directory);
    r.illegal_name = true;
    return r;
  }
  r.path = file.front() == '/' ? platform::absolute_path(file)
                               : platform::absolute_path(platform::append_slash(startup_directory) + file);
  if (!platform::file_exists(r.path) || platform::is_directory(r.path)) r.illegal_name = true;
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

namespace {

// "tmpNNNNN.SWP" as make_numbered_temp_file names swap files.
bool is_swap_file_name(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 3, "tmp") != 0 || name.compare(8, 4, ".SWP") != 0) return false;
  for (std::size_t i = 3; i < 8; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

constexpr std::time_t empty_swap_file_age = 3600;  // seconds untouched before an empty swap file counts as stale

bool is_stale_swap_file(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char text[32] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  if (n == 0) return std::time(nullptr) - st.st_mtime > empty_swap_file_age;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (end == text || pid <= 0) return false;  // not a swap file of this program
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

int remove_stale_swap_files(const std::string& temp_directory) {
  const std::string dir = temp_directory.empty() ? std::string(".") : temp_directory;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (!is_swap_file_name(name)) continue;
    const std::string path = platform::append_slash(dir) + name;
    if (is_stale_swap_file(path)) stale.push_back(path);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& path : stale) removed += std::remove(path.c_str()) == 0;
  return removed;
}

SwapFile set_up_swap_file(const std::string& temp_directory, std::FILE* out) {
  SwapFile swap;
  remove_stale_swap_files(temp_directory);
  if (auto name = platform::make_numbered_temp_file(temp_directory, ".SWP")) {
    swap.name = *name;
    swap.status = 0;  // the service accepts the file
    // The run's process number, by which a later start-up tells a file left by
    // a run that was killed from one in use.
    if (std::FILE* f = std::fopen(swap.name.c_str(), "wb")) {
      std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
      std::fclose(f);
    }
  } else {
    swap.name = platform::append_slash(temp_directory) + "tmpNNNNN.SWP";
    swap.status = 34;
  }
  if (swap.status == 1 || swap.status == 34) {
    const char* first = swap.status == 1 ? "WARNING: Not enough disk space to create swap file!"
                                         : "WARNING: Cannot create/expand swap file! (Disk is full?)";
    std::fprintf(out, "%s\n%s: '%s'\n%s\n%s", first, "Attempted to create", swap.name.c_str(),
                 "Korvalin-PC may not function properly due to lack of memory.", "Press any key to continue...");
    std::fflush(out);
    platform::wait_for_console_key();
    std::fputs("\n", out);
  }
  return swap;
}

bool close_swap_file(SwapFile& swap, std::FILE* out) {
  if (swap.status != 0) return true;
  swap.status = 34;
  if (std::remove(swap.name.c_str()) == 0) return true;
  std::fprintf(out, "WARNING: Couldn't close/delete swap file!\n%s", "Press any key to continue...");
  std::fflush(out);
  platform::wait_for_console_key();
  std::fputs("\n", out);
  return false;
}

bool run_startup_before_graphics(const std::vector<std::string>& args, const char* argv0, StartupState& state,
                                 model::Spectrum& spectrum) {
  print_banner();
  if (!check_floating_point()) return false;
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
