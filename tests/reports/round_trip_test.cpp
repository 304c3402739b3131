// Peak lists written by the report writers load back the same peaks in every
// load mode.
#include <gtest/gtest.h>

#include <cmath>

#include "qa/peak_list_files.h"
#include "report_fixture.h"
#include "reports/ptf_report.h"
#include "reports/text_reports.h"
#include "platform/report_message.h"

namespace {

using qa::LoadMode;
using qa::PeakFileKind;
using report_test::Evaluation;
using report_test::peak;
using report_test::region;

// What a loaded entry should hold. The meaning of the last two fields depends on the load mode:
// area and its uncertainty for efficiency, peak width and its uncertainty in keV for resolution,
// and 0 for the others.
struct Expected {
  double position, sigma, area, area_sigma;
};

// Peaks at 400.5, 1000.25 and 2500.75 channels (200.25, 500.125 and 1250.375 keV).
void store_three(Evaluation& ev) {
  // The first peak stored is the middle one, so the loaded lists match the expected tables just
  // when the peaks come out in ascending order.
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  ev.store(region(390, 410, {peak(400.5f, 0.2f, 2.5f, 0.06f, 800.0f, 60.0f)}));
  ev.store(region(2490, 2515, {peak(2500.75f, 0.3f, 4.0f, 0.08f, 5000.0f, 100.0f)}));
}

const std::vector<Expected> channels = {{400.5, 0.2, 0, 0}, {1000.25, 0.1, 0, 0}, {2500.75, 0.3, 0, 0}};
// Positions and their uncertainties are in keV here, half the channel values: 0.2 channels becomes
// 0.1 keV.
const std::vector<Expected> areas = {{200.25, 0.1, 800, 60}, {500.125, 0.05, 12345, 150}, {1250.375, 0.15, 5000, 100}};
// Widths are halved in the same way: a fwhm of 2.5 +- 0.06 channels is 1.25 +- 0.03 keV.
const std::vector<Expected> widths_kev = {{200.25, 0.1, 1.25, 0.03}, {500.125, 0.05, 1.5, 0.02}, {1250.375, 0.15, 2.0, 0.04}};

// Returns the bytes a report file of this kind would hold. It checks with EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::vector<std::uint8_t> written(Evaluation& ev, PeakFileKind kind, const qa::EfficiencyCorrection& eff) {
  auto in = ev.inputs(eff);
  // The table is binary and is returned as it is; adding a CR before bytes that happen to equal a
  // line feed would corrupt it.
  if (kind == PeakFileKind::ptf) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(reports::format_peak_table(in, bytes), reports::ReportStatus::written);
    return bytes;
  }
  std::string text;
  const auto s = kind == PeakFileKind::pkl ? reports::format_peak_list(in, text) : reports::format_short_list(in, text);
  EXPECT_EQ(s, reports::ReportStatus::written);
  // The insertion moves the line feed to i + 1, and i++ follows it there, so the loop's own step
  // goes past it. Without the extra step the same line feed would be found again without end. For
  // "a\n", i goes from 1 to 2 and then to 3, the end of "a\r\n".
  for (std::size_t i = 0; i < text.size(); ++i)  // as a file: CR LF line ends
    if (text[i] == '\n') text.insert(i++, "\r");
  return {text.begin(), text.end()};
}

TEST(PeakListRoundTrip, WrittenListsLoadBackTheSamePeaksInEveryMode) {
  struct Case {
    const char* name;
    PeakFileKind kind;
    LoadMode mode;
    const std::vector<Expected>* expected;
    double area_tolerance;  // relative; the PKL carries the area uncertainty as a percentage of 1 decimal
  };
  // The PKL rows need the widest tolerance: 150 of 12345 is 1.215 percent, printed as 1.2, which
  // reads back as 148.1. The difference of 1.9 is within 0.02 * 150.
  const Case cases[] = {
      {"PKL positions", PeakFileKind::pkl, LoadMode::positions, &channels, 0},
      {"PKL energies", PeakFileKind::pkl, LoadMode::energies, &channels, 0},
      {"PKL nonlinearity", PeakFileKind::pkl, LoadMode::nonlinearity, &channels, 0},
      {"PKL efficiency", PeakFileKind::pkl, LoadMode::efficiency, &areas, 0.02},
      {"PKL resolution", PeakFileKind::pkl, LoadMode::resolution, &widths_kev, 0.01},
      {"SHO positions", PeakFileKind::sho, LoadMode::positions, &channels, 0},
      {"SHO energies", PeakFileKind::sho, LoadMode::energies, &channels, 0},
      {"SHO nonlinearity", PeakFileKind::sho, LoadMode::nonlinearity, &channels, 0},
      {"SHO efficiency", PeakFileKind::sho, LoadMode::efficiency, &areas, 1e-6},
      {"SHO resolution", PeakFileKind::sho, LoadMode::resolution, &widths_kev, 0.01},
      {"PTF positions", PeakFileKind::ptf, LoadMode::positions, &channels, 0},
      {"PTF energies", PeakFileKind::ptf, LoadMode::energies, &channels, 0},
      {"PTF nonlinearity", PeakFileKind::ptf, LoadMode::nonlinearity, &channels, 0},
      {"PTF efficiency", PeakFileKind::ptf, LoadMode::efficiency, &areas, 1e-5},
  };
  Evaluation ev;
  store_three(ev);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MessageRecorder rec;
    const auto bytes = written(ev, c.kind, qa::no_efficiency_correction());
    model::PeakList list;
    // A fresh copy for each case, since loading may replace the calibration and must not affect
    // the next case.
    model::EnergyCalibration energy = ev.energy;
    if (c.mode == LoadMode::nonlinearity) {
      // The changed point gives a slope of 3950 / 2000 = 1.975, so the gain of 0.5 checked below
      // can come only from the loaded list.
      energy.e2 = 4000.0;  // a different line, which the list's own replaces
      model::set_energy_points(energy);
    }
    qa::load_peak_list_bytes(bytes, c.kind, c.mode, list, energy);
    EXPECT_TRUE(rec.texts().empty());
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < 3; ++i) {
      const Expected& e = (*c.expected)[static_cast<std::size_t>(i)];
      const model::PeakEntry& got = list.entry(i);
      EXPECT_NEAR(got.position, e.position, 2e-3) << i;
      // A PKL list has no column for the channel uncertainty, so it has to be derived from E-UNC:
      // 0.100 keV / 0.5 = 0.2 channels. Rounding to three decimals in keV can shift that by 0.001
      // channels, within this bound.
      EXPECT_NEAR(got.sigma, e.sigma, 2e-3) << i;
      // The constant term leaves some room where the expected value is 0.
      EXPECT_NEAR(got.area, e.area, e.area * 1e-6 + 1e-6) << i;
      EXPECT_NEAR(got.area_sigma, e.area_sigma, e.area_sigma * c.area_tolerance + 5e-3) << i;
      EXPECT_TRUE(got.is_preset());
    }
    if (c.mode == LoadMode::nonlinearity) {
      EXPECT_NEAR(energy.gain, 0.5, 1e-6);
      EXPECT_NEAR(energy.offset, 0.0, 1e-3);
    }
    // The same list loaded again adds nothing.
    qa::load_peak_list_bytes(bytes, c.kind, c.mode, list, energy);
    EXPECT_EQ(list.count(), 3);
  }
}

TEST(PeakListRoundTrip, IntensitiesOfAShortListLoadBack) {
  // Intensity and its uncertainty are written as touching exponent fields.
  Evaluation ev;
  store_three(ev);
  report_test::ConstantEfficiency eff;
  // The list holds "4.9380e+041.1556e+03" for the second peak, so the reader has to split by
  // column and not at blanks.
  const auto bytes = written(ev, PeakFileKind::sho, eff);
  model::PeakList list;
  model::EnergyCalibration energy = ev.energy;
  qa::load_peak_list_bytes(bytes, PeakFileKind::sho, LoadMode::efficiency, list, energy);
  ASSERT_EQ(list.count(), 3);
  // The tolerances match the last printed digit: 4.9380e+04 moves in steps of 1, and the
  // uncertainty of 1.1556e+03 in steps of 0.1.
  EXPECT_NEAR(list.entry(1).area, 12345.0 / 0.25, 1.0);
  EXPECT_NEAR(list.entry(1).area_sigma, 49380.0 * std::sqrt(std::pow(150.0 / 12345.0, 2) + 0.0004), 0.1);
}

TEST(PeakListRoundTrip, UncalibratedListsLoadPositionsOnly) {
  Evaluation ev(false);
  store_three(ev);
  for (PeakFileKind kind : {PeakFileKind::pkl, PeakFileKind::sho, PeakFileKind::ptf}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const auto bytes = written(ev, kind, qa::no_efficiency_correction());
    model::PeakList list;
    // Left without points, so neither the list nor the caller supplies an energy scale.
    model::EnergyCalibration energy;
    qa::load_peak_list_bytes(bytes, kind, LoadMode::positions, list, energy);
    ASSERT_EQ(list.count(), 3);
    EXPECT_NEAR(list.entry(2).position, 2500.75, 1e-3);
    EXPECT_NEAR(list.entry(2).sigma, 0.3, 1e-3);
    // Created after the first load, so it records just the messages of the nonlinearity load.
    platform::MessageRecorder rec;
    model::PeakList none;
    qa::load_peak_list_bytes(bytes, kind, LoadMode::nonlinearity, none, energy);
    EXPECT_EQ(none.count(), 0);
    // A table without energies says nothing: its count of energies is 0.
    const std::vector<std::string> said =
        kind == PeakFileKind::ptf ? std::vector<std::string>{} : std::vector<std::string>{"No energy data!"};
    EXPECT_EQ(rec.texts(), said);
  }
}

// Writes a peak in both halves and expects one back: the reader stops taking peaks at the
// UNCORRECTED section but still marks the list as dual. The peak table is left out because it
// holds a single half.
TEST(PeakListRoundTrip, DualListCarriesTheSecondHalfAfterUncorrected) {
  Evaluation ev(true, true);
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  ev.store(region(3038, 3058, {peak(3048.25f, 0.1f, 3.0f, 0.04f, 12000.0f, 150.0f)}));
  for (PeakFileKind kind : {PeakFileKind::pkl, PeakFileKind::sho}) {
    const auto bytes = written(ev, kind, qa::no_efficiency_correction());
    model::PeakList list;
    model::EnergyCalibration energy = ev.energy;
    qa::load_peak_list_bytes(bytes, kind, LoadMode::positions, list, energy);
    ASSERT_EQ(list.count(), 1);
    EXPECT_NEAR(list.entry(0).position, 1000.25, 1e-3);
    EXPECT_TRUE(list.measurement.dual);
  }
}

}  // namespace
