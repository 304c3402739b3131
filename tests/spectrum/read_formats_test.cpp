// The binary readers other than CHN and Genie-PC, over fixtures built here and
// the real files of the shared collection.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_bytes.h"
#include "spectrum/header_text.h"
#include "spectrum/read_accuspec.h"
#include "spectrum/read_common.h"
#include "spectrum/read_nucleus.h"
#include "spectrum/read_s100.h"
#include "spectrum/read_sampo.h"
#include "spectrum/read_silena.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/roi_file.h"
#include "support/temp_dir.h"

namespace {

using fixture::FileBytes;
using fixture::When;
using spectrum::ParsedSpectrum;
using spectrum::ReadStatus;

// Collects the texts of the header page in the order shown, so a test can compare the whole page
// or look for single lines.
std::vector<std::string> page_texts(const model::Spectrum& s) {
  std::vector<std::string> texts;
  for (const auto& l : spectrum::header_page(s).lines) texts.push_back(l.text);
  return texts;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  // Whole lines must match, blanks included. "ENERGY" is therefore not found in "NO ENERGY", which
  // the gain-zero test depends on.
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

double sum_of(const model::Spectrum& s) {
  double sum = 0;
  // Adds through channel_count, not the raw array. The double keeps whole sums of this size exact,
  // so tests may compare with EXPECT_EQ.
  for (int c = 0; c < s.channels; ++c) sum += model::channel_count(s, c);
  return sum;
}

// Writes `bytes` as `name` in `dir` and reads it with read_spectrum.
ReadStatus read_bytes(model::Spectrum& s, int type, const FileBytes& f, const testing_support::TempDir& dir,
                      const std::string& name, const spectrum::ReadOptions& options = {}) {
  // Sets only the path and leaves the rest of s alone, so a caller can preload regions and see
  // what the read does to them.
  s.path = dir.write_bytes(name, f.b);
  return spectrum::read_spectrum(s, type, options);
}

// --- S100 ---------------------------------------------------------------------

FileBytes s100_file(std::vector<std::uint32_t> counts, float gain, std::uint8_t order) {
  // The header takes 128 bytes and the counts follow it. Offsets 68, 72 and 76 hold the quadratic
  // term, the gain and the energy offset, in that order, with the unit text at 80 and the
  // calibration order at 87.
  FileBytes f(128);
  f.i16(0, 2).i16(2, 1).i16(4, 3).u32(6, 389).text(10, "Soil sample 12").i16(36, 384);
  // Built as local time, so the clock time expected on the page does not depend on the time zone
  // of the machine.
  f.u32(38, static_cast<std::uint32_t>(spectrum::local_seconds(2000, 10, 27, 15, 51, 2)));
  f.u32(48, 360000).u32(52, 365432).f32(68, 2e-7f).f32(72, gain).f32(76, -0.5f).text(80, "keV").byte(87, order);
  // The channel count is a 16-bit field, so a fixture made here can state at most 65,535 channels.
  f.u16(126, static_cast<std::uint16_t>(counts.size()));
  for (std::size_t c = 0; c < counts.size(); ++c) f.u32(128 + 4 * c, counts[c]);
  return f;
}

TEST(S100Reader, HeaderIsTakenAsItIsAndShownOnItsPage) {
  testing_support::TempDir dir;
  model::Spectrum s;
  model::EnergyCalibration energy;
  spectrum::ReadOptions options;
  options.energy = &energy;
  ASSERT_EQ(read_bytes(s, model::type_s100, s100_file({4, 5, 6, 7}, 0.25f, 2), dir, "EU152.MCA", options),
            ReadStatus::read);
  EXPECT_EQ(s.channels, 4);
  EXPECT_EQ(s.header.segment(), 3);  // the S100 header is kept unchanged
  EXPECT_EQ(s.header.tag_number(), 389);
  EXPECT_EQ(s.title, "Soil sample 12");
  const std::vector<std::string> expected = {
      "Soil sample 12", "   MCA #1", "Tag No=389", "MCA Mode: PHA+", "COLLECTED AT", "15:51:02", "10-27-2000",
      " ELAPSED TIME", "Live=3600 sec", "True=3654 sec", "CALIBRATION:", "ENERGY", "Unit:   keV", "E0:  -0.5000",
      "E1:   0.2500", "E2: 0.000000", "NO WIDTH", "LENGTH:    4 CH", "SUM:         22", "MAX:          7",
      "MIN:          4"};
  EXPECT_EQ(page_texts(s), expected);
  // Energy points keep their energies (0 and 1000 keV) under E = -0.5 + 0.25 c.
  EXPECT_DOUBLE_EQ(energy.c1, 2.0);
  EXPECT_DOUBLE_EQ(energy.c2, 4002.0);
  EXPECT_EQ(energy.source, "EU152.MCA");
}

// The header alone cannot tell a replaced gain from a real gain of 1, so the test also checks that
// the page says "NO ENERGY" and that the caller's calibration keeps its source label.
TEST(S100Reader, GainZeroShowsNoEnergyAndIsStoredAsOne) {
  testing_support::TempDir dir;
  model::Spectrum s;
  model::EnergyCalibration energy;
  spectrum::ReadOptions options;
  options.energy = &energy;
  ASSERT_EQ(read_bytes(s, model::type_s100, s100_file({1, 2}, 0.0f, 0), dir, "A.MCA", options), ReadStatus::read);
  EXPECT_FLOAT_EQ(s.header.energy_gain(), 1.0f);
  const auto lines = page_texts(s);
  EXPECT_TRUE(contains(lines, "NO ENERGY"));
  EXPECT_FALSE(contains(lines, "ENERGY"));
  EXPECT_EQ(energy.source, "Default");  // no "ENERGY" shown: label kept
}

// Reads real files whose headers hold times in hundredths of a second; the tolerance of 0.006 is
// below one such step, so a time off by a single hundredth fails. CALIB.MCA has the same channel
// total, 1,397,177, as CALIB.CHN in the CHN reader's table.
TEST(S100Reader, RealFiles) {
  struct Case {
    const char* file;
    double live, real;
    double e0, e1;
    double sum;
  };
  const Case cases[] = {
      {"iaea1995/CALIB.MCA", 2000, 2000, 3.0981, 0.39704, 1397177},
      {"naas-saani/eu152p1.mca", 3600, 3654.32, 0, 1, 2125375},
      {"naas-saani/cau.mca", 900, 996.37, 0, 1, 3762893},
      {"naas-saani/zr.mca", 900, 955.62, 0, 1, 1887387},
      {"naas-saani/cfe.mca", 900, 902.17, 0, 1, 60866},
      {"naas-saani/c1gsn.mca", 3567.83, 4829.76, 0, 1, 28089289},
      {"naas-saani/fn100a.mca", 3554.86, 3947.62, 0, 1, 13053315},
      {"naas-saani/ls1-1.mca", 4362.98, 5048.22, -0.17853, 0.250787, 13790671},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    model::Spectrum s;
    s.path = testing_support::shared_data(std::string("spectra/") + c.file);
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_s100), ReadStatus::read);
    EXPECT_EQ(s.channels, 8192);
    EXPECT_NEAR(s.header.live_time_cs() / 100.0, c.live, 0.006);
    EXPECT_NEAR(s.header.true_time_cs() / 100.0, c.real, 0.006);
    EXPECT_NEAR(s.header.energy_offset(), c.e0, 1e-5);
    EXPECT_NEAR(s.header.energy_gain(), c.e1, 1e-6);
    EXPECT_EQ(sum_of(s), c.sum);
  }
}

// --- AccuSpec -----------------------------------------------------------------

TEST(AccuSpecReader, VaxNumbersAndDayOfYear) {
  // A 1,024-byte header with the counts behind it. Live and real time are each split in two: whole
  // seconds at 48 and 56, hundredths at 20 and 22.
  FileBytes f(1024);
  f.u16(20, 25).u16(22, 50).i16(32, -3).u16(36, 2).u16(38, 3).swapped(48, 100).swapped(56, 120);
  // The date is a day of the year: day 32 is 1 February. The time of day is in seconds since
  // midnight, and 3661 is 1 h, 1 min and 1 s.
  f.u16(80, 32).u16(82, 95).swapped(84, 3661);  // day 32 of (19)95, 01:01:01
  f.vax(108, 0.4486f).vax(112, 0.03616f).vax(116, 5.68e-8f).vax(308, 0.5f).vax(312, 0.02f);
  f.text(332, "YAG sample");
  // 70000 needs more than 16 bits, and 0xFFFFFFF0 would be negative as a signed number; both have
  // to come back unchanged.
  const std::uint32_t counts[] = {1, 70000, 3, 4, 5, 0xFFFFFFF0u};
  for (int c = 0; c < 6; ++c) f.swapped(1024 + 4 * c, counts[c]);

  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_accuspec(f.b, "A.DAT", out), ReadStatus::read);
  EXPECT_EQ(out.channels, 6);
  EXPECT_FALSE(out.short_file);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(out.counts[c], counts[c]);
  EXPECT_EQ(fixture::when(out.header.start_time()), (When{1995, 2, 1, 1, 1, 1}));
  // 100 s * 100 + 25 hundredths; the real time is 120 * 100 + 50 in the same way.
  EXPECT_EQ(out.header.live_time_cs(), 10025);
  EXPECT_EQ(out.header.true_time_cs(), 12050);
  EXPECT_EQ(out.header.tag_number(), -3);
  EXPECT_EQ(out.header.title(), "YAG sample");
  EXPECT_FLOAT_EQ(out.header.energy_gain(), 0.03616f);
  EXPECT_FLOAT_EQ(out.header.energy_e2(), 5.68e-8f);

  model::Spectrum s;
  // The parsed data is moved away here, so the checks on out come before it.
  spectrum::commit_spectrum(s, model::type_accuspec, std::move(out), {});
  const auto lines = page_texts(s);
  // Looks for chosen lines only, wherever they stand on the page. The gain 0.03616 is shown
  // rounded to four decimals as 0.0362.
  for (const char* l : {"YAG sample", "E0:   0.4486", "E1:   0.0362", "E2: 0.000000", "WIDTH", "Unit: keV",
                        "A:   0.5000", "B:   0.0200", " W=A+B*SQRT(E)", "02-01-1995", "01:01:01"})
    EXPECT_TRUE(contains(lines, l)) << l;
}

TEST(AccuSpecReader, RealFiles) {
  struct Case {
    const char* file;
    double live, real;
    When start;
    double sum;
  };
  const Case cases[] = {
      {"xylib/03yag02.mca", 36.06, 41.70, {2004, 3, 22, 18, 21, 24}, 150140},
      {"xylib/04nacl02.mca", 41.19, 55.70, {2004, 6, 25, 0, 49, 58}, 341488},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    model::Spectrum s;
    s.path = testing_support::shared_data(std::string("spectra/") + c.file);
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_accuspec), ReadStatus::read);
    EXPECT_EQ(s.channels, 2048);
    EXPECT_NEAR(s.header.live_time_cs() / 100.0, c.live, 0.006);
    EXPECT_NEAR(s.header.true_time_cs() / 100.0, c.real, 0.006);
    EXPECT_EQ(fixture::when(s.header.start_time()), c.start);
    // Both files carry the same calibration, so the expected offset and gain are written here and
    // not in the table.
    EXPECT_NEAR(s.header.energy_offset(), 0.4486, 1e-3);
    EXPECT_NEAR(s.header.energy_gain(), 0.03616, 1e-5);
    EXPECT_EQ(sum_of(s), c.sum);
  }
}

// --- Sampo90 ------------------------------------------------------------------

TEST(SampoReader, ZeroRealTimeIsEndMinusStartAndCountsAreTruncated) {
  FileBytes f(780);
  f.text(0, "Air filter 7");
  f.u16(100, 4);
  const int start[] = {1999, 12, 31, 23, 59, 30}, end[] = {2000, 1, 1, 0, 1, 0};
  // Start and end each take six 16-bit fields, from 132 and from 144. The two moments lie on
  // either side of a year's end, so subtracting the clock times alone would give a wrong span.
  for (int i = 0; i < 6; ++i) f.i16(132 + 2 * i, static_cast<std::int16_t>(start[i])).i16(144 + 2 * i, static_cast<std::int16_t>(end[i]));
  // A real time of 0 means not recorded and makes the reader use the dates.
  f.f32(232, 80.5f).f32(236, 0.0f);
  // One value for each case: 1.9 loses its fraction, 2.0 is exact, -3.0 is below the range and
  // 1e12 above it. C++ leaves converting a float outside the range of an unsigned type undefined,
  // so the limits have to be applied before the cast.
  f.f32(780, 1.9f).f32(784, 2.0f).f32(788, -3.0f).f32(792, 1e12f);

  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_sampo(f.b, "AIR.SPE", out), ReadStatus::read);
  EXPECT_EQ(out.channels, 4);
  EXPECT_EQ(out.counts[0], 1u);
  EXPECT_EQ(out.counts[1], 2u);
  EXPECT_EQ(out.counts[2], 0u);           // negative reals give 0
  EXPECT_EQ(out.counts[3], 4294967295u);  // beyond 32 bits: the largest count
  EXPECT_EQ(out.header.live_time_cs(), 8050);
  EXPECT_EQ(out.header.true_time_cs(), 9000);  // 90 s from 23:59:30 to 00:01:00
  EXPECT_EQ(fixture::when(out.header.start_time()), (When{1999, 12, 31, 23, 59, 30}));
  // The header's title is the file name; the text stored in the file shows up as the page title
  // after the commit.
  EXPECT_EQ(out.header.title(), "AIR.SPE");

  model::Spectrum s;
  spectrum::commit_spectrum(s, model::type_sampo90, std::move(out), {});
  const spectrum::HeaderPage page = spectrum::header_page(s);
  EXPECT_EQ(page.title, "Air filter 7");
  const auto lines = page_texts(s);
  EXPECT_TRUE(contains(lines, "True=90 sec"));
  EXPECT_TRUE(contains(lines, "NO ENERGY"));
  // The file gives no energy calibration, so the one in use is to be kept.
  EXPECT_EQ(spectrum::file_calibration(s).energy, spectrum::FileCalibration::Energy::kept);
}

// --- Nucleus ------------------------------------------------------------------

TEST(NucleusReader, TitleAndOneKevPerChannelHandOver) {
  FileBytes f(512);
  // The title field starts at offset 7 and is 15 characters long. "Nucleus test 15" fills it
  // exactly, and "XYZ" lies past its end and must not appear. The channel count is at 266.
  f.text(7, "Nucleus test 15XYZ").u16(266, 8);
  // Counts start at 512, and channel c holds 10 * c, so a shift by one channel would show.
  for (int c = 0; c < 8; ++c) f.u32(512 + 4 * c, static_cast<std::uint32_t>(10 * c));
  testing_support::TempDir dir;
  model::Spectrum s;
  model::EnergyCalibration energy;
  spectrum::ReadOptions options;
  options.energy = &energy;
  ASSERT_EQ(read_bytes(s, model::type_nucleus, f, dir, "N.SPM", options), ReadStatus::read);
  EXPECT_EQ(s.channels, 8);
  EXPECT_EQ(s.counts[7], 70u);
  EXPECT_EQ(s.header.title(), "Nucleus test 15");
  EXPECT_EQ(s.title, "Nucleus test 15");
  EXPECT_TRUE(spectrum::header_page(s).name_left);
  EXPECT_EQ(s.header.start_time(), 0);
  // 1 keV per channel: c1 = E1 = 8/4, c2 = E2 = 3*(8/4).
  EXPECT_EQ(energy.c1, 2.0);
  EXPECT_EQ(energy.e1, 2.0);
  EXPECT_EQ(energy.c2, 6.0);
  EXPECT_EQ(energy.e2, 6.0);
  // The points (2, 2) and (6, 6) give (6 - 2) / (6 - 2) = 1 keV per channel.
  EXPECT_DOUBLE_EQ(energy.gain, 1.0);
}

// --- Silena -------------------------------------------------------------------

FileBytes silena_file() {
  // The header ends at 1670, where the 32-bit counts begin. Most header values are text, but the
  // channel count at 2 and the region tables are binary 16-bit numbers.
  FileBytes f(1670);
  f.u16(2, 4).text(4, "Soil from site B");
  // Two moments, day first: the sample date at 52 and 63, the measurement date at 72 and 83.
  f.text(52, "01/02/2003").text(63, "04:05:06").text(72, "15/05/1986").text(83, "12:30:45");
  // Each time takes two text fields, whole seconds and then hundredths: "1000" with "50" makes
  // 100,050 hundredths. The leading blanks make sure the number parser skips padding.
  f.text(122, "        1000").text(134, "  50").text(138, "1100").text(150, "0");
  f.text(604, "  -0.5").text(620, "0.25").text(882, "  42");
  // Number of stored regions. The starts follow from 1070 and the ends from 1370 as two separate
  // tables.
  f.u16(1068, 3);
  // The three regions are 10-20, 15-30 and 40-40: the first two overlap, and the last is a single
  // channel.
  const std::uint16_t starts[] = {10, 15, 40}, ends[] = {20, 30, 40};
  for (int i = 0; i < 3; ++i) f.u16(1070 + 2 * i, starts[i]).u16(1370 + 2 * i, ends[i]);
  for (int c = 0; c < 4; ++c) f.u32(1670 + 4 * c, static_cast<std::uint32_t>(c + 1));
  return f;
}

TEST(SilenaReader, FieldsTimesCalibrationAndPage) {
  testing_support::TempDir dir;
  model::Spectrum s;
  ASSERT_EQ(read_bytes(s, model::type_silena, silena_file(), dir, "SOIL.DAT"), ReadStatus::read);
  EXPECT_EQ(s.channels, 4);
  EXPECT_EQ(s.counts[3], 4u);
  EXPECT_EQ(s.header.tag_number(), 42);
  // The start time is taken from the measurement date; the sample date appears only on the page.
  EXPECT_EQ(fixture::when(s.header.start_time()), (When{1986, 5, 15, 12, 30, 45}));
  EXPECT_EQ(s.header.live_time_cs(), 100050);
  EXPECT_EQ(s.header.true_time_cs(), 110000);
  EXPECT_FLOAT_EQ(s.header.energy_offset(), -0.5f);
  EXPECT_FLOAT_EQ(s.header.energy_gain(), 0.25f);
  EXPECT_EQ(s.title, "Soil from site B");
  const std::vector<std::string> lines = page_texts(s);
  // Only the first 16 lines are compared, as far as the channel count. The sample text is broken
  // at a blank into two lines, and the real time is labelled "Real".
  const std::vector<std::string> head(lines.begin(), lines.begin() + 16);
  const std::vector<std::string> expected = {"Soil from site", "B", "SAMPLE DATE", "01/02/2003", "04:05:06",
                                             "MEASURE DATE", "15/05/1986", "12:30:45", " ELAPSED TIME",
                                             "Live=1000 sec", "Real=1100 sec", "CALIBRATION:", "ENERGY",
                                             "E0:  -0.5000", "E1:   0.2500", "LENGTH:    4 CH"};
  EXPECT_EQ(head, expected);
}

// The stored regions 10-20 and 15-30 become 10-30, and 40-40 is dropped as too short. A ROI file
// replaces the result instead of being merged with it: the second row expects 100-200 alone.
TEST(SilenaReader, StoredRegionsAreMergedUnlessARoiFileGivesRegions) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    bool roi_option;
    bool roi_file;
    std::vector<model::RoiEntry> expected;
  };
  const Case cases[] = {
      {"no ROI file: stored regions, overlapping ones merged, short ones dropped", false, false, {{10, 30}}},
      {"ROI file read: its regions win", true, true, {{100, 200}}},
      {"ROI option on but no file: stored regions", true, false, {{10, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ROI file belongs to SOIL.DAT by its name, so the base names have to stay the same.
    const std::string roi_path = dir.file("SOIL.roi");
    // All rows share one directory. Without this the file saved for the second row would still be
    // there in the third, which needs it missing.
    std::remove(roi_path.c_str());
    if (c.roi_file) {
      model::RoiTable t;
      // Starts from an empty table, so that 100-200 is the only region saved.
      model::roi_clear(t);
      ASSERT_TRUE(model::roi_insert(t, 100, 200));
      ASSERT_EQ(spectrum::save_roi_file(roi_path, t), spectrum::RoiFileStatus::done);
    }
    model::Spectrum s;
    ASSERT_TRUE(model::roi_insert(s.rois, 1000, 1100));  // from before: always replaced
    spectrum::ReadOptions options;
    options.read_roi_file = c.roi_option;
    ASSERT_EQ(read_bytes(s, model::type_silena, silena_file(), dir, "SOIL.DAT", options), ReadStatus::read);
    std::vector<model::RoiEntry> used;
    for (const auto& e : s.rois.entries)
      if (e.used()) used.push_back(e);
    // ASSERT, because the loop below indexes both lists by the same i.
    ASSERT_EQ(used.size(), c.expected.size());
    for (std::size_t i = 0; i < used.size(); ++i) {
      EXPECT_EQ(used[i].start, c.expected[i].start);
      EXPECT_EQ(used[i].end, c.expected[i].end);
    }
  }
}

TEST(SilenaReader, StoredRegionCountIsLimitedToTheRoomOfTheHeader) {
  FileBytes f = silena_file();
  // The table of starts runs from 1070 to 1370, which is 300 bytes or 150 numbers of 16 bits.
  // Believing 60,000 would mean reading 120,000 bytes from a file of 1,686.
  f.u16(1068, 60000);
  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_silena(f.b, "A.DAT", out), ReadStatus::read);
  // The parser hands over the regions as stored: overlapping and single-channel ones are still
  // counted here, so merging and dropping come later.
  EXPECT_EQ(out.stored_regions.size(), 150u);
}

}  // namespace
