/*
 * Renders an analysis result as report text, either a plain listing or comma-separated rows, and
 * can write it to a stream. identification_report_text drives the work: it prints the header,
 * applies the half-life exclusion, runs the sections switched on in the settings and lifts the
 * exclusion again. The sections append to one Writer. Those that list matches re-sort the shared
 * match list in place, so each sorts for itself and none may count on the order left by another.
 * Library lines are fetched again while printing, and a match whose nuclide or line can't be found
 * loses its details or its row.
 */
#include "nuclide_id/identification_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "platform/files.h"

namespace nuclide_id {

namespace {

const std::string dash_line(80, '-');

// Collects the whole report in memory, so nothing reaches the output until the text is complete.
class Writer {
 public:
  // The attribute lets the compiler check arguments against the format. The indices are 2 and 3
  // because the implicit this pointer counts as the first argument.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the full length without the terminator, so 1023 characters still fit the
    // buffer and 1024 already need the longer path.
    if (static_cast<std::size_t>(n) < sizeof buffer) {
      text_.append(buffer, static_cast<std::size_t>(n));
      return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The first vsnprintf has used up args, so the list must be started anew before the second
    // pass.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    // The extra byte was needed for the terminating null; removing it keeps that null out of the
    // report.
    big.pop_back();
    text_ += big;
  }
  void put(const std::string& s) { text_ += s; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// Lets one set of format strings serve both layouts: in CSV the label and value become two quoted
// fields with a comma between them, in plain text the quotes are empty and the separator is a
// space.
struct Separators {
  const char* s;  // separator
  const char* q;  // quote
  const char* o;  // opening quote
};

// Percentage uncertainty of an area: 100 dA / A, or 100 when A is not positive.
double area_percent(double area, double unc) { return area > 0.0 ? 100.0 * unc / area : 100.0; }

const char* decay_note(std::uint8_t code) {
  switch (code) {
    case 0x0B: return "(Background)";
    case 0xF2: return "(232Th series)";
    case 0xF8: return "(238U  series)";
    default: return "";
  }
}

// m* = (A / (I phi 0.01)) M 10 / (sigma t 6.06): the mass (g) of the element
// giving peak area A through a line of intensity I (%) and partial cross
// section sigma I / 100 (b), at thermal flux phi and measurement time t.
double m_star(double area, double intensity, const IdentificationSettings& s, const NuclideRecord& r) {
  // value15 and value23 are read here as cross section and M, while governing_half_life reads the
  // same fields as half-lives, so the callers come here for method_pgaa alone. Example: A = 6060,
  // M = 100, I = 50, flux 1e6, value15 = 2 and t = 1000 give 6.06e6 / 6.06e9 = 0.001 g.
  const double denominator = intensity * s.thermal_flux * 0.01 * r.value15 * s.measurement_time * 6.06;
  // A zero flux, time, intensity or cross section yields a mass of 0 instead of a division by
  // zero.
  if (!(denominator != 0.0)) return 0.0;
  return area * r.value23 * 10.0 / denominator;
}

void header(Writer& w, const GammaLibrary& lib, const IdentificationSettings& s, const ReportContext& c,
            const Separators& k) {
  const char *q = k.q, *sp = k.s, *o = k.o;
  w.printf("\n%s Analysis result from Korvalin-PC NuclidID option - ", q);
  w.printf("(%d.%02d.%02d, %02d:%02d)%s\n\n", c.when.tm_year, c.when.tm_mon + 1, c.when.tm_mday, c.when.tm_hour,
           c.when.tm_min, q);
  w.printf("%s Spectrum :%s%s%s%s%s\n", q, q, sp, o, c.spectrum_name.c_str(), q);
  w.printf("%s Sp. title:%s%s%s%s%s\n", q, q, sp, o, c.spectrum_title.c_str(), q);
  w.printf("%s Dual     :%s%s %s%s%s\n\n", q, q, sp, o, c.dual ? "Yes" : "No", q);
  w.printf("%s Peaklist       :%s%s%s%s%s\n", q, q, sp, o, c.peak_list_name.c_str(), q);
  w.printf("%s - Nonlin. corr.:%s%s%s%s%s\n", q, q, sp, o, c.nonlinearity_name.c_str(), q);
  w.printf("%s - Eff. corr.   :%s%s%s%s%s\n\n", q, q, sp, o, c.efficiency_name.c_str(), q);
  w.printf("%s Sample code    :%s%s%s%s%s\n", q, q, sp, o, s.sample_code.c_str(), q);
  w.printf("%s Thermal Flux   :%s%s %g\n", q, q, sp, s.thermal_flux);
  w.printf("%s Live Time      :%s%s %g%s%ssec%s\n", q, q, sp, s.measurement_time, sp, o, q);
  w.printf("%s True Time      :%s%s %g%s%ssec%s\n", q, q, sp, c.true_time, sp, o, q);
  w.printf("%s Energy range   :%s%s%s%lg - %lg keV%s\n", q, q, sp, o, s.lower, s.upper, q);
  w.printf("%s Additive unc.  :%s%s%sat %lg keV is %lg keV, at %lg keV is %lg keV%s\n", q, q, sp, o, s.e1, s.u1, s.e2,
           s.u2, q);
  w.printf("%s Lib.restriction:%s%s%s%ld of all %ld gammas used.%s\n", q, q, sp, o,
           static_cast<long>(lib.lines_in_range), static_cast<long>(lib.line_count), q);
  w.printf("\n%s Method         :%s%s%s%s%s\n", q, q, sp, o, method_name(lib.kind), q);
  // Nuclides the user left out.
  const bool pgaa = lib.kind == method_pgaa;
  int count = 0;
  for (const LibraryNuclide& n : lib.nuclides) {
    // Outside PGAA a nuclide carrying the excluded mark was dropped by its half-life, not by the
    // user, so it is left out of this list.
    const bool left_out = pgaa ? !n.selected() : (!n.selected() && !n.excluded());
    if (!left_out) continue;
    if (count == 0) w.printf("%s %s excluded by user:%s\n   ", q, pgaa ? "Elements" : "Nuclides", q);
    ++count;
    // count is already raised, so breaks fall before the 10th, 21st and 32nd name: nine names in
    // the first row, which follows the heading, and eleven in later ones.
    if (count % 11 == 10) w.put("\n   ");
    w.printf("%s%-7s%s%s", q, n.record.display_name().c_str(), q, sp);
  }
  w.put("\n");
}

void q_list(Writer& w, GammaLibrary& lib, const Identification& id, const IdentificationSettings& s) {
  std::vector<const LibraryNuclide*> order;
  // Sorting pointers leaves the library's own order alone, and the stable sort keeps that order
  // among nuclides with equal Q.
  for (const LibraryNuclide& n : lib.nuclides) order.push_back(&n);
  std::stable_sort(order.begin(), order.end(), [](const LibraryNuclide* a, const LibraryNuclide* b) { return a->q > b->q; });
  // The order is also stored in the library as codes, which is why lib is not const here. It holds
  // the nuclides below the cut-off as well; those are skipped during printing.
  lib.q_order.clear();
  for (const LibraryNuclide* n : order) lib.q_order.push_back(n->record.code);
  char title[96];
  std::snprintf(title, sizeof title, "Nuclides by qualifier number (Q>%lg)", s.q_cut_off);
  const std::string title_dash(std::string(title).size(), '-');
  w.printf("\n\n %s", title);
  w.printf("\n %s\n\n\n   Qualifier        Peaks searched/found\n\n", title_dash.c_str());
  for (NuclideCode code : lib.q_order) {
    const LibraryNuclide* n = find_nuclide(static_cast<const GammaLibrary&>(lib), code);
    // A nuclide exactly at the cut-off is listed. The negated form also drops a NaN.
    if (!n || !(n->q >= s.q_cut_off)) continue;
    // The first number counts the nuclide's lines in the energy range, the second its stored
    // matches, so a line whose match fell below the limit counts as searched but not as found.
    w.printf("  Q(%*s)= %.3lf           %3d/%d\n", 7, n->record.display_name().c_str(), n->q, n->in_range_lines,
             found_lines(id, code));
  }
  w.printf("\n%s\n", dash_line.c_str());
}

void half_life_section(Writer& w, GammaLibrary& lib, const IdentificationSettings& s) {
  w.put("\n\n Nuclides excluded by half life\n ------------------------------\n\n");
  w.printf("\n  Cooling time was %s\n", report_time(s.cooling_seconds).c_str());
  w.printf("\n  Nuclides excluded if  Tcool > T(1/2)*%lg  and decay code=1,4B,6,7B or\n"
           "  in special mother-daughter element case.",
           s.half_life_factor);
  int count = 0;
  for (const LibraryNuclide& n : lib.nuclides) {
    // Relies on the marks set by apply_half_life_exclusion; run after restore_excluded, this
    // section would find nothing to list.
    if (!n.excluded()) continue;
    if (count == 0) {
      w.put("Excluded nuclides:\n\n");
      w.printf("       Nuclide       T(1/2) [sec]       T(1/2)*%-3lg   DecayCode\n"
               "----------------------------------------------------------------\n",
               s.half_life_factor);
    }
    ++count;
    // The marks don't record which half-life decided, so the rule is evaluated again. The last
    // time column, g.seconds times the factor, is the cooling time beyond which the nuclide was
    // dropped.
    const GoverningHalfLife g = governing_half_life(lib, n);
    if (g.by_mother) {
      const LibraryNuclide* m = find_nuclide_checked(lib, n.record.mother);
      // The mother may be absent from the library, as her half-life can come from the daughter's
      // record; the name is then left empty.
      const std::string mother = m ? m->record.display_name() : "";
      w.printf("%3d. %7s    %14.2lf  %14.2lf        %2X (by HL of %s)\n", count, n.record.display_name().c_str(),
               g.seconds, g.seconds * s.half_life_factor, n.record.decay_code, mother.c_str());
    } else {
      w.printf("%3d. %7s    %14.2lf  %14.2lf        %2X\n", count, n.record.display_name().c_str(), g.seconds,
               g.seconds * s.half_life_factor, n.record.decay_code);
    }
  }
  if (count > 0)
    w.printf("\n%s\n", dash_line.c_str());
  else
    w.printf("No nuclides filtered.\n\n%s\n", dash_line.c_str());
}

void found_section(Writer& w, Identification& id, GammaLibrary& lib, const IdentificationSettings& s,
                   const ReportContext& c) {
  w.put("\n\n Nuclides found");
  w.put("\n --------------");
  if (!id.matches.exists) {
    w.put("Not enough memory to complete analysis.\n");
    return;
  }
  std::vector<MatchEntry>& m = id.matches.entries;
  // Brings the line matches to the front, grouped by nuclide and ordered by rank. The loop below
  // needs both: it stops at the first other type and takes each run of equal codes as one nuclide.
  std::stable_sort(m.begin(), m.end(), [](const MatchEntry& a, const MatchEntry& b) {
    if ((a.type == 'f') != (b.type == 'f')) return a.type == 'f';
    if (a.code != b.code) return a.code < b.code;
    return a.second < b.second;
  });
  const bool pgaa = lib.kind == method_pgaa;
  // The mass is printed only when an efficiency correction is named; without one the PGAA rows end
  // before the m* column.
  const bool with_mass = pgaa && !c.efficiency_name.empty();
  // There is no step in the loop head: i moves to end either in the row loop or in the branch for
  // an unknown nuclide. For codes A, A, B the runs are 0 to 2 and 2 to 3. Leaving i unchanged on
  // some path would loop forever.
  for (std::size_t i = 0; i < m.size() && m[i].type == 'f';) {
    const NuclideCode code = m[i].code;
    const LibraryNuclide* n = find_nuclide(static_cast<const GammaLibrary&>(lib), code);
    std::size_t end = i;
    while (end < m.size() && m[end].type == 'f' && m[end].code == code) ++end;
    if (!n) {
      i = end;
      continue;
    }
    // Record, intensity and Q are copied because fetch_line works on the library while the rows
    // are printed; n is not used after this point.
    const NuclideRecord record = n->record;
    const double max_i = n->max_intensity, q = n->q;
    const std::string name = record.display_name();
    w.printf("\n\n+---------------+\n| Z=%3d %7s |  Q(%s)=%.3lf", code_z(code), name.c_str(), name.c_str(), q);
    if (!pgaa) {
      char decay[8];
      std::snprintf(decay, sizeof decay, "%2X", record.decay_code);
      w.printf("   T(1/2)=%s   DecayCode: %s", report_time(record.value15).c_str(),
               record.decay_code ? decay : "unknown");
    }
    w.put("\n+---------------+\n\n");
    if (pgaa)
      w.put(" Spe.| Libr.|  Rel. | Measd. E | Libr. E  | P(ij) | dE /  |    m*    \n"
            " peak| peak |  Int. |   [keV]  |   [keV]  |       |   Sig |          \n"
            " ----+------+-------+----------+----------+-------+-------+----------\n");
    else
      w.put(" Spe.| Libr.|  Rel. | Measd. E | Libr. E  | P(ij) | dE /  |\n"
            " peak| peak |  Int. |   [keV]  |   [keV]  |       |   Sig |\n"
            " ----+------+-------+----------+----------+-------+-------+\n");
    for (; i < end; ++i) {
      const MatchEntry& e = m[i];
      // first is the line's number within the nuclide and is what fetch_line expects. The rank in
      // second counts lines in range and serves for display.
      const LineSlot* slot = fetch_line(lib, code, e.first);
      if (!slot) continue;
      const GammaRecord line = slot->line;
      const AnalysisPeak& peak = id.peaks[e.peak - 1u];
      w.printf(" %4d| %3d  | %5.3lf |%9.3lf |%9.3lf | %5.3lf | %5.3lf ", e.peak, e.second,
               max_i > 0.0 ? line.intensity / max_i : 0.0, peak.energy, static_cast<double>(line.energy), e.p, e.z);
      if (with_mass)
        w.printf("| % 9.5g\n", m_star(peak.area, line.intensity, s, record));
      else
        w.put("\n");
    }
  }
  w.printf("\n\n%s\n", dash_line.c_str());
}

void unidentified_section(Writer& w, const Identification& id) {
  w.put("\n\n Unidentified peaks");
  w.put("\n ------------------\n\n");
  int count = 0;
  for (std::size_t i = 0; i < id.peaks.size(); ++i) {
    const AnalysisPeak& p = id.peaks[i];
    // The mark comes from the analysis and covers every entry type, so a peak explained only as an
    // escape or a sum doesn't appear here.
    if (p.identified()) continue;
    if (count == 0)
      w.put("       Spe.pk       Energy       Area    Unc. of Area\n"
            "         #           [keV]       [cnt]         %\n"
            "      |------------------------------------------------\n");
    ++count;
    // Two numbers start the row: a running count of unidentified peaks and the peak's 1-based
    // place in the sorted array, which the other sections use too.
    w.printf("%3d.  |%5d    %10.3lf    %8.0lf    %6.2lf %%\n", count, static_cast<int>(i + 1), p.energy, p.area,
             area_percent(p.area, p.area_unc));
  }
  if (count > 0)
    w.printf("\n\n%s\n", dash_line.c_str());
  else
    w.printf("\nThere are no unidentified peaks.\n\n%s\n", dash_line.c_str());
}

void escape_section(Writer& w, Identification& id) {
  w.printf("\n\n Escape peaks%c", '\n');
  w.put(" ------------\n\n");
  std::vector<MatchEntry>& m = id.matches.entries;
  // Puts the escape entries first, by escape peak, so that the loop can stop at the first entry of
  // another type.
  std::stable_sort(m.begin(), m.end(), [](const MatchEntry& a, const MatchEntry& b) {
    if ((a.type == 'k') != (b.type == 'k')) return a.type == 'k';
    return a.peak < b.peak;
  });
  int count = 0;
  for (const MatchEntry& e : m) {
    if (e.type != 'k') break;
    if (count == 0)
      w.put("     peakEsc  peakEsc_E   peak2   peak2_E    P(match)  Type\n"
            "       #        [keV]       #      [keV]                   \n"
            "------------------------------------------------------------\n");
    ++count;
    // peak is the escape peak and first the full-energy peak behind it, both 1-based. second is
    // the escape order, 1 or 2, hence SE or DE.
    w.printf("%3d. %5d  %9.3lf   %5d %9.3lf keV    %5.3lf   %s\n", count, e.peak, id.peaks[e.peak - 1u].energy,
             e.first, id.peaks[e.first - 1u].energy, e.p, e.second == 1 ? "SE" : "DE");
  }
  if (count > 0)
    w.printf("\n\n%s\n", dash_line.c_str());
  else
    w.printf("No escape peaks found.\n\n%s\n", dash_line.c_str());
}

// Groups entries by peak with the most probable explanation first: for one peak, p = 0.9 comes
// before p = 0.4. Code and rank settle equal probabilities, so the order does not depend on which
// section sorted the list before.
void sort_by_peaks(std::vector<MatchEntry>& m) {
  std::stable_sort(m.begin(), m.end(), [](const MatchEntry& a, const MatchEntry& b) {
    if (a.peak != b.peak) return a.peak < b.peak;
    if (a.p != b.p) return a.p > b.p;
    if (a.code != b.code) return a.code < b.code;
    return a.second < b.second;
  });
}

void by_peaks_long(Writer& w, Identification& id, GammaLibrary& lib) {
  std::vector<MatchEntry>& m = id.matches.entries;
  sort_by_peaks(m);
  w.put("\n\n Nuclides by peaks");
  w.put("\n -----------------\n\n");
  w.put("Spe.pk|      Energy            Area\n"
        "  #   |       [keV]            [cnt]\n"
        "------+--------------------------------------------------------------------\n");
  // Peaks and entries both ascend by peak number, so one index moves through the list once. With
  // entries for peaks 1, 1 and 3, peak 2 prints its own line and no matches, and at waits on the
  // entry for peak 3.
  std::size_t at = 0;
  for (std::size_t i = 0; i < id.peaks.size(); ++i) {
    const AnalysisPeak& p = id.peaks[i];
    const std::uint16_t number = static_cast<std::uint16_t>(i + 1);
    w.printf("%5d.    E=%10.3lf keV, %8.0lf cnt +-%.2lf%%\n", static_cast<int>(number), p.energy, p.area,
             area_percent(p.area, p.area_unc));
    if (m.empty()) continue;
    while (at < m.size() && m[at].peak < number) ++at;
    for (; at < m.size() && m[at].peak == number; ++at) {
      const MatchEntry& e = m[at];
      switch (e.type) {
        case 'A': w.printf("              Annihilation peak (511.0 keV) P(match)=%5.3lf\n", e.p); break;
        case 'S': w.printf("              Random sum peak of peak#%3d  P(match)=%5.3lf\n", e.first, e.p); break;
        case 'f': {
          const LibraryNuclide* n = find_nuclide(static_cast<const GammaLibrary&>(lib), e.code);
          // Leaves the switch, not the loop: a match with an unknown nuclide is skipped and the
          // peak's next entry still follows.
          if (!n) break;
          const std::string name = n->record.display_name();
          const std::uint8_t decay = n->record.decay_code;
          const LineSlot* slot = fetch_line(lib, e.code, e.first);
          if (!slot) break;
          w.printf("              P(%7s #%3d,%9.3lf keV)= %5.3lf %s\n", name.c_str(), e.second,
                   static_cast<double>(slot->line.energy), e.p, decay_note(decay));
          break;
        }
        case 'k': {
          const AnalysisPeak& full = id.peaks[e.first - 1u];
          w.printf("              P( %cE of  %4d,%9.3lf keV)= %5.3lf  (%g cnt)\n", e.second == 1 ? 'S' : 'D', e.first,
                   full.energy, e.p, full.area);
          break;
        }
        default: break;
      }
    }
    w.put("\n");
  }
  w.printf("\n\n%s\n", dash_line.c_str());
}

void by_peaks_csv(Writer& w, Identification& id, GammaLibrary& lib, const IdentificationSettings& s,
                  const ReportContext& c) {
  std::vector<MatchEntry>& m = id.matches.entries;
  sort_by_peaks(m);
  w.put("\n\n\"Nuclides by peaks\"\n\n");
  w.put("\"Peak No.\",\"E. meas.\",\"E.m.unc.\",\"Int.\",\"Int.unc.abs.\",\"PeakChar\",\"P(i,j)\",\"E.lit.\","
        "\"E.l.unc.\",\"Rel.Int.\",\"R.I.unc.\",\"El.\",\"Peak of El.\",\"User flag E\",\"User flag I\",\"Xsec\","
        "\"Xs.unc.\",\"M\",\"M unc.\",\"m*\"\n");
  const bool with_mass = !c.efficiency_name.empty();
  // One row per match: a peak with three matches appears three times, a peak without any not at
  // all.
  for (const MatchEntry& e : m) {
    const AnalysisPeak& p = id.peaks[e.peak - 1u];
    // These five measured columns begin each row. An annihilation or sum entry adds nothing to
    // them, so its row ends after the comma.
    w.printf("%d,%g,%g,%g,%g,", e.peak, p.energy, p.energy_unc, p.area, p.area_unc);
    if (e.type == 'f') {
      const LibraryNuclide* n = find_nuclide(static_cast<const GammaLibrary&>(lib), e.code);
      const LineSlot* slot = n ? fetch_line(lib, e.code, e.first) : nullptr;
      if (n && slot) {
        // Copied from the slot so that the long argument list below works on a stable record.
        const GammaRecord g = slot->line;
        const NuclideRecord& r = n->record;
        // The fields follow the heading from PeakChar to m*, so a change to one must be made in
        // both. user_flags is split at bit 4: a value of 0x21 prints as 2 and 1.
        w.printf("\"Photo\",%g,%g,%g,%g,%g,\"%s\",%d,%u,%u,%g,%g,%g,%g,%g", e.p, static_cast<double>(g.energy),
                 static_cast<double>(g.energy_unc), static_cast<double>(g.intensity),
                 static_cast<double>(g.intensity_unc), r.display_name().c_str(), e.second, g.user_flags >> 4u,
                 g.user_flags & 0x0Fu, static_cast<double>(r.value15), static_cast<double>(r.value19),
                 static_cast<double>(r.value23), static_cast<double>(r.value27),
                 with_mass ? m_star(p.area, g.intensity, s, r) : 0.0);
      }
    } else if (e.type == 'k') {
      const AnalysisPeak& full = id.peaks[e.first - 1u];
      // An escape row reuses the line columns: the energy, area and number of the full-energy peak
      // stand under E.lit., Rel.Int. and El.
      w.printf("\"*Esc:%cE\",%g,%g,%g,%g,%g,%d", e.second == 1 ? 'S' : 'D', e.p, full.energy, full.energy_unc,
               full.area, full.area_unc, e.first);
    }
    w.put("\n");
  }
}

}  // namespace

std::string report_time(double seconds) {
  struct Unit {
    double threshold, divisor;
    const char* name;
  };
  // Ordered from the largest unit down, since the first threshold reached wins. Years begin at
  // 43200000 s, which is 500 days, so 400 days still print as 400 d; 7200 s print as 2 h and 90 s
  // as 1.5 m.
  static const Unit units[] = {{43200000.0, 86400.0 * 365.25636, "y"},
                               {86400.0, 86400.0, "d"},
                               {3600.0, 3600.0, "h"},
                               {60.0, 60.0, "m"},
                               {0.0, 1.0, "s"}};
  char text[64];
  // Negative and NaN times skip the search and are printed in seconds.
  const Unit* u = &units[4];
  if (seconds >= 0.0)
    for (const Unit& candidate : units)
      if (seconds >= candidate.threshold) {
        u = &candidate;
        break;
      }
  std::snprintf(text, sizeof text, "%10.4lg %s", seconds / u->divisor, u->name);
  return text;
}

std::string identification_report_text(Identification& id, GammaLibrary& lib, const IdentificationSettings& s,
                                       const ReportContext& c, bool csv) {
  Writer w;
  const Separators k = csv ? Separators{",", "\"", "\""} : Separators{" ", "", " "};
  // Must come before the exclusion below: in PGAA the header lists every unselected nuclide as
  // left out by the user, and would otherwise include those dropped by half-life.
  header(w, lib, s, c, k);
  if (id.matches.exhausted) {
    w.put("\n *** WARNING: Insufficient memory to complete analysis!");
    w.printf("\n *** Some nuclides' data is corrupted (at %s peaks)\n\n", id.matches.failure_place.c_str());
  }
  // run_analysis gave the marks back when it ended, so they are set again for the half-life
  // section and lifted before returning.
  apply_half_life_exclusion(lib, s.cooling_seconds, s.half_life_factor);
  const bool pgaa = lib.kind == method_pgaa;
  // The CSV form carries just the header and the table by peaks; the five sections here exist in
  // plain text only.
  if (!csv) {
    if (s.sections[section_q_list]) q_list(w, lib, id, s);
    if (s.sections[section_half_life] && !pgaa) half_life_section(w, lib, s);
    if (s.sections[section_found]) found_section(w, id, lib, s, c);
    if (s.sections[section_unidentified]) unidentified_section(w, id);
    if (s.sections[section_escape]) escape_section(w, id);
  }
  if (s.sections[section_by_peaks]) {
    // The CSV columns are those of PGAA. With another method the long table is printed even when
    // csv is set, while header and closing line keep the CSV quotes.
    if (csv && pgaa)
      by_peaks_csv(w, id, lib, s, c);
    else
      by_peaks_long(w, id, lib);
  }
  w.printf("%s*** END OF REPORT ***%s%c", k.q, k.q, '\n');
  restore_excluded(lib);
  // text() returns a reference, so without the move the whole report would be copied out of the
  // local Writer.
  return std::move(w.text());
}

bool write_identification_report(const std::string& target, Identification& id, GammaLibrary& lib,
                                 const IdentificationSettings& s, const ReportContext& c, bool csv) {
  std::unique_ptr<platform::OutputStream> out = platform::open_output_stream(target, "wt");
  // Opening comes first, so a target that can't be opened costs no rendering and leaves the order
  // of the match list untouched.
  if (!out) return false;
  const std::string text = identification_report_text(id, lib, s, c, csv);
  const bool written = out->write(text) != 0;
  // close() stands first so that it runs even after a failed write; the other order would skip it.
  // Success needs both.
  return out->close() && written;
}

std::tm local_now() {
  const std::time_t t = std::time(nullptr);
  std::tm out{};
  // localtime_r fills the caller's own struct, whereas localtime returns a pointer to shared
  // storage that a later call may overwrite.
  localtime_r(&t, &out);
  return out;
}

}  // namespace nuclide_id
