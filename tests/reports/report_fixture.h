// An evaluation to report on: a spectrum with a header, an open log book in a
// temporary directory, the peak list, and an energy calibration of 0.5 keV per
// channel (or none).
#pragma once

#include <ctime>
#include <vector>

#include "model/calibration.h"
#include "fit/fit_settings.h"
#include "fit/log_book.h"
#include "qa/efficiency_correction.h"
#include "model/peak_list.h"
#include "reports/report_data.h"
#include "model/spectrum.h"
#include "support/temp_dir.h"

namespace report_test {

// 2023-05-17 10:20:30 local time (a Wednesday).
inline std::time_t may_17_2023() {
  // std::tm counts years from 1900 and months from 0, so 123 and 4 mean May 2023.
  std::tm t{};
  t.tm_year = 123;
  t.tm_mon = 4;
  t.tm_mday = 17;
  t.tm_hour = 10;
  t.tm_min = 20;
  t.tm_sec = 30;
  // A negative value lets mktime find out whether daylight saving time applies, so the local time
  // stays 10:20:30 in zones with and without it.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Builds a peak whose amplitude and fwidth follow from area and fwhm by simple factors instead of
// a fit. An area of 12345 +- 150 gives an amplitude of 4115 +- 50, and a fwhm of 3.0 gives a
// fwidth of 3.15; the CSV test expects these numbers.
inline fit::PeakResult peak(float position, float sigma, float fwhm, float fwhm_sigma, float area, float area_sigma) {
  fit::PeakResult p;
  p.position = position;
  p.sigma_position = sigma;
  p.fwhm = fwhm;
  p.sigma_fwhm = fwhm_sigma;
  p.amplitude = area / 3.0f;
  p.sigma_amplitude = area_sigma / 3.0f;
  p.fwidth = fwhm * 1.05f;
  p.sigma_fwidth = fwhm_sigma;
  p.area = area;
  p.sigma_area = area_sigma;
  return p;
}

// A region IL..IR holding `peaks`, chi2r 1.2 against a limit of 1.5, a flat
// background of 100 counts per channel.
inline fit::RegionBlock region(int il, int ir, std::vector<fit::PeakResult> peaks) {
  fit::RegionBlock b;
  b.region.il = static_cast<std::int16_t>(il);
  b.region.ir = static_cast<std::int16_t>(ir);
  b.region.width = 1.8;
  b.region.skew_a = 0.3;
  b.region.sigma_a = 0.02f;
  b.region.skew_b = 0.5;
  b.region.sigma_b = 0.03f;
  b.region.skew_edge = 1.0;
  b.region.step_edge = 1.0;
  b.region.tail_edge = 1.0;
  b.region.bkg = 100.0f;
  b.region.sigma_bkg = 2.0f;
  b.region.chi2r = 1.2;
  b.region.chi2_limit = 1.5;
  b.region.chi2_sigma = 4.0f;
  // Counted from 1 at il: a peak at 1000.25 in a region from 990 gets 11.25. This has to come
  // before the vector is moved away.
  for (auto& p : peaks) p.relative_position = p.position - static_cast<float>(il) + 1.0f;
  b.peaks = std::move(peaks);
  return b;
}

// dir is declared first and so destroyed last, after the log whose file lies in it.
struct Evaluation {
  testing_support::TempDir dir;
  model::Spectrum spectrum;
  fit::LogBook log;
  model::PeakList peaks;
  model::EnergyCalibration energy;
  fit::FitSettings settings;

  explicit Evaluation(bool calibrated = true, bool dual = false) {
    model::reset_spectrum(spectrum, dual, model::type_ortec);
    spectrum.display_name = "test.chn";
    spectrum.title = "Eu-152 calibration";
    spectrum.has_header = true;
    spectrum.header.set_start_time(static_cast<std::int32_t>(may_17_2023()));
    // Times are in hundredths of a second: 360000 is 3600.00 s and 361234 is 3612.34 s.
    spectrum.header.set_live_time_cs(360000);
    spectrum.header.set_true_time_cs(361234);
    if (calibrated) {
      // The line through (100, 50) and (2100, 1050) has a slope of 1000 / 2000 = 0.5 keV per
      // channel and passes through 0.
      energy.c1 = 100.0;
      energy.e1 = 50.0;
      energy.c2 = 2100.0;
      energy.e2 = 1050.0;
      energy.mode = model::energy_fixed;
      model::set_energy_points(energy);
    }
    (void)log.open(dir.file("test.log"), false, dual ? spectrum.channels : 0, peaks);
  }

  void store(const fit::RegionBlock& b) { (void)log.append_region(b, peaks); }

  // The inputs refer to this object's spectrum: the peak table test changes selected_half after
  // this call and sees the other half through the same inputs. The Evaluation must therefore
  // outlive them.
  reports::ReportInputs inputs(const qa::EfficiencyCorrection& eff = qa::no_efficiency_correction()) {
    return reports::ReportInputs{spectrum, log, peaks, energy, settings, eff, "", "test.log", false, may_17_2023()};
  }
};

// A constant efficiency of 0.25 with a relative variance of 0.0004.
struct ConstantEfficiency final : qa::EfficiencyCorrection {
  bool is_on() const override { return true; }
  double efficiency(double) const override { return 0.25; }
  double relative_variance(double) const override { return 0.0004; }
  std::string file_name() const override { return "det1.eff"; }
};

// Lines of a text without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  // Empty lines are kept, but a final line feed adds no empty line: "a\n\nb\n" gives "a", "" and
  // "b". Empty text gives no lines.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace report_test
