// The Nuclide ID module: entered from Options/Nuclide ID, it installs its own
// menu set (File, Setting, Analyze, Report, Library, Help), loads the standard
// gamma library for the chosen method, analyses a peak list and writes the
// identification report; Return gives the program its own menus back.
#pragma once

#include <string>

#include "model/peak_list.h"
#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification.h"
#include "nuclide_id/identification_settings.h"

namespace nuclide_id {

constexpr int nuclide_help_topic = 154;

// The module's state for the whole run; one instance.
struct NuclideState {
  bool active = false;             // the module's menu set is installed
  bool spectrum_accepted = false;  // the spectrum passed the entry checks
  int method = method_none;        // the method chosen in the menu
  GammaLibrary library;
  Identification id;
  IdentificationSettings settings;
  std::string library_path;        // full path of the library file
  std::string library_dir;         // its directory, with a trailing "/"
  std::string library_base;        // its base name ("Standard")
  std::string peak_list_path;      // the loaded peak list
  std::string peak_list_base;      // its base name, the default of the report file dialog
  model::MeasurementData measurement;  // what the peak list said (true time, correction names)
  int saved_help = 0;              // help context before the module
  char method_label[16] = "Method: <none>";
  char info_label[24] = "Info: ........";
};

NuclideState& nuclide_state();
// Back to a fresh start: the library unloaded (its LineStore deleted), no peaks.
void reset_nuclide_commands();

// Gives Options/Nuclide ID its command.
void wire_nuclide_menus();

// Menu commands.
void nuclide_id_command(int);        // enter the module
void nuclide_return_command(int);    // leave it
void method_command(int method);     // 11 NAA, 20 PGAA
void load_peaklist_command(int);
void analyze_command(int);
void report_screen_command(int);
void report_file_command(int csv);   // 0 long (*.nur), 1 comma-separated (*.csv)
void report_printer_command(int);
void library_info_command(int);
void load_custom_library_command(int);
void browse_library_command(int by_energies);  // 0 by nuclides (.HLL), 1 by energies (.HLE)

// Loads the current method's sublibrary unless it is loaded (restricted to the
// settings' range when peaks are loaded); false when it cannot be read.
bool ensure_library();

// Live time (s) of the current spectrum, for the random sum test.
double spectrum_live_time();

}  // namespace nuclide_id
