// Nuclide identification: the peaks of a peak list (energy, its uncertainty,
// area, its uncertainty; keV and counts) against the selected nuclides of the
// loaded sublibrary. Every probability follows P = 2 (1 - Phi(|d| / s)) for an
// energy difference d and a combined standard uncertainty s. The result is a
// list of MatchEntry records, a qualifier Q per nuclide and an identified mark
// per peak.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification_settings.h"

namespace nuclide_id {

// Fixed constants of the analysis.
constexpr double q_power = 2.0;                 // p of Q = (S_n / S_w)^(1/p)
constexpr double weight_exponent = 2.0;         // w of g = (I / I_max)^w
constexpr double annihilation_energy = 511.0;   // keV
constexpr double annihilation_unc = 0.01;       // keV, library uncertainty of the 511 keV line
constexpr double escape_window = 526.0;         // keV, times the escape order
constexpr double escape_start = 1022.0;         // keV, lowest full-energy peak searched
constexpr double escape_variance = 0.25;        // keV^2
constexpr double escape_widening = 4.0;         // widening of the escape probability
constexpr double sum_factor = 2.0;              // sum peak at twice the parent energy

enum PeakFlag : std::uint8_t {
  peak_work = 0x01,
  peak_identified = 0x02,  // at least one MatchEntry names the peak
};

struct AnalysisPeak {
  double energy = 0.0;      // keV
  double energy_unc = 0.0;  // keV
  double area = 0.0;        // counts
  double area_unc = 0.0;    // counts
  std::uint8_t flags = 0;
  bool identified() const { return (flags & peak_identified) != 0; }
};

// Entry types: 'f' a library line matches a peak, 'k' an escape peak, 'A' the
// annihilation peak, 'S' a random sum peak.
struct MatchEntry {
  char type = 'f';
  std::uint16_t peak = 0;    // 1-based number in the sorted peak array
  std::uint16_t first = 0;   // f: line number of the nuclide; k: full-energy peak; S: parent peak
  std::uint16_t second = 0;  // f: in-range rank; k: 1 single, 2 double escape; S: parent peak
  NuclideCode code = 0;      // f only
  double z = 0.0;            // deviation in units of the combined uncertainty
  double p = 0.0;            // probability
};

constexpr std::size_t match_capacity_start = 200;  // when an analysis starts without a list
constexpr std::size_t match_capacity_max = 3000;   // capacity at peak-list load: 2 n, at most this
constexpr std::size_t match_capacity_step = 500;

struct MatchList {
  bool exists = false;
  std::vector<MatchEntry> entries;
  std::size_t capacity = 0;
  // Largest capacity the list may grow to; a growth beyond it fails as an
  // allocation would (no limit by default).
  std::size_t capacity_limit = static_cast<std::size_t>(-1);
  bool exhausted = false;
  std::string failure_place;  // nuclide name, "an ESC", "Annihilation" or "a random sum"
};

// The identification's working state: the prepared peaks and the last result.
struct Identification {
  bool peaks_loaded = false;
  std::vector<AnalysisPeak> peaks;  // ascending energy
  MatchList matches;
  bool done = false;                // an analysis result exists
};

// Phi(x) - 0.5 of the standard normal distribution from its tables (steps 0.01
// below 2, 0.05 below 4, 0.2 below 8) by linear interpolation; 0.5 from 8 on,
// odd in x.
double normal_integral(double x);
// P(d, s) = 2 (1 - Phi(|d| / s)); s <= 0 gives 1 for d = 0, else 0.
double match_probability(double d, double s);

// 0-based index of the peak nearest to `energy` by the binary search (on a tie
// the peak the search looked at last); -1 without peaks.
int nearest_peak(const std::vector<AnalysisPeak>& peaks, double energy);

// Marks selected nuclides as excluded (and unselected) when the cooling time
// (s) exceeds the factor times their half-life; see the .cpp for the rule.
void apply_half_life_exclusion(GammaLibrary& lib, double cooling_seconds, double factor);
// Gives excluded nuclides their selected mark back.
void restore_excluded(GammaLibrary& lib);
// Half-life (s) that governs the exclusion of a nuclide and whether it is the
// mother's; 0 and false when the nuclide is never excluded.
struct GoverningHalfLife {
  double seconds = 0.0;
  bool by_mother = false;
  bool applies = false;
};
GoverningHalfLife governing_half_life(const GammaLibrary& lib, const LibraryNuclide& n);

// The peaks of a list into `id`: copied, sorted by energy, the settings' energy
// range set to the first peak - 5 keV (at least 1) .. the last peak + 5 keV,
// the library restricted to it, and the irradiation and measurement times set
// to `live_time` (s). Any previous peaks and result are dropped. False when
// the list is empty.
struct InputPeak {
  double energy, energy_unc, area, area_unc;
};
bool prepare_peaks(Identification& id, const std::vector<InputPeak>& list, double live_time,
                   IdentificationSettings& settings, GammaLibrary& lib);
void release_peaks(Identification& id);

// One analysis over the prepared peaks. `live_time` (s) is the spectrum's live
// time for the random sum test. `after_matching` runs when the line matching
// is done (the program redraws and reports math errors there). False when no
// match list could be made.
bool run_analysis(Identification& id, GammaLibrary& lib, const IdentificationSettings& settings, double live_time,
                  void (*after_matching)() = nullptr);

// Number of 'f' entries of nuclide `code`.
int found_lines(const Identification& id, NuclideCode code);

}  // namespace nuclide_id
