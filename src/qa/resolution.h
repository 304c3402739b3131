// The resolution module's data and computations: the full width at half
// maximum W (keV) of calibration peaks against their energy E (keV), fitted
// with W = sqrt(A + B E) as a weighted straight line of W^2 against E, and the
// *.fwh file that keeps the curve and the data sets. Points carry x = E,
// y = W and, as third value, the standard deviation of W.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "model/peak_list.h"
#include "qa/curve_data_set.h"
#include "qa/reference_database.h"

namespace qa {

constexpr int resolution_kind = 16;  // page and set kind code
constexpr int max_resolution_pages = 30;  // data-set pages plus the fit page
constexpr const char* each_name = "each";

struct ResolutionSettings {
  int identification = 10;  // matching accuracy, standard deviations
  int chi2_acceptance = 4;  // chi-square above which a nuclide is shown red
  bool squared = true;      // Y-scale: W^2 ("Squared") or W ("Linear")
};

// W(E) = sqrt(max(A + B E, 1e-8)); sigma_W = sqrt(C00 + E (2 C01 + C11 E)) / (2 W).
struct ResolutionCurve {
  double a = 0.0, b = 0.0;       // keV^2, keV
  double c00 = 0.0, c01 = 0.0, c11 = 0.0;
  double fwhm(double energy) const;
  double fwhm_sigma(double energy) const;
};

struct ResolutionFit {
  ResolutionCurve curve;
  double chi2r = 0.0;
  double e_min = 0.0, e_max = 0.0;  // energy range of the points
  double min_chi = 0.0, max_chi = 0.0, min_diff = 0.0, max_diff = 0.0;
  struct PointRef {
    int set = 0, point = 0;
  };
  std::vector<PointRef> sorted;  // all points by energy
};

struct ResolutionModule {
  ResolutionSettings settings;
  std::vector<CurveDataSet> sets;
  bool fit_held = false;
  ResolutionFit fit;
  bool saved = true;
  std::string file_name;  // name and extension of the last *.fwh saved or opened
};

// --- data sets ---------------------------------------------------------------

// "Load Each": every entry of the list (resolution-mode entries: energy and its
// uncertainty, FWHM and its uncertainty) becomes a point named "each". Entries
// without a positive FWHM are left out (`skipped` counts them); an uncertainty
// that reads as 0 is taken as 0.005 keV, half the last digit a peak list
// prints (`raised` counts them). Returns the points taken.
int add_each_set(ResolutionModule& m, const model::PeakList& list, const std::string& list_name, int* skipped = nullptr,
                 int* raised = nullptr);

// "Load Sets": the entries nearest to the lines of the chosen nuclides that lie
// within identification * sqrt(sigma_entry^2 + sigma_line^2); at most 20
// nuclides give points. Returns the points taken (a set with none is still
// stored, as the module stores any number of points).
int add_matched_set(ResolutionModule& m, const ReferenceDatabase& db, const std::vector<int>& nuclides,
                    const model::PeakList& list, const std::string& list_name, int* skipped = nullptr,
                    int* raised = nullptr);

// --- fit -----------------------------------------------------------------------

enum class ResolutionFitStatus {
  ok,
  not_enough_data,  // fewer than 3 points, or all at one energy: no fit is held
};
// The weighted fit of W^2 = A + B E over all points (after every change).
ResolutionFitStatus fit_resolution(ResolutionModule& m);
const char* resolution_fit_message(ResolutionFitStatus status);

// chi = (W^2 - (A + B E)) / (2 W sigma_W) and W - sqrt(A + B E) of a point.
double resolution_chi(const ResolutionCurve& c, const CurvePoint& p);
double resolution_difference(const ResolutionCurve& c, const CurvePoint& p);

// Removes a point (a set left with fewer than 2 points goes) or a set, and refits.
void delete_resolution_point(ResolutionModule& m, int set, int point);
void remove_resolution_set(ResolutionModule& m, int set);

// --- files and reports -----------------------------------------------------------

std::vector<std::uint8_t> resolution_file_bytes(const ResolutionModule& m);
[[nodiscard]] bool write_resolution_file(const ResolutionModule& m, const std::string& path);
// "Open": skips the curve (it is always recomputed), reads the data sets and the
// two settings and refits. False (and `m` untouched) for an illegal file.
[[nodiscard]] bool parse_resolution_file(const std::vector<std::uint8_t>& bytes, ResolutionModule& m);
[[nodiscard]] bool read_resolution_file(const std::string& path, ResolutionModule& m);

// The report text ("Short" or CSV; LF line ends) and its appending to a file.
std::string resolution_report_text(const ResolutionModule& m, bool csv, std::time_t when);
[[nodiscard]] bool append_resolution_report(const ResolutionModule& m, const std::string& path, bool csv,
                                            std::time_t when);

// The reference energies of the panel and the report (keV).
constexpr double resolution_reference_energies[3] = {661.6, 1173.2, 1332.5};

}  // namespace qa
