/*
 * Turns a gamma-library text into a Sublibrary and prints a Sublibrary as two kinds of list. The
 * parser splits each line into blank-separated items, dispatches on the first one and fills a
 * local Sublibrary, in which a GAMMA line goes to the nuclide added last, so line order matters.
 * Mothers are checked after the last line, and the result reaches the caller only when everything
 * has passed. Both lists start from the same order by nuclide code and hold pointers into the
 * Sublibrary while they format it.
 */
#include "nuclide_id/library_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace nuclide_id {

namespace {

// strtod must stop at the end of the token, so "1.5x" is refused, and so are "inf" and "nan",
// which strtod reads as numbers. An empty token would also stop at its end, hence its own test.
// The output is written on success alone.
bool parse_real(const std::string& token, float& out) {
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (token.empty() || *end != '\0' || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

bool parse_hex_byte(const std::string& token, std::uint8_t& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(token.c_str(), &end, 16);
  if (token.empty() || *end != '\0' || v > 0xFF) return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  std::string t;
  while (in >> t) tokens.push_back(t);
  return tokens;
}

// Sorts pointers, not records, so lib must stay alive and unchanged while the result is in use.
// The mass number fills the top bits of a code, so the order is by mass first: element entries
// (mass 0), then 60Co, then 110mAg; at equal mass, non-isomers precede isomers.
std::vector<const SourceNuclide*> in_code_order(const Sublibrary& lib) {
  std::vector<const SourceNuclide*> order;
  for (const SourceNuclide& n : lib.nuclides) order.push_back(&n);
  std::stable_sort(order.begin(), order.end(),
                   [](const SourceNuclide* a, const SourceNuclide* b) { return a->record.code < b->record.code; });
  return order;
}

const char* kind_name(const Sublibrary& lib) { return lib.pgaa ? "PGAA" : "NAA"; }

std::string format(const char* fmt, double a) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a);
  return text;
}

// Half-life in the largest unit it reaches, for the list files.
std::string half_life_text(double seconds) {
  // The tests run from the largest unit down, so the first that fits wins: 5400 s fails the year
  // and day tests and gives "1.5 h".
  if (seconds >= 86400.0 * 365.25) return format("%.4g y", seconds / (86400.0 * 365.25));
  if (seconds >= 86400.0) return format("%.4g d", seconds / 86400.0);
  if (seconds >= 3600.0) return format("%.4g h", seconds / 3600.0);
  if (seconds >= 60.0) return format("%.4g m", seconds / 60.0);
  return format("%.4g s", seconds);
}

}  // namespace

bool parse_library_source(const std::string& text, Sublibrary& out, SourceError& error) {
  Sublibrary lib;
  bool kind_seen = false;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // The line counter is captured by reference, so an error carries the line being read at the time
  // of the call.
  auto fail = [&](const std::string& why) {
    error.line = number;
    error.text = why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    const std::vector<std::string> t = split(line);
    if (t.empty()) continue;
    if (t[0] == "SUBLIBRARY") {
      if (t.size() != 2 || (t[1] != "NAA" && t[1] != "PGAA")) return fail("SUBLIBRARY must be NAA or PGAA");
      lib.pgaa = t[1] == "PGAA";
      kind_seen = true;
    } else if (t[0] == "COMMENT") {
      // The text after "COMMENT " as it stands, inner and trailing blanks kept.
      std::string rest = line.substr(line.find("COMMENT") + 7);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      lib.comments.push_back(rest);
      if (lib.comments.back() == "END COMMENT") return fail("a comment cannot read END COMMENT");
      if (lib.comments.back().size() > 250) return fail("comment longer than 250 characters");
    } else if (t[0] == "NUCLIDE") {
      if (t.size() != 8) return fail("NUCLIDE needs name, decay code, four reals and a mother");
      SourceNuclide n;
      const std::optional<NuclideCode> code = parse_nuclide(t[1]);
      // Writing the code back must give the same spelling, which refuses forms that parse_nuclide
      // tolerates: "060Co" reads as mass 60 and comes back as "60Co".
      if (!code || nuclide_name(*code) != t[1]) return fail("bad nuclide name '" + t[1] + "'");
      // A correctly spelt name can still be too long: "110m12Ag" has 8 characters.
      if (t[1].size() > name_field_size - 1) return fail("nuclide name longer than 7 characters");
      n.record.set_name(t[1]);
      n.record.code = *code;
      if (!parse_hex_byte(t[2], n.record.decay_code)) return fail("bad decay code");
      if (!parse_real(t[3], n.record.value15) || !parse_real(t[4], n.record.value19) ||
          !parse_real(t[5], n.record.value23) || !parse_real(t[6], n.record.value27))
        return fail("bad number in NUCLIDE");
      if (t[7] != "-") {
        const std::optional<NuclideCode> mother = parse_nuclide(t[7]);
        if (!mother || nuclide_name(*mother) != t[7]) return fail("bad mother name '" + t[7] + "'");
        n.record.mother = *mother;
      }
      // Codes stay unique, so a mother's code names one nuclide.
      for (const SourceNuclide& other : lib.nuclides)
        if (other.record.code == n.record.code) return fail("nuclide '" + t[1] + "' given twice");
      lib.nuclides.push_back(n);
    } else if (t[0] == "GAMMA") {
      if (lib.nuclides.empty()) return fail("GAMMA before the first NUCLIDE");
      if (t.size() != 6) return fail("GAMMA needs energy, uncertainty, intensity, uncertainty and flags");
      GammaRecord g;
      if (!parse_real(t[1], g.energy) || !parse_real(t[2], g.energy_unc) || !parse_real(t[3], g.intensity) ||
          !parse_real(t[4], g.intensity_unc) || !parse_hex_byte(t[5], g.user_flags))
        return fail("bad number in GAMMA");
      SourceNuclide& n = lib.nuclides.back();
      // Tested before the push, so a nuclide ends with at most 32767 lines.
      if (n.lines.size() >= 32767) return fail("too many lines for one nuclide");
      g.code = n.record.code;
      n.lines.push_back(g);
    } else {
      return fail("unknown item '" + t[0] + "'");
    }
  }
  if (!kind_seen) return fail("no SUBLIBRARY line");
  if (lib.nuclides.size() > 0xFFFF) return fail("more than 65535 nuclides");
  // Every mother must be a nuclide of the sublibrary, so that the report can name it.
  for (const SourceNuclide& n : lib.nuclides) {
    // A parsed code has Z of at least 1 and so is not 0, which leaves 0 free to mean no mother.
    if (n.record.mother == 0) continue;
    const bool found = std::any_of(lib.nuclides.begin(), lib.nuclides.end(),
                                   [&](const SourceNuclide& m) { return m.record.code == n.record.mother; });
    if (!found) {
      // The error belongs to no line just read, so the last line's number is replaced by 0.
      number = 0;
      return fail("mother of '" + n.record.display_name() + "' is not in the library");
    }
  }
  out = std::move(lib);
  error = {};
  return true;
}

std::string library_list_by_nuclides(const Sublibrary& lib) {
  std::string out;
  char text[200];
  std::snprintf(text, sizeof text, "%s library: gamma lines by nuclides\r\n\r\n", kind_name(lib));
  out += text;
  for (const SourceNuclide* n : in_code_order(lib)) {
    const NuclideRecord& r = n->record;
    // The same record fields mean other things in each kind: value15 is a cross section here and a
    // half-life in seconds below.
    if (lib.pgaa)
      std::snprintf(text, sizeof text, "%-7s Z=%3d  Xsec=%.5g b (+-%.3g)  M=%.6g g/mol  %zu lines\r\n",
                    r.display_name().c_str(), code_z(r.code), r.value15, r.value19, r.value23, n->lines.size());
    else
      std::snprintf(text, sizeof text, "%-7s Z=%3d  T1/2=%-10s  decay code %02X%s%s  %zu lines\r\n",
                    r.display_name().c_str(), code_z(r.code), half_life_text(r.value15).c_str(), r.decay_code,
                    r.mother ? "  mother " : "", r.mother ? nuclide_name(r.mother).c_str() : "", n->lines.size());
    out += text;
    for (const GammaRecord& g : n->lines) {
      std::snprintf(text, sizeof text, "        %10.3f keV +- %-8.3g  I=%-10.4g +- %-8.3g\r\n", g.energy, g.energy_unc,
                    g.intensity, g.intensity_unc);
      out += text;
    }
    out += "\r\n";
  }
  return out;
}

std::string library_list_by_energies(const Sublibrary& lib) {
  struct Row {
    float energy;
    const SourceNuclide* nuclide;
    const GammaRecord* line;
  };
  std::vector<Row> rows;
  for (const SourceNuclide* n : in_code_order(lib))
    for (const GammaRecord& g : n->lines) rows.push_back({g.energy, n, &g});
  // A stable sort leaves lines of equal energy in the order they were collected: by nuclide code,
  // then as they stand within the nuclide.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.energy < b.energy; });
  std::string out;
  char text[200];
  std::snprintf(text, sizeof text, "%s library: gamma lines by energies\r\n\r\n", kind_name(lib));
  out += text;
  out += "   Energy [keV]     Unc.   Nuclide   Intensity\r\n";
  for (const Row& r : rows) {
    std::snprintf(text, sizeof text, "%14.3f  %8.3g   %-7s  %10.4g\r\n", r.energy, r.line->energy_unc,
                  r.nuclide->record.display_name().c_str(), r.line->intensity);
    out += text;
  }
  return out;
}

}  // namespace nuclide_id
