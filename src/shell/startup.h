// The start-up steps that run before graphics: banner, floating-point checks,
// directories, the temporary directory, the command line, the swap file and the
// spectrum memory, and the abort path. Console output goes to stderr.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/spectrum.h"

namespace shell {

constexpr const char* product_name = "Korvalin-PC";
constexpr const char* version_string = "Version 1.0";
constexpr const char* aborted_text = "Korvalin-PC aborted";

// Exit statuses of the program.
constexpr int exit_normal = 0;            // after the Exit command
constexpr int exit_graphics_failed = 1;   // graphics could not start
constexpr int exit_startup_abort = -1;    // no coprocessor, faulty division, no memory

// What the command line asked for.
struct CommandLineRequest {
  int type = -1;              // requested spectrum type, -1 none
  std::string path;           // full path of the spectrum file
  std::string display_name;   // its name and extension
  bool illegal_name = false;  // no file of that name exists
  bool illegal_type = false;  // the type name matched none
};

// Swap file of the memory extender. On this platform the service always accepts,
// and the named file is deleted at exit.
struct SwapFile {
  std::string name;   // file that was attempted
  int status = 34;    // 0 accepted, 1 not enough disk space, 34 create/expand failed
};

// Shell state decided before graphics starts.
struct StartupState {
  std::string startup_directory;  // current directory at start, restored at exit
  std::string program_directory;  // directory of the program's own file
  std::string temp_directory;     // where temporary and swap files are made
  CommandLineRequest request;
  SwapFile swap;
};

// Step 1: the one-line banner and the maker's notice.
void print_banner(std::FILE* out = stderr);

// Steps 2-4: the coprocessor check and the division test. Returns false (after
// printing the message) when the program must abort.
bool check_floating_point(std::FILE* out = stderr);

// r = x - (x / y) * y for x = 8391670, y = 3145727, held as floats, in double precision.
double division_test_remainder();

// Step 6: the temporary directory from TEMP, TMP or TMPDIR, with the warnings of a
// set but unusable variable; /tmp when none is set.
std::string choose_temp_directory();

// Step 7: reads the command line "/TYPE FILE" (or "-TYPE FILE"); `args` are the
// arguments after the program name. A bare file name
// is taken relative to `startup_directory`.
CommandLineRequest parse_command_line(const std::vector<std::string>& args, const std::string& startup_directory);

// The deferred command-line messages shown once the start screen is drawn.
std::vector<std::string> command_line_messages(const CommandLineRequest& request);

// "Illegal spectrum type on the command line!\nAllowed types: /S100, ..."
std::string illegal_type_message();

// Step 8: the swap file in `temp_directory`, with its warnings on the console.
SwapFile set_up_swap_file(const std::string& temp_directory, std::FILE* out = stderr);

// At shutdown: closes and deletes the swap file that was accepted.
void close_swap_file(SwapFile& swap);

// Steps 1-11 in order (the reference source database is loaded into
// qa::reference_database()). Returns false when the program must abort (the caller then
// runs abort_startup). `spectrum` is cleared with its ROI table; its channel
// count and type are set once the configuration has been read.
bool run_startup_before_graphics(const std::vector<std::string>& args, const char* argv0, StartupState& state,
                                 model::Spectrum& spectrum);

// The abort path: "\nPress any key to quit...", a key, "\n". Returns exit_startup_abort.
int abort_startup(std::FILE* out = stderr);

}  // namespace shell
