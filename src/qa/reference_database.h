// The reference source database 'Nuclid.std': calibration nuclides with their
// half-lives (days) and gamma lines (keV, intensity per decay), and the
// certificates of calibration sources (activities in kBq at a reference date).
// Read once at start-up and kept for the whole run; the quality-assurance
// modules and the calibration's gamma-line picking need it loaded.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

constexpr const char* database_file_name = "Nuclid.std";
constexpr std::size_t database_line_buffer = 250;  // bytes: lines of up to 249 characters

struct ReferenceNuclide {
  std::string name;
  int index = 0;
  int selection = 0;             // 0 not selected; set by the module dialogs
  int selected_entry = -1;       // index into the source table, set by the source dialog
  int line_count = 0;            // lines after the header (blank, comment, "T1/2:" included)
  double half_life = 0.0;        // days
  double half_life_sigma = 0.0;  // days
  std::string description;       // up to 250 characters
  bool has_half_life = false;    // "T1/2:" given (half-life and its uncertainty together)
};

struct ReferenceLine {
  int nuclide = 0;                // index of its nuclide
  double energy = 0.0;            // keV
  double energy_sigma = 0.0;      // keV
  double intensity = 0.0;         // per decay
  double intensity_sigma = 0.0;
};

struct ReferenceCertificate {
  std::string name;
  int index = 0;
  int entry_count = 0;   // "Nuclide" entries
  bool selected = false; // set by the source dialog
  std::string description;
};

// One nuclide entry of a certificate.
struct ReferenceSource {
  int certificate = 0;            // certificate index
  int nuclide = 0;                // nuclide index
  int selection = 0;              // running number within the selected certificate, from 1; 0 otherwise
  double activity = 0.0;          // kBq
  double activity_sigma = 0.0;    // kBq, absolute: A*U/100
  std::time_t reference_date = 0; // local calendar time
  bool has_nuclide = false, has_activity = false, has_date = false;
};

struct ReferenceDatabase {
  std::vector<ReferenceNuclide> nuclides;
  std::vector<ReferenceLine> lines;
  std::vector<ReferenceCertificate> certificates;
  std::vector<ReferenceSource> sources;
  std::string location;  // directory in which the file was found
  std::string status;    // "'Nuclid.std' successfully loaded." or the error text
  bool loaded = false;   // at least one nuclide section or certificate was read, no error

  // Index of the nuclide whose name equals `name` case-insensitively, or -1.
  int find_nuclide(std::string_view name) const;
  // Indices of the gamma lines of a nuclide, in file order.
  std::vector<int> lines_of(int nuclide) const;
  // Indices of the source entries of a certificate, in file order.
  std::vector<int> entries_of(int certificate) const;
  // Clears every selection field.
  void clear_selections();
};

// Parses the text of a database file found in `location`. Leaves the tables as
// read up to the first error, and the status text.
void parse_reference_database(std::string_view text, const std::string& location, ReferenceDatabase& db);

// Searches 'Nuclid.std' in each of `directories` in turn (start-up directory,
// program directory, installed data directory) and parses the first found.
// When none holds it the status is "'Nuclid.std' not found!\n(Searched in '%s')"
// with `program_directory`.
void load_reference_database(const std::vector<std::string>& directories, const std::string& program_directory,
                             ReferenceDatabase& db);

// Lines near an energy: appends "%7s %9.3lf +-%.3lf keV" (nuclide, energy, its
// uncertainty) for every line with |E - x| <= d, nearest first; true when any.
bool lines_near_energy(const ReferenceDatabase& db, double x, double d, std::vector<std::string>& texts);

// The program's database, for the whole run.
ReferenceDatabase& reference_database();

}  // namespace qa
