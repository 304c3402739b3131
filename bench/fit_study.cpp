// Large statistical studies of the region fit on generated spectra of known
// truth (model + Poisson noise, fixed seeds), too long for the unit tests:
//   fit_study pulls [trials]     area and position pulls per count decade, and
//                                the reported area uncertainty over its
//                                Cramer-Rao bound
//   fit_study doublets [trials]  how often two peaks 0.5-3 FWHM apart are
//                                resolved (ratios 1:1, 1:5, 1:20)
//   fit_study doublet-pulls [trials]  area and position pulls of doublet
//                                components per count decade and separation
//   fit_study recall [spectra]   share of peaks found by Auto against their
//                                significance, and false peaks per spectrum
// Each prints a plain-text table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fit/fit_settings.h"
#include "fit/region_driver.h"
#include "fit/setting_file.h"
#include "support/spectrum_generator.h"

namespace {

// Keeps the samples themselves rather than running sums, because the median needs them and because
// the studies pool the samples of several cells afterwards. An empty set gives 0 for all three
// figures, so a cell without fits can still be printed.
struct Moments {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double mean() const {
    double s = 0.0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
  }
  // Sample standard deviation with n - 1 in the divisor; fewer than two values give 0 instead of a
  // division by zero.
  double sd() const {
    const double m = mean();
    double s = 0.0;
    for (double x : v) s += (x - m) * (x - m);
    return v.size() > 1 ? std::sqrt(s / static_cast<double>(v.size() - 1)) : 0.0;
  }
  // Works on a copy, since nth_element reorders its input. For an even count it returns the upper
  // of the two middle values, not their mean: 1, 2, 3, 4 gives 3.
  double median() const {
    if (v.empty()) return 0.0;
    std::vector<double> w = v;
    std::nth_element(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(w.size() / 2), w.end());
    return w[w.size() / 2];
  }
};

// The default settings, or those of the file FIT_STUDY_SETTINGS names;
// FIT_STUDY_SEARCH_SIGMA and FIT_STUDY_RESIDUAL_SIGMA
// override the peak-search and residual-search sigmas, FIT_STUDY_TRY the Try of
// the recall study, to compare settings.
fit::FitSettings study_settings() {
  fit::FitSettings s;
  if (const char* path = std::getenv("FIT_STUDY_SETTINGS")) {
    // The fit settings of a configuration or setting file (e.g. the shipped qelt.ini).
    model::WidthCalibration width;
    // Both calibrations are there to satisfy the loader and are dropped afterwards; the studies
    // pass the width calibration of the generated truth to the fit, so one in the file has no
    // effect.
    model::EnergyCalibration energy;
    if (!fit::load_setting_file(path, s, width, energy)) std::fprintf(stderr, "cannot read %s\n", path);
  }
  // These overrides come after the file is loaded, so that a single sigma can be varied on top of
  // a setting file; read earlier, they could be overwritten by it. FIT_STUDY_HMIN replaces h_min
  // in the same way.
  if (const char* v = std::getenv("FIT_STUDY_SEARCH_SIGMA")) s.sigma_peak_search = static_cast<float>(std::atof(v));
  if (const char* v = std::getenv("FIT_STUDY_RESIDUAL_SIGMA")) s.sigma_residual_search = static_cast<float>(std::atof(v));
  if (const char* v = std::getenv("FIT_STUDY_HMIN")) s.h_min = static_cast<float>(std::atof(v));
  return s;
}

// A truth parameter of the pull study, overridden by the environment.
double env_or(const char* name, double fallback) {
  // Only an unset variable gives the fallback. One that is set but holds no number reads as 0,
  // which for the step or the tail means a line generated with that size at zero.
  const char* v = std::getenv(name);
  return v != nullptr ? std::atof(v) : fallback;
}

// A line of the pulls studies: skew A 0.35, B 0.6, a step and a long tail (v 4)
// of the sizes FIT_STUDY_STEP and FIT_STUDY_TAIL give (0.004 and 0.02).
fit_gen::TruePeak study_peak(double channel, double area) {
  fit_gen::TruePeak p = fit_gen::skewed_line(channel, area);
  p.step = env_or("FIT_STUDY_STEP", 0.004);
  p.tail = env_or("FIT_STUDY_TAIL", 0.02);
  p.tail_v = 4.0;
  return p;
}

// Unlike env_or, a value that is zero, negative or not a number also falls back, so the number of
// tries stays positive as long as the fallback is.
int study_try(int fallback) {
  const char* v = std::getenv("FIT_STUDY_TRY");
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// Generates and fits the same singlet for each pair of area and background and compares the
// results with the truth in units of the reported uncertainty. Honest uncertainties give pulls of
// mean 0 and standard deviation 1; a deviation above 1 means they are reported too small. A cell
// prints its own line, and its samples are then pooled by decade for the closing table.
int pulls(int trials) {
  const double areas[] = {30, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  const double backgrounds[] = {1, 10, 100, 1e3, 1e4};
  std::printf("Singlet at channel 1000.3 (FWHM %.2f), skew A 0.35 B 0.6, step %g, long tail %g (v 4),\n",
              model::fwhm_at(model::WidthCalibration{}, 1000.3), env_or("FIT_STUDY_STEP", 0.004),
              env_or("FIT_STUDY_TAIL", 0.02));
  std::printf("fitted as a region 960..1040 with the peak preset, Try 1; %d trials per cell; cells with\n", trials);
  std::printf("significance >= 3 only. Pull = (fit - truth)/reported uncertainty; CR = reported area\n");
  std::printf("uncertainty / Cramer-Rao bound of the counts (median); err/CR = standard deviation of the\n");
  std::printf("fitted areas / the median of those bounds.\n\n");
  std::printf("%-10s %-8s %6s %6s | %9s %8s | %9s %8s | %8s %8s | %s\n", "area", "bkg/ch", "signif", "found",
              "area mean", "area sd", "pos mean", "pos sd", "CR ratio", "err/CR", "zero-unc | chi2r >lim | step tail");
  std::map<int, Moments> decade_area, decade_pos, decade_cr;
  // One generator runs through all cells, so the fixed seed repeats a table exactly only for the
  // same number of trials and the same cells. A change to either gives the later cells different
  // noise.
  std::mt19937_64 rng(20261231);
  for (double area : areas)
    for (double bkg : backgrounds) {
      fit_gen::SpectrumTruth truth;
      truth.channels = 2048;
      truth.background = bkg;
      const fit_gen::TruePeak p = study_peak(1000.3, area);
      truth.peaks = {p};
      const double z = fit_gen::significance(p, truth);
      // Skipped before any spectrum is drawn, so a weak cell takes nothing from the generator and
      // prints no line.
      if (z < 3.0) continue;
      Moments a, q, cr, chi, err, bounds;
      int found = 0, zero = 0, with_step = 0, with_tail = 0, above = 0;
      for (int t = 0; t < trials; ++t) {
        model::Spectrum s;
        fit_gen::poisson_spectrum(truth, rng, s);
        fit::RegionOptions o;
        o.tries = 1;
        // The preset is at 1000.0 while the true line is at 1000.3, so the fit has to move the
        // position and does not start from the answer.
        const fit_gen::FitRun run = fit_gen::run_fit(s, study_settings(), truth.width, 960, 1040, o, {1000.0});
        const fit_gen::FoundPeak* f = fit_gen::nearest(run, p.channel, 3.0);
        if (f == nullptr) continue;
        ++found;
        with_step += f->step ? 1 : 0;
        with_tail += f->tail ? 1 : 0;
        if (f->area_sigma <= 0.0 || f->position_sigma <= 0.0) ++zero;
        a.add((f->area - area) / f->area_sigma);
        err.add(f->area - area);
        q.add((f->position - p.channel) / f->position_sigma);
        // The bound for the model the fit chose (curvature, step, long tail).
        const double cr_bound = fit_gen::cramer_rao_area(truth, f->region_il, f->region_ir, truth.peaks, 0, f);
        // Trials without a positive bound are left out of both sets. The median used as a divisor
        // below is therefore above zero whenever the set is not empty.
        if (cr_bound > 0.0) {
          cr.add(f->area_sigma / cr_bound);
          bounds.add(cr_bound);
        }
        // The limit is compared fit by fit, because it is stored with the peak found and need not
        // be the same in all trials.
        chi.add(f->chi2r);
        if (f->chi2r > f->chi2_limit) ++above;
      }
      // The small offset keeps an exact power of ten in its own decade if the logarithm comes out
      // a rounding error too low: 1e3 gives 3, not 2. An area of 30 has logarithm 1.48 and falls
      // into decade 1.
      const int decade = static_cast<int>(std::floor(std::log10(area) + 1e-9));
      // Pools the single pulls, not the means of the cells, so a cell with more successful fits
      // weighs more in the table by decade.
      for (double x : a.v) decade_area[decade].add(x);
      for (double x : q.v) decade_pos[decade].add(x);
      for (double x : cr.v) decade_cr[decade].add(x);
      std::printf("%-10.0f %-8.0f %6.1f %5.0f%% | %9.3f %8.3f | %9.3f %8.3f | %8.3f %8.3f | %d | %.2f %3.0f%% | "
                  "%3d%% %3d%%\n",
                  area, bkg, z, 100.0 * found / trials, a.mean(), a.sd(), q.mean(), q.sd(), cr.median(),
                  bounds.v.empty() ? 0.0 : err.sd() / bounds.median(), zero, chi.mean(),
                  found > 0 ? 100.0 * above / found : 0.0,
                  found > 0 ? 100 * with_step / found : 0, found > 0 ? 100 * with_tail / found : 0);
    }
  std::printf("\nPer count decade (all backgrounds with significance >= 3):\n");
  std::printf("%-8s %6s | %9s %8s | %9s %8s | %8s\n", "decade", "fits", "area mean", "area sd", "pos mean", "pos sd",
              "CR ratio");
  for (const auto& [d, m] : decade_area)
    std::printf("1e%-6d %6zu | %9.3f %8.3f | %9.3f %8.3f | %8.3f\n", d, m.v.size(), m.mean(), m.sd(),
                decade_pos[d].mean(), decade_pos[d].sd(), decade_cr[d].median());
  return 0;
}

// Fits generated pairs of lines without presets, so the peak search itself has to separate them.
// For each separation and ratio it counts the trials in which both true positions have a stored
// peak of their own, and also how many peaks were stored around the pair, which shows splitting
// into too many.
int doublets(int trials) {
  const double separations[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
  const double ratios[] = {1.0, 5.0, 20.0};
  const model::WidthCalibration width;
  const double fwhm = model::fwhm_at(width, 1000.0);
  std::printf("Doublets of 3e4 counts in all at channel 1000 (FWHM %.2f) on 100 counts/channel, the search and\n",
              fwhm);
  std::printf("Try 3 in a region 940..1080; resolved = two stored peaks, each within min(0.5 FWHM, d/2) of its\n");
  std::printf("true position; %d trials per cell. Also the mean number of peaks stored near the doublet.\n\n", trials);
  std::printf("%-10s", "d/FWHM");
  for (double r : ratios) std::printf(" | 1:%-4.0f res  peaks", r);
  std::printf("\n");
  std::mt19937_64 rng(424242);
  for (double d : separations) {
    std::printf("%-10.2f", d);
    for (double r : ratios) {
      fit_gen::SpectrumTruth truth;
      truth.channels = 2048;
      truth.background = 100.0;
      fit_gen::TruePeak a, b;
      a.channel = 1000.2;
      b.channel = a.channel + d * fwhm;
      // Shares the fixed total of 3e4 by the ratio, with the larger line always at the lower
      // channel: a ratio of 5 gives 25000 and 5000.
      a.area = 3e4 * r / (1.0 + r);
      b.area = 3e4 / (1.0 + r);
      truth.peaks = {a, b};
      int resolved = 0, stored = 0;
      // Half the separation is the limit for close pairs: 0.25 FWHM at a separation of 0.5, and
      // 0.5 FWHM from a separation of 1 upwards. The two search windows can then touch midway but
      // not overlap.
      const double tol = std::min(0.5 * fwhm, 0.5 * d * fwhm);
      for (int t = 0; t < trials; ++t) {
        model::Spectrum s;
        fit_gen::poisson_spectrum(truth, rng, s);
        fit::RegionOptions o;
        o.tries = 3;
        const fit_gen::FitRun run = fit_gen::run_fit(s, study_settings(), width, 940, 1080, o);
        const fit_gen::FoundPeak* fa = fit_gen::nearest(run, a.channel, tol);
        const fit_gen::FoundPeak* fb = fit_gen::nearest(run, b.channel, tol);
        // The last test guards the midpoint, where a single unresolved peak could match both true
        // positions.
        if (fa != nullptr && fb != nullptr && fa != fb) ++resolved;
        // Counts all peaks from 3 FWHM below the first line to 3 FWHM above the second, matched or
        // not. A clean result is a mean near 2; less means merged lines, more means extra peaks.
        for (const fit_gen::FoundPeak& p : run.peaks)
          if (p.position > a.channel - 3 * fwhm && p.position < b.channel + 3 * fwhm) ++stored;
      }
      std::printf(" | %7.0f%% %6.2f", 100.0 * resolved / trials, static_cast<double>(stored) / trials);
    }
    std::printf("\n");
  }
  return 0;
}

// Pulls of the two components of a doublet (the tailed shape of the singlet
// study under each), fitted with both peaks preset at their nearest channels and
// Try 1: per total count decade and per separation, all ratios together, for the
// components of significance >= 3 in fits that kept them apart.
int doublet_pulls(int trials) {
  // Each cell is one combination of total, separation and ratio. Its pulls are printed on their
  // own line and also go into two pooled tables, by total count and by separation, so one pull is
  // counted once in each.
  const double totals[] = {1e3, 1e4, 1e5, 1e6};
  const double separations[] = {0.5, 1.0, 1.5, 2.0, 3.0};
  const double ratios[] = {1.0, 5.0, 20.0};
  const double bkg = env_or("FIT_STUDY_BKG", 100.0);
  const model::WidthCalibration width;
  const double fwhm = model::fwhm_at(width, 1000.0);
  std::printf("Doublets at channel 1000.2 (FWHM %.2f) on %g counts/channel, each line with skew A 0.35 B 0.6,\n", fwhm,
              bkg);
  std::printf("step %g and long tail %g (v 4), both preset, Try 1, %d trials per cell; pulls of the\n",
              env_or("FIT_STUDY_STEP", 0.004), env_or("FIT_STUDY_TAIL", 0.02), trials);
  std::printf("components of significance >= 3 in fits that kept both (each within min(0.5 FWHM, d/2)).\n\n");
  std::printf("%-8s %-6s %-5s %5s | %9s %8s | %9s %8s\n", "total", "d/FWHM", "ratio", "kept", "area mean", "area sd",
              "pos mean", "pos sd");
  std::map<int, Moments> decade_area, decade_pos;
  // A floating-point key works here because the separations come unchanged from the array above;
  // keys computed by arithmetic could split one separation into two rows.
  std::map<double, Moments> sep_area, sep_pos;
  std::mt19937_64 rng(515151);
  for (double total : totals)
    for (double d : separations)
      for (double r : ratios) {
        fit_gen::SpectrumTruth truth;
        truth.channels = 2048;
        truth.background = bkg;
        const fit_gen::TruePeak a = study_peak(1000.2, total * r / (1.0 + r));
        const fit_gen::TruePeak b = study_peak(1000.2 + d * fwhm, total / (1.0 + r));
        truth.peaks = {a, b};
        // Decided once per cell from the truth. At a ratio of 20 the weak line may fail while the
        // strong one passes; the pair is still generated and fitted whole, but only the strong
        // line gives pulls.
        const bool use_a = fit_gen::significance(a, truth) >= 3.0, use_b = fit_gen::significance(b, truth) >= 3.0;
        if (!use_a && !use_b) continue;
        const double tol = std::min(0.5 * fwhm, 0.5 * d * fwhm);
        Moments ca, cq;
        int kept = 0;
        for (int t = 0; t < trials; ++t) {
          model::Spectrum s;
          fit_gen::poisson_spectrum(truth, rng, s);
          fit::RegionOptions o;
          o.tries = 1;
          // The presets are the nearest whole channels, such as 1000 for the line at 1000.2, so
          // the fit starts close to the truth but not on it.
          const fit_gen::FitRun run = fit_gen::run_fit(s, study_settings(), width, 950, 1060, o,
                                                       {std::round(a.channel), std::round(b.channel)});
          const fit_gen::FoundPeak* fa = fit_gen::nearest(run, a.channel, tol);
          const fit_gen::FoundPeak* fb = fit_gen::nearest(run, b.channel, tol);
          // A fit that lost or merged a component is dropped for both lines, since the remaining
          // peak would hold counts of its partner and distort the pulls.
          if (fa == nullptr || fb == nullptr || fa == fb) continue;
          ++kept;
          for (const auto& [f, truth_peak, use] : {std::tuple{fa, &a, use_a}, std::tuple{fb, &b, use_b}}) {
            // The trial already counts as kept at this point, so the kept share can be higher than
            // the number of pulls suggests. The test on the uncertainties also prevents a division
            // by zero.
            if (!use || f->area_sigma <= 0.0 || f->position_sigma <= 0.0) continue;
            ca.add((f->area - truth_peak->area) / f->area_sigma);
            cq.add((f->position - truth_peak->channel) / f->position_sigma);
          }
        }
        // The decade is that of the pair's total, not of the component: a line of 48 counts in a
        // pair of 1000 is entered under decade 3.
        const int decade = static_cast<int>(std::floor(std::log10(total) + 1e-9));
        for (double x : ca.v) {
          decade_area[decade].add(x);
          sep_area[d].add(x);
        }
        for (double x : cq.v) {
          decade_pos[decade].add(x);
          sep_pos[d].add(x);
        }
        std::printf("%-8.0e %-6.2f 1:%-3.0f %4.0f%% | %9.3f %8.3f | %9.3f %8.3f\n", total, d, r, 100.0 * kept / trials,
                    ca.mean(), ca.sd(), cq.mean(), cq.sd());
      }
  std::printf("\nPer total count decade:\n%-8s %6s | %9s %8s | %9s %8s\n", "decade", "pulls", "area mean", "area sd",
              "pos mean", "pos sd");
  for (const auto& [dec, m] : decade_area)
    std::printf("1e%-6d %6zu | %9.3f %8.3f | %9.3f %8.3f\n", dec, m.v.size(), m.mean(), m.sd(), decade_pos[dec].mean(),
                decade_pos[dec].sd());
  std::printf("\nPer separation:\n%-8s %6s | %9s %8s | %9s %8s\n", "d/FWHM", "pulls", "area mean", "area sd", "pos mean",
              "pos sd");
  for (const auto& [d, m] : sep_area)
    std::printf("%-8.2f %6zu | %9.3f %8.3f | %9.3f %8.3f\n", d, m.v.size(), m.mean(), m.sd(), sep_pos[d].mean(),
                sep_pos[d].sd());
  return 0;
}

// Runs the automatic search over whole generated spectra and matches the stored peaks with the
// true ones. True peaks are counted by significance to give the recall; stored peaks left
// unmatched are the false ones, sorted by how significant the fit made them.
int recall(int spectra) {
  const double bins[] = {2, 3, 4, 5, 7, 10, 15};
  // The seven edges bound six bins, each including its lower edge and excluding its upper one, so
  // a significance of exactly 3 belongs to 3 - 4.
  const int nbins = 6;
  std::vector<int> truth_in(nbins, 0), found_in(nbins, 0);
  int false_peaks = 0, stored = 0;
  std::vector<int> false_by_z(10, 0);  // false peaks by fitted area/uncertainty
  std::mt19937_64 rng(777);
  const model::WidthCalibration width;
  for (int sp = 0; sp < spectra; ++sp) {
    fit_gen::SpectrumTruth truth;
    truth.channels = 4096;
    truth.background = 300.0;
    truth.slope = -0.05;
    std::uniform_real_distribution<double> z_draw(2.0, 15.0), frac(0.0, 1.0);
    // 16 peaks, spaced at least 80 channels apart, positions 150..3950.
    for (int k = 0; k < 16; ++k) {
      fit_gen::TruePeak p;
      // Steps of 237 with a random shift below 150 keep neighbours more than 87 channels apart,
      // and the last peak stays below channel 3855, well inside the 4096 channels.
      p.channel = 150.0 + 237.0 * k + 150.0 * frac(rng);
      const double z = z_draw(rng);
      const double fw = model::fwhm_at(width, p.channel);
      // The background falls with the channel, from about 292 at the first peak to above 107 at
      // the last, so the area for a given significance has to be worked out at the peak's own
      // position.
      const double b = truth.background + truth.slope * p.channel;
      const double bb = 2.0 * fw * b;
      // Solves the relation for the area by taking the positive root of area² - z²·area - z²·bb =
      // 0. With z = 10 and bb = 600 the root is 50 and the area 300, and 300/sqrt(900) is 10
      // again.
      p.area = 0.5 * (z * z + z * std::sqrt(z * z + 4.0 * bb));  // area/sqrt(area + bb) = z
      truth.peaks.push_back(p);
    }
    model::Spectrum s;
    fit_gen::poisson_spectrum(truth, rng, s);
    fit::RegionOptions o;
    o.tries = study_try(3);
    o.mode = fit::RegionMode::automatic;
    fit_gen::FitRun run = fit_gen::run_fit(s, study_settings(), width, 0, 0, o);
    // An optional cut on the fitted area over its uncertainty, applied before anything is counted,
    // so it lowers the false peaks and the recall together and shows the trade between them. It
    // compares by multiplication, which avoids dividing by a zero uncertainty.
    if (const char* cut = std::getenv("FIT_STUDY_CONFIRM")) {
      const double z_min = std::atof(cut);
      std::erase_if(run.peaks, [&](const fit_gen::FoundPeak& p) { return p.area < z_min * p.area_sigma; });
    }
    stored += static_cast<int>(run.peaks.size());
    // A stored peak can confirm one true peak only; without these marks one peak could be counted
    // as found twice, and the unmarked ones are needed for the false peaks below.
    std::vector<bool> used(run.peaks.size(), false);
    for (const fit_gen::TruePeak& p : truth.peaks) {
      // Taken from the finished truth rather than from the drawn value, so the bins follow the
      // same definition of significance as the other studies.
      const double z = fit_gen::significance(p, truth);
      int bin = -1;
      for (int i = 0; i < nbins; ++i)
        if (z >= bins[i] && z < bins[i + 1]) bin = i;
      if (bin < 0) continue;
      ++truth_in[static_cast<std::size_t>(bin)];
      const double tol = model::fwhm_at(width, p.channel);
      // Takes the first free peak within one FWHM, not the nearest. A second stored peak at the
      // same line stays unmatched and is counted as false.
      for (std::size_t j = 0; j < run.peaks.size(); ++j)
        if (!used[j] && std::fabs(run.peaks[j].position - p.channel) <= tol) {
          used[j] = true;
          ++found_in[static_cast<std::size_t>(bin)];
          break;
        }
    }
    for (std::size_t j = 0; j < used.size(); ++j) {
      if (used[j]) continue;
      ++false_peaks;
      const double zf = run.peaks[j].area_sigma > 0.0 ? run.peaks[j].area / run.peaks[j].area_sigma : 0.0;
      // The fraction is cut off, so 4.7 goes into entry 4, and everything from 9 upwards shares
      // the last entry to stay inside the ten counters. A peak without an uncertainty is entered
      // at 0.
      ++false_by_z[std::min(static_cast<int>(zf), 9)];
    }
  }
  std::printf("Auto with Try 3 on %d spectra of 4096 channels, background 300 - 0.05*channel, 16 peaks each of\n",
              spectra);
  std::printf("significance area/sqrt(area + background in 2 FWHM) uniform in 2..15; found = a stored peak\n");
  std::printf("within 1 FWHM.\n\n%-12s %6s %6s %8s\n", "significance", "peaks", "found", "recall");
  // A bin into which no true peak fell prints a recall of 0 instead of dividing by zero, so read
  // the percentage together with the number of peaks.
  for (int i = 0; i < nbins; ++i)
    std::printf("%4.0f - %-5.0f %6d %6d %7.1f%%\n", bins[i], bins[i + 1], truth_in[static_cast<std::size_t>(i)],
                found_in[static_cast<std::size_t>(i)],
                truth_in[static_cast<std::size_t>(i)] ? 100.0 * found_in[static_cast<std::size_t>(i)] / truth_in[static_cast<std::size_t>(i)] : 0.0);
  std::printf("\nstored peaks %d, false peaks %d (%.2f per spectrum)\n", stored, false_peaks,
              static_cast<double>(false_peaks) / spectra);
  std::printf("false peaks by fitted area/uncertainty:");
  for (int i = 0; i < 10; ++i) std::printf(" %d-%d: %d", i, i + 1, false_by_z[static_cast<std::size_t>(i)]);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  // A missing, zero, negative or non-numeric count ends in the default of the chosen study. That
  // default is lower for doublet-pulls and recall.
  const int n = argc > 2 ? std::atoi(argv[2]) : 0;
  if (what == "pulls") return pulls(n > 0 ? n : 200);
  if (what == "doublets") return doublets(n > 0 ? n : 200);
  if (what == "doublet-pulls") return doublet_pulls(n > 0 ? n : 100);
  if (what == "recall") return recall(n > 0 ? n : 50);
  std::fprintf(stderr, "usage: fit_study pulls|doublets|doublet-pulls|recall [trials]\n");
  return 2;
}
