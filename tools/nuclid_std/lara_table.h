// Reading the LNHB "Nucleide-Lara" emission tables (one text file per nuclide:
// "key ; value ; uncertainty" header lines, then one "energy ; unc ; intensity ;
// unc ; type ; origin ; ..." line per emission) and writing the reference source
// database Nuclid.std from them: half-lives in days, gamma lines in keV with
// intensities per decay as fractions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuclid_std {

struct Emission {
  double energy = 0.0;           // keV
  double energy_sigma = 0.0;     // keV; 0 when the table leaves it empty
  double intensity = 0.0;        // percent per decay
  double intensity_sigma = 0.0;  // percent
  std::string type;              // "g" gamma, "XKa1" ... X-rays, "g511" annihilation, "a" alpha
};

struct LaraTable {
  std::string nuclide;            // "Eu-152"
  double half_life_days = 0.0;
  double half_life_sigma_days = 0.0;
  std::string reference;          // evaluation reference, e.g. "USP, LBNL - 2004"
  std::vector<Emission> emissions;
};

// Days per unit of a Lara half-life line: "s", "min", "h", "d", "a" (the
// tropical year, 365.2422 d); 0 for an unknown unit.
double days_per_unit(std::string_view unit);

// Parses one table; false with `error` set when it has no nuclide name, no
// half-life or no emission line.
bool parse_lara_table(std::string_view text, LaraTable& table, std::string& error);

// One nuclide of the database and how its lines are chosen.
struct NuclideRecipe {
  std::string nuclide;
  double min_intensity = 1.0;  // percent: weaker gamma lines are left out
};

// Recipe file: one nuclide a line, "NAME [MIN_INTENSITY_PERCENT]"; ';' starts a comment.
bool parse_recipe(std::string_view text, std::vector<NuclideRecipe>& recipes, std::string& error);

// The gamma lines a calibration can use: type "g" only (no X-rays, no
// annihilation), at least the minimum intensity, a stated intensity uncertainty,
// and no stronger chosen line of the same nuclide within `resolve_kev`.
std::vector<Emission> calibration_lines(const LaraTable& table, double min_intensity, double resolve_kev = 1.0);

// The nuclide section of Nuclid.std for a table ("#NAME T1/2: days unc ; text"
// and one "energy unc intensity unc" line per gamma line, intensities as fractions).
std::string nuclide_section(const LaraTable& table, const std::vector<Emission>& lines);

}  // namespace nuclid_std
