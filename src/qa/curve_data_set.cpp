/*
 * Converts a data set's header and nuclide names to and from their fixed layout in the curve
 * files. Writing takes two calls, write_set_header and then write_set_names, while read_set_header
 * takes both parts in one pass. Point names are cut to the same length as the names in the list,
 * so that nuclide_of_point can match them by plain comparison.
 */
#include "qa/curve_data_set.h"

#include <cctype>
#include <cfloat>
#include <cmath>

namespace qa {

// Seven characters and a NUL fill the 8-byte name field. The marker takes the last free place at
// most: "Co-60" with 's' gives "Co-60s".
std::string point_name(const std::string& nuclide, char escape_marker) {
  if (escape_marker == 0) return nuclide.substr(0, 7);
  return nuclide.substr(0, 6) + escape_marker;
}

namespace {

// The 32-bit fields hold figures of a fit that may exceed their range (a point
// with a tiny uncertainty): they are written saturated, so that the file reads back.
float saturated(float v) {
  // CurveReader::f32 refuses NaN and infinity, so a single such value would make the whole set
  // unreadable.
  if (std::isnan(v)) return 0.0f;
  return std::isinf(v) ? (v > 0 ? FLT_MAX : -FLT_MAX) : v;
}

}  // namespace

void write_set_header(CurveWriter& w, const CurveSetHeader& h) {
  w.text(h.list_name, 13);
  w.u16(static_cast<std::uint16_t>(h.list_size));
  w.u16(static_cast<std::uint16_t>(h.nuclides.size()));
  w.zeros(80);  // the in-memory name references: meaningless in a file
  // All 20 slots are written, unused ones as 0, to keep the header's size fixed. The header must
  // not hold more than 20 nuclides, or read_set_header refuses the count.
  for (int i = 0; i < max_set_nuclides; ++i)
    w.u16(i < static_cast<int>(h.nuclides.size()) ? static_cast<std::uint16_t>(h.nuclides[static_cast<std::size_t>(i)].points) : 0);
  for (int i = 0; i < max_set_nuclides; ++i)
    w.f32(i < static_cast<int>(h.nuclides.size()) ? saturated(h.nuclides[static_cast<std::size_t>(i)].chi2) : 0.0f);
  for (float v : {h.chi2, h.offset, h.offset_sigma, h.slope, h.slope_sigma}) w.f32(saturated(v));
}

void write_set_names(CurveWriter& w, const CurveSetHeader& h) {
  for (const SetNuclide& n : h.nuclides) w.text(n.name, 8);
}

namespace {

bool legal_name(const std::vector<std::uint8_t>& field, std::string& name) {
  std::size_t end = 0;
  while (end < field.size() && field[end] != 0) ++end;
  if (end == field.size()) return false;  // no NUL within the field
  name.clear();
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned char c = field[i];
    if (!std::isalnum(c) && c != '-' && c != '_' && c != ' ') return false;
    name += static_cast<char>(c);
  }
  return true;
}

}  // namespace

bool read_set_header(CurveReader& r, CurveSetHeader& out) {
  // Everything is read into a local header and moved out at the end, so a failed read leaves the
  // caller's header unchanged.
  CurveSetHeader h;
  std::uint16_t size = 0, count = 0;
  if (!r.text(h.list_name, 13) || !r.u16(size) || !r.u16(count) || !r.skip(80)) return false;
  if (count > max_set_nuclides) return false;
  h.list_size = size;
  h.nuclides.resize(count);
  // Unused slots are read as well, since the next field starts only after all 20.
  for (int i = 0; i < max_set_nuclides; ++i) {
    std::uint16_t n = 0;
    if (!r.u16(n)) return false;
    if (i < count) h.nuclides[static_cast<std::size_t>(i)].points = n;
  }
  for (int i = 0; i < max_set_nuclides; ++i) {
    float c = 0.0f;
    if (!r.f32(c)) return false;
    if (i < count) h.nuclides[static_cast<std::size_t>(i)].chi2 = c;
  }
  if (!r.f32(h.chi2) || !r.f32(h.offset) || !r.f32(h.offset_sigma) || !r.f32(h.slope) || !r.f32(h.slope_sigma))
    return false;
  for (SetNuclide& n : h.nuclides) {
    std::vector<std::uint8_t> field;
    if (!r.raw(field, 8) || !legal_name(field, n.name)) return false;
  }
  out = std::move(h);
  return true;
}

int nuclide_of_point(const CurveSetHeader& h, const std::string& name) {
  for (std::size_t i = 0; i < h.nuclides.size(); ++i)
    if (h.nuclides[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace qa
