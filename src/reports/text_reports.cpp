/*
 * Formats the fitted peaks as two fixed-width lists and one comma-separated table. Each layout
 * first runs ReportPeaks::collect and stops on any status but written; it then builds its text in
 * a local string and moves it to the caller's only at the end, so a failed call leaves the output
 * untouched. The two lists share their heading and the loop that separates the dual halves, and
 * their widths add up to 79 characters a line. The table has its own heading and loop, and adds
 * the mean background of each region.
 */
#include "reports/text_reports.h"

#include <algorithm>
#include <cmath>

#include "fit/peak_model.h"
#include "fit/peak_quantities.h"
#include "platform/paths.h"

namespace reports {

namespace {

constexpr const char* internal_version = "v512";
// Six characters, so a capped value still leaves a blank in its "%7.2f" column.
constexpr double max_fwhm_sigma = 999.99;  // FWHM uncertainties are capped here in the lists

constexpr std::size_t max_list_line = 79;  // characters before the line feed of a PKL or SHO line

}  // namespace

// The plain layout is exactly full: 24 for the date, 6 blanks, 10 for "Spectrum: ", 12, 6 blanks,
// 9 for "Logfile: " and 12 make 79. A 13-character name therefore already leads to the tighter
// layout below.
std::string file_line(const std::string& when, const std::string& spectrum_name, const std::string& log_name) {
  // Names of up to 12 characters fill their fields exactly.
  std::string line = format("%.24s      Spectrum: %12s      Logfile: %12s", when.c_str(), spectrum_name.c_str(),
                            log_name.c_str());
  if (line.size() <= max_list_line) return line;
  // Longer names take the blanks of the fields and separators; past that they
  // are shortened in the middle, each keeping at least its share of the room.
  const std::string date = when.substr(0, 24);
  // With a full date this is 24 + 21 = 45 characters, single blanks included, which leaves 34 for
  // the two names.
  const std::size_t fixed = date.size() + std::string(" Spectrum:  Logfile: ").size();
  const std::size_t room = max_list_line - fixed;
  std::size_t spectrum_room = spectrum_name.size(), log_room = log_name.size();
  if (spectrum_room + log_room > room) {
    const std::size_t half = room / 2;
    // A name that fits its half stays whole and the other gets the rest: lengths 10 and 30 become
    // 10 and 24. If both exceed 17, each gets 17.
    if (spectrum_room <= half) log_room = room - spectrum_room;
    else if (log_room <= room - half) spectrum_room = room - log_room;
    else {
      spectrum_room = half;
      log_room = room - half;
    }
  }
  // The separators keep up to six blanks while there is room for them.
  const std::string shown_spectrum = platform::shorten_middle(spectrum_name, spectrum_room);
  const std::string shown_log = platform::shorten_middle(log_name, log_room);
  // The sizes are unsigned, so this relies on shorten_middle keeping within the room it was given.
  const std::size_t spare = max_list_line - fixed - shown_spectrum.size() - shown_log.size();
  // Names of 20 and 10 characters leave 4 spare, so each separator has 1 + 2 = 3 blanks and the
  // line is 79 long. The second separator takes the odd blank.
  const std::size_t first = 1 + std::min<std::size_t>(5, spare / 2), second = 1 + std::min<std::size_t>(5, spare - (first - 1));
  return date + std::string(first, ' ') + "Spectrum: " + shown_spectrum + std::string(second, ' ') + "Logfile: " + shown_log;
}

namespace {

// "<label><file name>\n", the name shortened in its middle to keep the line within 79 characters.
std::string correction_line(const std::string& label, const std::string& name) {
  // The label must be shorter than 79 characters, or the unsigned difference wraps. "Nonlinearity
  // correction: " takes 25 and leaves 54 for the name.
  return label + platform::shorten_middle(name, max_list_line - label.size()) + "\n";
}

// File line, title and empty line, and (when the header records an acquisition
// start) the measurement block: the part the PKL and SHO layouts share.
std::string list_heading(const ReportInputs& in) {
  std::string s = file_line(ctime_text(in.written_at), in.spectrum.display_name, in.log_name) + "\n";
  s += in.spectrum.title.substr(0, max_list_line) + "\n\n";
  std::tm t{};
  // Without a recorded start the whole block is dropped, including the times and the correction
  // names, and the column headers follow directly.
  if (!acquisition_start(in.spectrum, t)) return s;
  s += format("Internal Version : %s\n", internal_version);
  // Month, day, year; tm_mon counts from 0 and tm_year from 1900.
  s += format("Acquisition Date : %.2i-%.2i-%.4i", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  s += format(" %.2i:%.2i:%.2i\n", t.tm_hour, t.tm_min, t.tm_sec);
  // The header keeps hundredths of a second: 12345 prints as 123.45.
  s += format("Live Time: %.2f sec\n", in.spectrum.header.live_time_cs() / 100.0);
  s += format("True Time: %.2f sec\n", in.spectrum.header.true_time_cs() / 100.0);
  // The nonlinearity pointer may be null, so it is tested before it is asked whether it is on.
  if (in.energy.nonlinearity && in.energy.nonlinearity->is_on())
    s += correction_line("Nonlinearity correction: ", in.nonlinearity_name);
  if (in.efficiency.is_on()) s += correction_line("Efficiency correction: ", in.efficiency.file_name());
  s += "\n";
  return s;
}

// Calls `line` for each reported peak, putting "\nUNCORRECTED:\n" before the
// first peak of the second half with the dual option.
template <class Line>
void for_each_line(const ReportInputs& in, const ReportPeaks& peaks, std::string& out, Line line) {
  bool second_half = false;
  int number = 0;
  for (const ReportedPeak& rp : peaks.peaks()) {
    // One flag is enough because the peaks come in ascending position: after the first one beyond
    // the half length, the rest lie there too. A position equal to the half length still counts as
    // first half.
    if (in.spectrum.dual && !second_half && rp.peak->position > in.spectrum.channels) {
      out += "\nUNCORRECTED:\n";
      second_half = true;
    }
    // The number starts at 1 and runs on across the "UNCORRECTED:" heading.
    out += line(rp, ++number);
  }
}

}  // namespace

ReportStatus format_peak_list(ReportInputs& in, std::string& out) {
  ReportPeaks peaks;
  if (ReportStatus s = peaks.collect(in); s != ReportStatus::written) return s;
  const bool calibrated = has_calibration(in);
  const bool intensities = intensities_on(in);
  std::string s = list_heading(in);
  s += "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n";
  s += " No.    SLIM     CHANNEL      ENERGY   ";
  // The three variants differ only in wording, not in column positions: the position uncertainty
  // and FWHM are in channels or keV, and the area is in counts or an intensity.
  if (!calibrated)
    s += "Ch-UNC     Ch    UNC      COUNTS    %UNC\n\n";
  else if (intensities)
    s += " E-UNC    keV    UNC   INTENSITY    %UNC\n\n";
  else
    s += " E-UNC    keV    UNC      COUNTS    %UNC\n\n";
  for_each_line(in, peaks, s, [&](const ReportedPeak& rp, int number) {
    const fit::PeakResult& p = *rp.peak;
    const model::EnergyValue e = energy_at(in, p.position, p.sigma_position);
    // Without a calibration the energy columns repeat the channel and its uncertainty. Passing
    // e.energy to reported_area is harmless then, as that function uses it only when intensities
    // are on, which requires a calibration.
    const double energy = calibrated ? e.energy : p.position;
    const double energy_sigma = calibrated ? e.sigma : p.sigma_position;
    // A width is a difference of positions, so the gain alone converts it: 2.5 channels at 0.5 keV
    // per channel are 1.25 keV.
    const double scale = calibrated ? in.energy.gain : 1.0;  // FWHM in keV when calibrated
    const double fwhm_sigma = std::min(p.sigma_fwhm * scale, max_fwhm_sigma);
    const ReportedArea area = reported_area(in, p, e.energy);
    // The widths 3 + 9 + 12 + 12 + 9 + 7 + 7 make 59, and the area (12) and percentage (8) bring
    // the line to 79. Changing one width shifts the columns under the fixed headers.
    std::string line = format("%3i%9.1f%12.3f%12.3f%9.3f%7.2f%7.2f", number, fit_quality(rp.block->region),
                              p.position, energy, energy_sigma, p.fwhm * scale, fwhm_sigma);
    line += format(intensities ? "%12.4e" : "%12.0f", area.value);
    // The relative uncertainty becomes a percentage; the 999.999 of a zero area prints as 99999.9,
    // which still fits the 8 characters.
    line += format("%8.1f\n", 100.0 * area.relative);
    return line;
  });
  out = std::move(s);
  return ReportStatus::written;
}

ReportStatus format_short_list(ReportInputs& in, std::string& out) {
  ReportPeaks peaks;
  if (ReportStatus s = peaks.collect(in); s != ReportStatus::written) return s;
  const bool calibrated = has_calibration(in);
  const bool intensities = intensities_on(in);
  std::string s = list_heading(in);
  s += "---ENERGY---SIGMA----POSITION---SIGMA";
  s += intensities ? "---INTENSITY-----SIGMA--WIDTH--SIGMA--C/L%\n" : "--------AREA-----SIGMA--WIDTH--SIGMA--C/L%\n";
  for_each_line(in, peaks, s, [&](const ReportedPeak& rp, int) {
    const fit::PeakResult& p = *rp.peak;
    const model::EnergyValue e = energy_at(in, p.position, p.sigma_position);
    // The 17 blanks replace the 9 + 8 characters of energy and sigma, so the later columns stay in
    // place without a calibration.
    std::string line = calibrated ? format("%9.3f%8.3f", e.energy, e.sigma) : std::string(17, ' ');
    line += format("%12.3f%8.3f", p.position, p.sigma_position);
    if (intensities) {
      // sigma(I) = I * sqrt((sigma_A/A)^2 + var(eff)/eff^2)
      const ReportedArea area = reported_area(in, p, e.energy);
      // The ratio is formed anew instead of using area.relative, which is 999.999 below one count
      // and would inflate the sigma. An area of 400 with sigma 20 gives 0.05; at efficiency 0.02
      // and no efficiency variance that is 20000 with sigma 1000.
      const double r = p.area > 0.0f ? static_cast<double>(p.sigma_area) / p.area : 0.0;
      const double sigma = area.value * std::sqrt(r * r + in.efficiency.relative_variance(e.energy));
      line += format("%12.4e%10.4e", area.value, sigma);
    } else {
      // Same 12 + 10 characters as the intensity branch, so the width columns do not move.
      line += format("%12.0f%10.0f", p.area, p.sigma_area);
    }
    // Unlike in the peak list, the widths stay in channels even when calibrated. The fit quality
    // is a percentage of the limit: 1.2 against 1.5 prints as 80.
    line += format("%7.2f%7.2f%6.0f\n", p.fwhm, std::min<double>(p.sigma_fwhm, max_fwhm_sigma),
                   100.0 * fit_quality(rp.block->region));
    return line;
  });
  out = std::move(s);
  return ReportStatus::written;
}

// Rebuilds the fitted model from the stored record and averages only its background part, so the
// value follows the fit and not the measured counts.
double mean_background(const fit::RegionBlock& block) {
  const fit::FitRegion& r = block.region;
  fit::RegionModel m;
  // Both limits belong to the region: 100 to 120 are 21 channels.
  m.channels = r.ir - r.il + 1;
  // Bounds the loop below to the model's peak limit, whatever number of peaks the record holds.
  m.peaks = std::min<int>(static_cast<int>(block.peaks.size()), fit::max_fit_peaks);
  for (int k = 0; k < m.peaks; ++k) {
    const fit::PeakResult& p = block.peaks[static_cast<std::size_t>(k)];
    m.amplitude[static_cast<std::size_t>(k)] = p.amplitude;
    // The model is evaluated at channel numbers starting from 1, so it takes the position within
    // the region and not the spectrum channel.
    m.position[static_cast<std::size_t>(k)] = p.relative_position;
    // With variable widths each peak's own FWHM is converted back to the model's width parameter;
    // otherwise all peaks share the region's width.
    m.width[static_cast<std::size_t>(k)] = r.variable_width ? p.fwhm / fit::fwhm_per_width : r.width;
  }
  m.skew_a = r.skew_a;
  m.skew_b = r.skew_b;
  m.skew_edge_ratio = r.skew_edge;  // the record holds s itself
  m.step_edge_ratio = r.step_edge;
  m.tail_edge_ratio = r.tail_edge;
  m.bkg = r.bkg;
  m.slope = r.slope;
  m.has_curvature = r.has_curvature();
  m.curvature = r.curv;
  m.has_step = r.has_step();
  m.step = r.step;
  m.has_tail = r.has_tail();
  m.tail = r.tail;
  m.tail_v = r.v;
  // Reversed limits give no channels; returning here avoids a division by zero.
  if (m.channels <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 1; i <= m.channels; ++i) sum += fit::evaluate_region_model(m, i).background;
  return sum / m.channels;
}

ReportStatus format_csv_report(ReportInputs& in, std::string& out) {
  ReportPeaks peaks;
  if (ReportStatus s = peaks.collect(in); s != ReportStatus::written) return s;
  const bool calibrated = has_calibration(in);
  // The names are written at full length: "%12s" pads short ones but cuts nothing, and the
  // 79-character limit of the lists does not apply.
  std::string s = format("\"%.24s\",,,,\"Spectrum: %12s\",,,,\"Logfile: %12s\"\n", ctime_text(in.written_at).c_str(),
                         in.spectrum.display_name.c_str(), in.log_name.c_str());
  s += format("\"%s\",,,,,\n", in.spectrum.title.c_str());
  s += format("\"Internal Version:\",,\"%s\",,\n", internal_version);
  std::tm t{};
  // On false, t is all zeros. Month and year are then set to 0 explicitly, since adding 1 and 1900
  // would print month 01 of 1900; the date reads "00-00-0000". Unlike the lists, this table keeps
  // its measurement rows in that case.
  const bool started = acquisition_start(in.spectrum, t);
  // The header keeps whole seconds: the milliseconds are 0.
  s += format("\"Acquisition Date:\",, \"%.2i-%.2i-%.4i\",,\"%.2i:%.2i:%.2i:%.3i\",,\n", started ? t.tm_mon + 1 : 0,
              t.tm_mday, started ? t.tm_year + 1900 : 0, t.tm_hour, t.tm_min, t.tm_sec, 0);
  s += format("\"Elapsed Live Time:\",,%.2f,\"sec\",,\"Elapsed True Time:\",,%.2f,\"sec\"\n\n",
              in.spectrum.header.live_time_cs() / 100.0, in.spectrum.header.true_time_cs() / 100.0);
  s += "\"Corrections:\",,";
  const bool nonlinearity_on = in.energy.nonlinearity && in.energy.nonlinearity->is_on();
  // "none" appears only when both corrections are off; otherwise each active one adds its file
  // name.
  if (!nonlinearity_on && !in.efficiency.is_on()) s += "\"none\",,";
  if (nonlinearity_on) s += format("\"%s\",,", in.nonlinearity_name.c_str());
  if (in.efficiency.is_on()) s += format("\"%s\",,", in.efficiency.file_name().c_str());
  s += "\n\n";
  s += "\" Energy\",\"Sigma\",\"Position\",\"Sigma\",\"CHSQ\",";
  s += "\"SIGMA\",\"   Ampl.\",\"Sigma\",\"Width\",\"Sigma\",";
  s += "\"Fwidth\",\"Sigma\",\"    Area\",\"Sigma\",";
  s += "\"    A\",\"Sigma\",\"    B\",\"Sigma\",";
  s += "\" Bkground\",\"    Sigma\",\" Slope\",\"Sigma\",";
  s += "\" Curv\",\"Sigma\",\" Step\",\"Sigma\",";
  s += "\" Tail\",\"Sigma\",\"    V\",\"Sigma\",";
  // This condition must match the one that adds two values to each row below, or headers and rows
  // would differ in their number of columns.
  s += in.weight_line ? "\" Left\",\"Right\",\"AvgBkg\",\"Original\",\"Difference\"\n" : "\" Left\",\"Right\",\"AvgBkg\"\n";

  // Keyed by the block's address, which peaks of one region share, so a multiplet evaluates its
  // background once. The addresses hold as long as the local peaks object lives.
  std::map<const fit::RegionBlock*, double> backgrounds;
  for (const ReportedPeak& rp : peaks.peaks()) {
    const fit::PeakResult& p = *rp.peak;
    const fit::FitRegion& r = rp.block->region;
    const model::EnergyValue e = energy_at(in, p.position, p.sigma_position);
    s += format("%9.3f,%7.3f,%10.3f,%7.3f,", calibrated ? e.energy : p.position,
                calibrated ? e.sigma : p.sigma_position, p.position, p.sigma_position);
    s += format("%6.1f,%7.1f,%10.0f,%7.0f,%7.3f,%7.3f,", r.chi2r, r.chi2_limit, p.amplitude, p.sigma_amplitude,
                p.fwhm, p.sigma_fwhm);
    s += format("%8.3f,%7.3f,", p.fwidth, p.sigma_fwidth);
    // The area stays in counts even with the efficiency correction on; reported_area is not used
    // in this table.
    s += format("%10.0f,%7.0f,", p.area, p.sigma_area);
    s += format("%7.3f,%7.3f,%7.3f,%7.3f,", r.skew_a, r.sigma_a, r.skew_b, r.sigma_b);
    s += format("%11.3f,%11.3f,%8.3f,%7.3f,", r.bkg, r.sigma_bkg, r.slope, r.sigma_slope);
    // Terms that were not part of the fit print as 0 instead of whatever the record holds, and the
    // columns remain. The same applies to step and tail below, where V depends on the tail flag.
    s += format("%7.3f,%7.3f,", r.has_curvature() ? r.curv : 0.0, r.has_curvature() ? r.sigma_curv : 0.0f);
    s += format("%7.3f,%7.3f,%7.3f,%7.3f,%7.3f,%7.3f,", r.has_step() ? r.step : 0.0,
                r.has_step() ? r.sigma_step : 0.0f, r.has_tail() ? r.tail : 0.0, r.has_tail() ? r.sigma_tail : 0.0f,
                r.has_tail() ? r.v : 0.0, r.has_tail() ? r.sigma_v : 0.0f);
    auto bg = backgrounds.find(rp.block);
    if (bg == backgrounds.end()) bg = backgrounds.emplace(rp.block, mean_background(*rp.block)).first;
    s += format("%7d,%7d,%8.0f", r.il, r.ir, bg->second);
    if (in.weight_line) {
      // The stored position is the centroid; the Gaussian position lies the
      // centroid shift above it.
      const double w = r.variable_width ? p.fwhm / fit::fwhm_per_width : r.width;
      // A centroid at 1000.000 with a shift of 0.250 gives 1000.250 under "Original" and 0.250
      // under "Difference". The width is chosen as in mean_background, so both describe the same
      // peak shape.
      const double shift = fit::centroid_shift(w, r.skew_a, r.skew_b, r.skew_edge);
      s += format(",%7.3f,%7.3f", p.position + shift, shift);
    }
    s += "\n";
  }
  out = std::move(s);
  return ReportStatus::written;
}

}  // namespace reports
