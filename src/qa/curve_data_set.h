// The data sets of the nonlinearity and resolution modules: one per loaded
// peak list, with the nuclides that gave points (at most 20), their point
// counts and chi-squares, and the set's own linear term (nonlinearity only).
// In the *.lin and *.fwh files a set is its points (32 bytes each), its
// 237-byte header and then its nuclide names (8 bytes each):
//   char list[13], u16 list size, u16 nuclide count, 80 bytes of name slots
//   (written as zeros, ignored on reading), u16 points[20], f32 chi2[20],
//   f32 set chi2, f32 offset, f32 its sigma, f32 slope, f32 its sigma.
#pragma once

#include <string>
#include <vector>

#include "qa/curve_file_io.h"

namespace qa {

constexpr int max_set_nuclides = 20;
constexpr std::size_t curve_set_header_size = 237;

struct SetNuclide {
  std::string name;  // at most 7 characters
  int points = 0;
  float chi2 = 0.0f;  // its points' squared residuals over their count
};

struct CurveSetHeader {
  std::string list_name;  // file name of the peak list, at most 12 characters
  int list_size = 0;      // entries the peak list had
  std::vector<SetNuclide> nuclides;
  float chi2 = 0.0f;      // the whole set's squared residuals over its point count
  // Nonlinearity: the set's linear term as shown and reported (channels, in u).
  float offset = 0.0f, offset_sigma = 0.0f, slope = 0.0f, slope_sigma = 0.0f;
};

struct CurveDataSet {
  CurveSetHeader header;
  std::vector<CurvePoint> points;
};

// A nuclide name as a point carries it: cut to 7 characters, or for an escape
// peak to 6 characters and the marker ('s' single, 'd' double).
std::string point_name(const std::string& nuclide, char escape_marker = 0);

void write_set_header(CurveWriter& w, const CurveSetHeader& h);
// Reads a header and the nuclide names after it (the caller reads the points
// first). False for a short buffer, a nuclide count outside 0..20, or a name not
// ended by a NUL within 8 bytes or holding other characters than letters,
// digits, '-', '_' and blanks.
bool read_set_header(CurveReader& r, CurveSetHeader& h);
void write_set_names(CurveWriter& w, const CurveSetHeader& h);

// Index of the header's nuclide that a point's name equals, or -1.
int nuclide_of_point(const CurveSetHeader& h, const std::string& point_name);

}  // namespace qa
