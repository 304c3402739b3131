// The text sources from which the gamma-library compiler builds a *.BHL file,
// and the list files (*.HLL by nuclides, *.HLE by energies) shown by the
// library browsers.
//
// Source format, one item a line, ";" starts a comment line:
//   SUBLIBRARY NAA|PGAA
//   COMMENT <text>                                   (the library comment block)
//   NUCLIDE <name> <decay hex> <r15> <r19> <r23> <r27> <mother name or ->
//   GAMMA <energy keV> <unc keV> <intensity> <unc> <user flags hex>
// GAMMA lines belong to the NUCLIDE above them. The four reals are the record's
// fields in file order (NAA: half-life s, its uncertainty, mother's half-life s,
// 0; PGAA: cross section b, its uncertainty, molar mass, its uncertainty).
#pragma once

#include <string>
#include <vector>

#include "nuclide_id/library_format.h"

namespace nuclide_id {

struct SourceError {
  int line = 0;  // 1-based line of the source; 0 when no error
  std::string text;
};

// Parses a source text; false with the line and reason of the first error.
bool parse_library_source(const std::string& text, Sublibrary& out, SourceError& error);

// The list files of a sublibrary, CR LF line ends.
std::string library_list_by_nuclides(const Sublibrary& lib);
std::string library_list_by_energies(const Sublibrary& lib);

}  // namespace nuclide_id
