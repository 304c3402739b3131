/*
 * Compares measured peak energies with library lines and keeps the agreements as match entries, a
 * qualifier per nuclide and a mark per identified peak. prepare_peaks has to come first, because
 * it sorts the peaks and the searches by energy rely on that order. run_analysis then sets aside
 * nuclides that have decayed, clears the last result and tests library lines, the annihilation
 * peak, escape peaks and random sums in turn. The tests turn an energy difference into a
 * probability and hand candidates to add_entry, which alone stores entries and marks peaks. The
 * half-life exclusion is temporary: the selection marks are given back at the end.
 */
#include "nuclide_id/identification.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/report_message.h"

namespace nuclide_id {

namespace {

// Tables of Phi(x) - 0.5 at their nodes: 0..2 by 0.01, 2..4 by 0.05, 4..8 by 0.2.
struct NormalTables {
  // Neighbouring tables share their boundary node, so interpolation never crosses from one table
  // into another: 200 intervals of 0.01 need 201 nodes, the last one at x = 2.00.
  std::array<double, 201> fine{};    // x = 0.00 .. 2.00
  std::array<double, 41> middle{};   // x = 2.00 .. 4.00
  std::array<double, 21> coarse{};   // x = 4.0 .. 8.0
  NormalTables() {
    auto f = [](double x) { return 0.5 * std::erf(x / std::sqrt(2.0)); };
    for (std::size_t i = 0; i < fine.size(); ++i) fine[i] = f(0.01 * static_cast<double>(i));
    for (std::size_t i = 0; i < middle.size(); ++i) middle[i] = f(2.0 + 0.05 * static_cast<double>(i));
    for (std::size_t i = 0; i < coarse.size(); ++i) coarse[i] = f(4.0 + 0.2 * static_cast<double>(i));
  }
};

const NormalTables& tables() {
  // Built on the first call and kept, so the std::erf evaluations run once per program.
  static const NormalTables t;
  return t;
}

// Linear interpolation between equally spaced nodes. In the fine table x = 1.234 gives t = 123.4,
// so i = 123 and frac = 0.4: the result lies 40% of the way from node 1.23 to node 1.24.
template <std::size_t N>
double interpolate(const std::array<double, N>& table, double x0, double step, double x) {
  const double t = (x - x0) / step;
  std::size_t i = static_cast<std::size_t>(t);
  // Rounding in the division can lift an x just below the table's end to t = N - 1. Stepping back
  // one interval makes frac 1 and returns the last node, where table[i + 1] would otherwise read
  // past the array.
  if (i >= N - 1) i = N - 2;
  const double frac = t - static_cast<double>(i);
  return table[i] + frac * (table[i + 1] - table[i]);
}

// Adds an entry under the rules of the match list: below the limit or with the
// memory exhausted nothing is stored; a full list grows by 500 entries.
void add_entry(Identification& id, const MatchEntry& e, double limit, const char* place, const char* word) {
  if (e.p < limit) return;
  MatchList& m = id.matches;
  if (m.exhausted) return;
  // capacity is the list's own count, not that of the vector. A list of 200 grows to 700, then
  // 1200. Once a growth would pass the limit, exhausted stays set and later entries are dropped
  // until the next analysis resets it.
  if (m.entries.size() >= m.capacity) {
    const std::size_t grown = m.capacity + match_capacity_step;
    if (grown > m.capacity_limit) {
      m.exhausted = true;
      m.failure_place = place;
      return;
    }
    m.capacity = grown;
    m.entries.reserve(grown);
  }
  // Peak numbers are 1-based, so 0 or a number beyond the array must stop here, before it is used
  // as an index below.
  if (e.peak < 1 || e.peak > id.peaks.size()) {
    internal_error(word);
    return;
  }
  m.entries.push_back(e);
  // Any entry type marks its peak, so an escape, sum or annihilation peak also counts as
  // identified. For an escape entry that is the escape peak, not the full-energy peak it came
  // from.
  id.peaks[e.peak - 1u].flags |= peak_identified;
}

}  // namespace

double normal_integral(double x) {
  if (x < 0.0) return -normal_integral(-x);
  // A NaN let through would fail both comparisons below and reach the coarse table, where
  // converting it to an index is undefined.
  if (!(x < 8.0)) return 0.5;  // also NaN: treated as far out
  const NormalTables& t = tables();
  if (x < 2.0) return interpolate(t.fine, 0.0, 0.01, x);
  if (x < 4.0) return interpolate(t.middle, 2.0, 0.05, x);
  return interpolate(t.coarse, 4.0, 0.2, x);
}

// Two-sided tail of the normal distribution: d = 0.2 and s = 0.1 give 2 (1 - 0.97725) = 0.0455.
// From |d| / s = 8 on the result is exactly 0, which the callers' p > 0 tests use to drop hopeless
// pairs.
double match_probability(double d, double s) {
  if (!(s > 0.0)) return d == 0.0 ? 1.0 : 0.0;
  return 2.0 * (1.0 - (0.5 + normal_integral(std::fabs(d) / s)));
}

int nearest_peak(const std::vector<AnalysisPeak>& peaks, double x) {
  const int n = static_cast<int>(peaks.size());
  if (n == 0) return -1;
  // These two exits also cover x outside the peaks. Past them x lies strictly between the first
  // and last energy, so the search ends with a peak on each side. The energies must be ascending.
  if (!(x > peaks[0].energy)) return 0;
  if (!(x < peaks[static_cast<std::size_t>(n - 1)].energy)) return n - 1;
  int low = 0, high = n - 1, last = 0;
  while (low <= high) {
    const int middle = (low + high) / 2;
    last = middle;
    const double e = peaks[static_cast<std::size_t>(middle)].energy;
    if (e == x) return middle;
    if (e < x)
      low = middle + 1;
    else
      high = middle - 1;
  }
  // The search ended between high and low (= high + 1): the nearer of the two,
  // on equal distance the one looked at last.
  const int a = std::max(0, high), b = std::min(n - 1, low);
  const double da = std::fabs(x - peaks[static_cast<std::size_t>(a)].energy);
  const double db = std::fabs(peaks[static_cast<std::size_t>(b)].energy - x);
  if (da < db) return a;
  if (db < da) return b;
  return last == a || last == b ? last : b;
}

// A nuclide with a mother lives as long as the longer-lived of the two: a
// daughter of a long-lived mother (140Ba -> 140La) stays while the mother
// does, and a daughter of a short-lived capture product (131Te -> 131I) decays
// by its own half-life once the mother is gone. Excluding by the mother's
// half-life alone would drop the second kind from every measurement made after
// the mother's decay, where it is plainly present.
GoverningHalfLife governing_half_life(const GammaLibrary& lib, const LibraryNuclide& n) {
  GoverningHalfLife g;
  if (n.record.mother != 0) {
    double mother_hl = n.record.value23;
    // The mother's half-life is the larger of the value stored with the daughter and the mother's
    // own record. When the mother is not in the library, the stored value stands alone.
    if (const LibraryNuclide* m = find_nuclide(lib, n.record.mother)) mother_hl = std::max<double>(mother_hl, m->record.value15);
    const double own = n.record.value15;
    g.applies = true;
    g.by_mother = mother_hl >= own;
    g.seconds = g.by_mother ? mother_hl : own;
  } else if (is_short_lived_decay_code(n.record.decay_code)) {
    g.applies = true;
    g.seconds = n.record.value15;
  }
  return g;
}

void apply_half_life_exclusion(GammaLibrary& lib, double cooling_seconds, double factor) {
  // Clears old exclusion marks without giving the selection back. Call restore_excluded between
  // two applications, or nuclides excluded the first time stay unselected and look as if the user
  // had left them out.
  for (LibraryNuclide& n : lib.nuclides) n.flags = static_cast<std::uint8_t>(n.flags & ~nuclide_excluded);
  for (LibraryNuclide& n : lib.nuclides) {
    if (!n.selected()) continue;
    const GoverningHalfLife g = governing_half_life(lib, n);
    // The comparison is strict: with a half-life of 3600 s and a factor of 10, a cooling time of
    // 36000 s still keeps the nuclide.
    if (g.applies && cooling_seconds > g.seconds * factor)
      n.flags = static_cast<std::uint8_t>((n.flags & ~nuclide_selected) | nuclide_excluded);
  }
}

void restore_excluded(GammaLibrary& lib) {
  for (LibraryNuclide& n : lib.nuclides)
    if (n.excluded()) n.flags = static_cast<std::uint8_t>((n.flags | nuclide_selected) & ~nuclide_excluded);
}

bool prepare_peaks(Identification& id, const std::vector<InputPeak>& list, double live_time,
                   IdentificationSettings& settings, GammaLibrary& lib) {
  // An empty list returns before anything is touched, so the previous peaks, result and settings
  // stay as they were.
  if (list.empty()) return false;
  release_peaks(id);
  settings.lower = 1.0;
  settings.upper = 10000.0;
  id.done = false;
  id.peaks.reserve(list.size());
  for (const InputPeak& p : list) id.peaks.push_back({p.energy, p.energy_unc, p.area, p.area_unc, 0});
  id.matches.exists = true;
  // 40 peaks start with room for 80 entries, 2000 peaks with 3000. This is a starting size;
  // add_entry may grow the list beyond it.
  id.matches.capacity = std::min(2 * list.size(), match_capacity_max);
  id.matches.entries.reserve(id.matches.capacity);
  settings.lower = std::max(1.0, list.front().energy - 5.0);
  settings.upper = list.back().energy + 5.0;
  std::stable_sort(id.peaks.begin(), id.peaks.end(),
                   [](const AnalysisPeak& a, const AnalysisPeak& b) { return a.energy < b.energy; });
  restrict_library(lib, settings.lower, settings.upper);
  settings.irradiation_time = settings.measurement_time = live_time;
  settings.recompute();
  id.peaks_loaded = true;
  return true;
}

void release_peaks(Identification& id) {
  // The growth limit is a setting, not a result, and a fresh Identification would put it back to
  // unlimited.
  const std::size_t limit = id.matches.capacity_limit;
  id = Identification{};
  id.matches.capacity_limit = limit;
}

int found_lines(const Identification& id, NuclideCode code) {
  return static_cast<int>(std::count_if(id.matches.entries.begin(), id.matches.entries.end(),
                                        [&](const MatchEntry& e) { return e.type == 'f' && e.code == code; }));
}

bool run_analysis(Identification& id, GammaLibrary& lib, const IdentificationSettings& s, double live_time,
                  void (*after_matching)()) {
  // 1, 2. Half-life exclusion; a match list.
  id.done = false;
  apply_half_life_exclusion(lib, s.cooling_seconds, s.half_life_factor);
  if (!id.matches.exists) {
    if (match_capacity_start > id.matches.capacity_limit) {
      platform::report_message(platform::message_error, "Not enough memory to complete analysis.\n");
      // The exclusion has already been applied, so this early exit must undo it too.
      restore_excluded(lib);
      return false;
    }
    id.matches.exists = true;
    id.matches.capacity = match_capacity_start;
  }

  // 3. Reset.
  for (LibraryNuclide& n : lib.nuclides) {
    n.flags = static_cast<std::uint8_t>(n.flags & ~nuclide_work_a);
    n.q = -1.0;
  }
  id.matches.entries.clear();
  id.matches.exhausted = false;
  id.matches.failure_place.clear();
  for (AnalysisPeak& p : id.peaks) p.flags = static_cast<std::uint8_t>(p.flags & ~(peak_work | peak_identified));
  // nearest_peak returns -1 without peaks, and the steps below use its result as an index
  // unchecked. The escape test's n_peaks - 1 also relies on this exit.
  if (id.peaks.empty()) {
    restore_excluded(lib);
    return false;
  }

  // 4. Line matching: Q = (sum P^p g / sum g)^(1/p) with g = (I / I_max)^w.
  for (std::size_t k = 0; k < lib.nuclides.size(); ++k) {
    if (!lib.loaded()) break;  // a failed line fetch unloaded the library
    LibraryNuclide& n = lib.nuclides[k];
    n.q = 0.0;
    if (!n.selected() || n.record.line_count < 1) continue;
    char status[32];
    std::snprintf(status, sizeof status, " Examining %7s ", n.record.display_name().c_str());
    show_library_status(status);
    // Code, largest intensity and name are copied before the first fetch_line, since a failed
    // fetch can unload the library and leave n referring to nothing. For the same reason Q is
    // written back through the index after a loaded() test.
    const NuclideCode code = n.record.code;
    const double max_i = n.max_intensity;
    const std::string name = n.record.display_name();
    double sw = 0.0, sn = 0.0;
    for (int j = 1; j <= n.record.line_count; ++j) {
      const LineSlot* slot = fetch_line(lib, code, j);
      if (!slot) break;
      if (slot->out_of_range) continue;
      const double e_lib = slot->line.energy, de_lib = slot->line.energy_unc, intensity = slot->line.intensity;
      const std::uint16_t rank = slot->rank;
      const int h = nearest_peak(id.peaks, e_lib);
      const AnalysisPeak& peak = id.peaks[static_cast<std::size_t>(h)];
      double p = 0.0, z = 0.0;
      if (e_lib >= s.lower && e_lib <= s.upper) {
        if (!(peak.area > 0.0)) continue;  // no weight either
        const double u = s.additive_unc(peak.energy);
        const double sigma = std::sqrt(u * u + peak.energy_unc * peak.energy_unc + de_lib * de_lib);
        const double d = peak.energy - e_lib;
        z = sigma > 0.0 ? std::fabs(d) / sigma : 0.0;
        p = match_probability(d, sigma);
      }
      // A line half as intense as the strongest weighs 0.25. If the strongest matches with P = 0.8
      // and this one finds no peak, sn = 0.64 and sw = 1.25, so Q = sqrt(0.512) = 0.716.
      const double g = max_i > 0.0 ? std::pow(intensity / max_i, weight_exponent) : 0.0;
      sw += g;
      if (p > 0.0) {
        MatchEntry e;
        e.type = 'f';
        e.peak = static_cast<std::uint16_t>(h + 1);
        e.first = static_cast<std::uint16_t>(j);
        e.second = rank;
        e.code = code;
        e.z = z;
        e.p = p;
        add_entry(id, e, s.match_limit, name.c_str(), " 'weiyrgc'");
        // Added even when add_entry turned the entry down, so matches below the limit still raise
        // Q.
        sn += std::pow(p, q_power) * g;
      }
    }
    if (lib.loaded()) lib.nuclides[k].q = sw > 0.0 ? std::pow(sn / sw, 1.0 / q_power) : 0.0;
  }
  show_library_status("");
  if (!lib.loaded()) return false;
  // The callback sees the finished Q values and the line matches, but no annihilation, escape or
  // sum entries yet.
  if (after_matching) after_matching();

  // 5. Annihilation peak.
  {
    const AnalysisPeak& peak = id.peaks[static_cast<std::size_t>(nearest_peak(id.peaks, annihilation_energy))];
    if (peak.area > 0.0) {
      const double u = s.additive_unc(peak.energy);
      // annihilation_unc keeps sigma above zero, so the division for z needs no test.
      const double sigma = std::sqrt(u * u + peak.energy_unc * peak.energy_unc + annihilation_unc * annihilation_unc);
      const double d = peak.energy - annihilation_energy;
      MatchEntry e;
      e.type = 'A';
      e.peak = static_cast<std::uint16_t>(nearest_peak(id.peaks, annihilation_energy) + 1);
      e.p = match_probability(d, sigma);
      e.z = std::fabs(d) / sigma;
      if (e.p > 0.0) add_entry(id, e, s.match_limit, "Annihilation", "efklnfa");
    }
  }

  // 6. Escape peaks: peak q is the k-fold escape of a later peak m when
  // E_m is near E_q + k * 511 keV.
  show_library_status("Escape test...");
  const std::size_t n_peaks = id.peaks.size();
  for (int k = 1; k <= 2; ++k) {
    std::size_t first = n_peaks;
    for (std::size_t i = 0; i < n_peaks; ++i)
      if (id.peaks[i].energy >= escape_start) {
        first = i;
        break;
      }
    if (first >= n_peaks - 1) break;  // none, or only the last peak: the whole test ends
    for (std::size_t q = first; q < n_peaks; ++q) {
      const double target = id.peaks[q].energy + k * annihilation_energy;
      for (std::size_t m = q + 1; m < n_peaks; ++m) {
        const double d = id.peaks[m].energy - target;
        // Energies ascend, so d only grows with m and the rest can be skipped. Candidates below
        // the target have a negative d and are left to the probability.
        if (d > k * escape_window) break;
        const double sigma = std::sqrt(id.peaks[m].energy_unc * id.peaks[m].energy_unc +
                                       id.peaks[q].energy_unc * id.peaks[q].energy_unc + escape_variance);
        MatchEntry e;
        e.type = 'k';
        e.peak = static_cast<std::uint16_t>(q + 1);
        e.first = static_cast<std::uint16_t>(m + 1);
        e.second = static_cast<std::uint16_t>(k);
        // The probability uses a sigma widened four times, z the plain one. With exact peak
        // energies sigma is 0.5 keV: d = 1 keV gives z = 2 but p = 0.617. Here z keeps the sign of
        // d.
        e.p = match_probability(d, escape_widening * sigma);
        e.z = d / sigma;
        if (e.p > 0.0) add_entry(id, e, s.match_limit, "an ESC", "wqnvbdx");
      }
    }
  }
  show_library_status("");

  // 7. Random sums: a strong peak i summing with itself lands at 2 E_i. Without
  // a live time no rate is known, and the rate condition is not applied.
  for (std::size_t i = 0; i < n_peaks; ++i) {
    const AnalysisPeak& parent = id.peaks[i];
    // The negated comparisons turn away a NaN area as well as a small one.
    if (!(parent.area >= 1.0) || !(parent.area >= s.min_parent_area)) continue;
    if (live_time > 0.0 && !(parent.area / live_time >= s.min_parent_rate)) continue;
    // For a parent at 661.7 keV the peak nearest 1323.4 keV is taken. When 2 E_i lies above the
    // last peak, that last peak is returned, possibly the parent itself, and it is left to the
    // probability to reject it.
    const int h = nearest_peak(id.peaks, sum_factor * parent.energy);
    const AnalysisPeak& sum = id.peaks[static_cast<std::size_t>(h)];
    const double u = s.additive_unc(parent.energy);
    const double sigma = std::sqrt(u * u + parent.energy_unc * parent.energy_unc + sum.energy_unc * sum.energy_unc);
    const double d = sum_factor * parent.energy - sum.energy;
    MatchEntry e;
    e.type = 'S';
    e.peak = static_cast<std::uint16_t>(h + 1);
    e.first = e.second = static_cast<std::uint16_t>(i + 1);
    e.p = match_probability(d, sigma);
    e.z = sigma > 0.0 ? std::fabs(d) / sigma : 0.0;
    if (e.p > 0.0) add_entry(id, e, s.match_limit, "a random sum", "kojafhfa");
  }

  // 8.
  restore_excluded(lib);
  id.done = true;
  return true;
}

}  // namespace nuclide_id
