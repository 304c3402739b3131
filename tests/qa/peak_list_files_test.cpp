/*
 * Feeds peak lists, built in memory as text or as a binary table, to qa::load_peak_list_bytes and
 * compares the resulting entries, messages and error counts with hand-computed values. Small
 * builders write the column layouts, and most tests load through one calibration of 0.5 keV per
 * channel, so expected channels are simply twice the energies. A platform::MessageRecorder is
 * alive during a load whose messages are checked, and its texts are read afterwards. The load mode
 * decides which columns become position and area, so the same bytes are often loaded in several
 * modes. The last tests go through the file chooser, try a path that cannot be opened and load
 * randomly damaged bytes.
 */
#include "qa/peak_list_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/byte_order.h"
#include "platform/report_message.h"
#include "support/temp_dir.h"

namespace {

using qa::LoadMode;
using qa::PeakFileKind;

// Copies the characters one for one, so control characters such as a carriage return or Ctrl-Z
// reach the loader as they stand.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Peak line of the PKL layout.
std::string pkl_line(int n, double channel, double energy, double energy_sigma, double area = 1000.0,
                     double percent = 3.0) {
  // The field widths add up to 79 characters, plus the line feed and the terminating zero, so 128
  // bytes leave room. A value wider than its field would shift the later columns; the tests keep
  // within the widths.
  char b[128];
  // Counted from 0, the channel fills columns 12-23, the energy 24-35 and its uncertainty 36-44.
  // The last column needed for a position therefore ends at 45 characters, which is the minimum
  // length quoted in the "Too short line" message.
  std::snprintf(b, sizeof b, "%3i%9.1f%12.3f%12.3f%9.3f%7.2f%7.2f%12.0f%8.1f\n", n, 0.8, channel, energy,
                energy_sigma, 1.5, 0.02, area, percent);
  return b;
}

std::string pkl_header(bool energies) {
  std::string s =
      "Wed May 17 10:20:30 2023      Spectrum:     test.chn      Logfile:     test.log\n"
      "Eu-152 calibration\n\n"
      "Internal Version : v512\n"
      "Acquisition Date : 05-17-2023 10:20:30\n"
      "Live Time: 3600.00 sec\n"
      "True Time: 3612.34 sec\n"
      "Nonlinearity correction: det1.lin\n"
      "Efficiency correction: det1.eff\n"
      "\n"
      "Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n";
  // The two forms differ only in the unit captions, E-UNC and keV against Ch-UNC and Ch. The
  // column still called ENERGY is filled by pkl_line in both, so a filled column does not show
  // that a list has energies.
  s += energies ? " No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\n\n"
                : " No.    SLIM     CHANNEL      ENERGY   Ch-UNC     Ch    UNC      COUNTS    %UNC\n\n";
  return s;
}

// The header takes lines 1..13 (the column header ends with an empty line).
constexpr int first_data_line = 14;

// The points (100, 50 keV) and (2100, 1050 keV) give a gain of 1000/2000 = 0.5 keV per channel and
// an offset of 50 - 0.5 * 100 = 0, so a channel is the energy divided by 0.5.
model::EnergyCalibration half_kev_per_channel() {
  model::EnergyCalibration e;
  e.c1 = 100.0;
  e.e1 = 50.0;
  e.c2 = 2100.0;
  e.e2 = 1050.0;
  e.mode = model::energy_fixed;
  // Has to follow the assignments above, because the gain and offset are worked out from the two
  // points and the mode.
  model::set_energy_points(e);
  return e;
}

// Builds the one message expected after a load with bad lines: the total, then the number and text
// of the last bad line only. It is compared as a whole string, so wording, line breaks and the
// plural from 2 errors on all count.
std::string summary(int count, int line, const std::string& text) {
  return std::to_string(count) + " error" + (count >= 2 ? "s" : "") +
         " occured during peaklist reading.\nLast error: line #" + std::to_string(line) + "; message:\n'" + text + "'";
}

// Each case puts a body behind the same valid header. A bad line costs only its own peak and the
// load goes on, and however many lines are bad there is a single summary message. The exception is
// the last case, where equal first and last channels leave no slope to compute and the list stays
// empty.
TEST(PeakListFiles, PklLineErrorsAreCountedOnceAndSummedUp) {
  const std::string good1 = pkl_line(1, 100.0, 50.0, 0.05);
  const std::string good2 = pkl_line(2, 500.0, 250.0, 0.05);
  const std::string good3 = pkl_line(3, 1000.0, 500.0, 0.05);
  const std::string too_short = "Too short line (min. 45 characters)!";
  const std::string unreadable = "Cannot read channel position, E position or E unc!";
  struct Case {
    const char* name;
    std::string body;
    int entries;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"clean list", good1 + good2 + good3, 3, {}},
      {"a line feed alone is skipped", good1 + "\n" + good2 + good3, 3, {}},
      {"a short line of blanks counts once", good1 + std::string(20, ' ') + "\n" + good2 + good3, 3,
       {summary(1, first_data_line + 1, too_short)}},
      {"a comment that leaves the line short", good1 + good2.substr(0, 30) + ";" + std::string(30, 'x') + "\n" + good3, 2,
       {summary(1, first_data_line + 1, too_short)}},
      {"two bad lines: plural and the last line named",
       good1 + std::string(10, ' ') + "\n" + "  2      0.8   channel?       250.000    0.050   1.50   0.02        1000     3.0\n" +
           good3,
       2, {summary(2, first_data_line + 2, unreadable)}},
      {"a value that is no number", good1 + "  2      0.8     500.000         nan    0.050   1.50   0.02        1000     3.0\n" + good3,
       2, {summary(1, first_data_line + 1, unreadable)}},
      {"identical first and last channels end the load", good1 + pkl_line(2, 100.0, 60.0, 0.05), 0,
       {summary(1, first_data_line + 1, "Two channel positions are identical!")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MessageRecorder rec;
    model::PeakList list;
    model::EnergyCalibration energy = half_kev_per_channel();
    const auto r = qa::load_peak_list_bytes(bytes_of(pkl_header(true) + c.body), PeakFileKind::pkl,
                                            LoadMode::positions, list, energy);
    EXPECT_EQ(list.count(), c.entries);
    EXPECT_EQ(rec.texts(), c.messages);
    for (const auto& m : rec.messages()) EXPECT_EQ(m.kind, platform::message_warning);
    // The message starts with the count, and std::stoi stops at the first character that is not a
    // digit, so "2 errors ..." gives 2. This ties the returned count to the number shown to the
    // user.
    EXPECT_EQ(r.errors, static_cast<int>(c.messages.empty() ? 0 : std::stoi(c.messages[0])));
  }
}

// With no calibration set, the uncertainties in keV are turned into channels by the slope through
// the file's first and last peak: (550 - 50) / (1100 - 100) = 0.5 keV per channel, so 0.10 keV
// becomes 0.20 channels.
TEST(PeakListFiles, PklHeaderGivesTheMeasurementDataAndTheFileSlopeTheUncertainty) {
  platform::MessageRecorder rec;
  model::PeakList list;
  list.measurement.dual = true;  // cleared by the load
  model::EnergyCalibration energy;  // uncalibrated: the file's own slope is used
  const std::string text = pkl_header(true) + pkl_line(1, 100.0, 50.0, 0.05) + pkl_line(2, 1100.0, 550.0, 0.10);
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, LoadMode::positions, list, energy);
  EXPECT_TRUE(rec.texts().empty());
  ASSERT_EQ(list.count(), 2);
  EXPECT_FLOAT_EQ(list.entry(1).position, 1100.0f);
  EXPECT_NEAR(list.entry(1).sigma, 0.20, 1e-6);  // 0.10 keV at 0.5 keV per channel
  // The text gives an area of 1000, but a positions load does not take it over.
  EXPECT_EQ(list.entry(0).area, 0.0f);
  EXPECT_TRUE(list.entry(0).is_preset());

  // The expected time is built as local time: tm_year counts from 1900, so 123 is 2023, tm_mon
  // counts from 0, so 4 is May, and tm_isdst = -1 lets mktime find out whether daylight saving
  // applies. The comparison thus holds in whatever time zone the test runs.
  std::tm t{};
  t.tm_year = 123;
  t.tm_mon = 4;
  t.tm_mday = 17;
  t.tm_hour = 10;
  t.tm_min = 20;
  t.tm_sec = 30;
  t.tm_isdst = -1;
  const auto& m = list.measurement;
  EXPECT_EQ(m.acquisition_time, std::mktime(&t));
  EXPECT_DOUBLE_EQ(m.live_time, 3600.0);
  EXPECT_DOUBLE_EQ(m.true_time, 3612.34);
  EXPECT_EQ(m.nonlinearity_name, "det1.lin");
  EXPECT_EQ(m.efficiency_name, "det1.eff");
  EXPECT_TRUE(m.has_nonlinearity_name && m.has_efficiency_name);
  EXPECT_FALSE(m.dual);
  EXPECT_EQ(energy.gain, 1.0);  // a positions load leaves the calibration alone
}

TEST(PeakListFiles, PklHeaderErrorsAreCounted) {
  platform::MessageRecorder rec;
  model::PeakList list;
  model::EnergyCalibration energy = half_kev_per_channel();
  std::string text = pkl_header(true);
  // The lengths 18 and 19 are those of the strings searched for. Only text inside a line is
  // replaced, so the line numbers stay as they were.
  text.replace(text.find("Live Time: 3600.00"), 18, "Live Time: unknown");
  text.replace(text.find("05-17-2023 10:20:30"), 19, "05-17-2023");
  qa::load_peak_list_bytes(bytes_of(text + pkl_line(1, 100.0, 50.0, 0.05) + pkl_line(2, 200.0, 100.0, 0.05)),
                           PeakFileKind::pkl, LoadMode::energies, list, energy);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{summary(2, 6, "Ill formed Live Time!")});
}

// A list whose uncertainties are in channels can serve only a positions load. The four modes that
// need energies must return an empty list and one message, even though the ENERGY column holds
// numbers.
TEST(PeakListFiles, ListWithoutEnergiesLoadsPositionsOnly) {
  const std::string text = pkl_header(false) + pkl_line(1, 100.0, 100.0, 0.25) + pkl_line(2, 300.0, 300.0, 0.5);
  for (LoadMode mode : {LoadMode::energies, LoadMode::efficiency, LoadMode::nonlinearity, LoadMode::resolution}) {
    platform::MessageRecorder rec;
    model::PeakList list;
    model::EnergyCalibration energy = half_kev_per_channel();
    qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, mode, list, energy);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"No energy data!"});
  }
  platform::MessageRecorder rec;
  model::PeakList list;
  model::EnergyCalibration energy = half_kev_per_channel();
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, LoadMode::positions, list, energy);
  ASSERT_EQ(list.count(), 2);
  EXPECT_FLOAT_EQ(list.entry(1).sigma, 0.5f);  // channels, taken unchanged
  EXPECT_TRUE(rec.texts().empty());
}

// The peaks after UNCORRECTED: are not read, but the heading marks the measurement as dual. With
// dual_half_channels set, each loaded peak is repeated 2048 channels higher: 100 gives 2148 and
// 500 gives 2548. No line of the text has a peak at 2548, so that entry can only be a copy.
TEST(PeakListFiles, DualListStopsAtUncorrectedAndSecondHalfCopiesAreMadeOnRequest) {
  const std::string text = pkl_header(true) + pkl_line(1, 100.0, 50.0, 0.05) + pkl_line(2, 500.0, 250.0, 0.05) +
                           "\nUNCORRECTED:\n" + pkl_line(3, 2148.0, 50.0, 0.05);
  model::PeakList list;
  model::EnergyCalibration energy = half_kev_per_channel();
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, LoadMode::positions, list, energy);
  EXPECT_EQ(list.count(), 2);
  EXPECT_TRUE(list.measurement.dual);

  model::PeakList dual;
  qa::LoadOptions options;
  options.dual_half_channels = 2048;
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, LoadMode::positions, dual, energy, options);
  ASSERT_EQ(dual.count(), 4);
  EXPECT_FLOAT_EQ(dual.entry(2).position, 2148.0f);
  EXPECT_FLOAT_EQ(dual.entry(3).position, 2548.0f);
  // Module loads never make copies.
  model::PeakList module;
  // The same options are passed as before, so the count of 2 shows that the load mode, not the
  // option, prevents the copies.
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, LoadMode::efficiency, module, energy, options);
  EXPECT_EQ(module.count(), 2);
}

TEST(PeakListFiles, LinesLongerThanEightyCharactersContinueAsTheNextLine) {
  platform::MessageRecorder rec;
  model::PeakList list;
  model::EnergyCalibration energy = half_kev_per_channel();
  std::string long_line = pkl_line(2, 500.0, 250.0, 0.05);
  long_line.insert(long_line.size() - 1, std::string(30, ' '));  // 109 characters: 80, then 29 more
  const std::string text = pkl_header(true) + pkl_line(1, 100.0, 50.0, 0.05) + long_line + pkl_line(3, 900.0, 450.0, 0.05);
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::pkl, LoadMode::energies, list, energy);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{summary(1, first_data_line + 2, "Too short line (min. 45 characters)!")});
}

// Line of the SHO layout; without energy the first 17 columns are blank.
std::string sho_line(bool energy, double e, double es, double ch, double chs, double area, double area_sigma,
                     double fwhm) {
  char b[128];
  // The comma expression formats the energy columns and copies them into s before b is used again
  // below. The 17 blanks match the widths 9 + 8, so the position starts at column 17 with or
  // without an energy.
  std::string s = energy ? (std::snprintf(b, sizeof b, "%9.3f%8.3f", e, es), std::string(b)) : std::string(17, ' ');
  std::snprintf(b, sizeof b, "%12.3f%8.3f%12.0f%10.0f%7.2f%7.2f%6.0f\n", ch, chs, area, area_sigma, fwhm, 0.04, 80.0);
  return s + b;
}

// How a list without energies is reported depends on the mode: the nonlinearity and resolution
// loads give "No energy data!", while an efficiency load ends empty without a message. The
// positions in the same text remain usable.
TEST(PeakListFiles, ShoWithoutEnergiesGivesNoEnergyDataForTheTwoPointScan) {
  const std::string text =
      "Wed May 17 10:20:30 2023      Spectrum:     test.chn      Logfile:     test.log\nTitle\n\n"
      "---ENERGY---SIGMA----POSITION---SIGMA--------AREA-----SIGMA--WIDTH--SIGMA--C/L%\n" +
      sho_line(false, 0, 0, 100.0, 0.1, 5000, 100, 2.5) + sho_line(false, 0, 0, 900.0, 0.1, 3000, 80, 3.0);
  for (LoadMode mode : {LoadMode::nonlinearity, LoadMode::resolution}) {
    platform::MessageRecorder rec;
    model::PeakList list;
    model::EnergyCalibration energy = half_kev_per_channel();
    qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::sho, mode, list, energy);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"No energy data!"});
  }
  // Energies are never taken from the position columns.
  platform::MessageRecorder rec;
  model::PeakList list;
  model::EnergyCalibration energy = half_kev_per_channel();
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::sho, LoadMode::efficiency, list, energy);
  EXPECT_EQ(list.count(), 0);
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::sho, LoadMode::positions, list, energy);
  ASSERT_EQ(list.count(), 2);
  EXPECT_FLOAT_EQ(list.entry(0).position, 100.0f);
  EXPECT_TRUE(rec.texts().empty());
}

// Builds a binary table of six consecutive arrays of 250 little-endian floats, 1000 bytes each:
// position, its uncertainty, energy, its uncertainty, area and the area uncertainty in percent.
// All 250 slots are filled whatever counts are asked for, so the number of entries loaded depends
// on the two count fields and not on where the data end.
std::vector<std::uint8_t> ptf_with(int count, int energy_count) {
  std::vector<std::uint8_t> b(16479, 0);
  for (int i = 0; i < 250; ++i) {
    platform::put_f32le(b.data(), 780 + 4 * i, 100.0f + 10.0f * i);
    platform::put_f32le(b.data(), 1780 + 4 * i, 0.1f);
    platform::put_f32le(b.data(), 2780 + 4 * i, 50.0f + 5.0f * i);
    platform::put_f32le(b.data(), 3780 + 4 * i, 0.05f);
    platform::put_f32le(b.data(), 4780 + 4 * i, 2000.0f);
    platform::put_f32le(b.data(), 5780 + 4 * i, 5.0f);
  }
  platform::put_i16le(b.data(), 16280, static_cast<std::int16_t>(count));
  platform::put_i16le(b.data(), 16284, static_cast<std::int16_t>(energy_count));
  return b;
}

TEST(PeakListFiles, PeakTableCountsDecideWhatIsRead) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    LoadMode mode;
    int entries;
    std::vector<std::string> messages;
  };
  // A count of 400 is cut to the 250 slots the arrays have, and a negative count gives an empty
  // list. The 2000-byte file ends long before the counts at 16280, and it too loads nothing
  // without a message. Only the nonlinearity load, which needs two peaks for its line, reports
  // missing energies.
  const Case cases[] = {
      {"no energies: an energy reading ends quietly", ptf_with(3, 0), LoadMode::efficiency, 0, {}},
      {"positions read with no energies", ptf_with(3, 0), LoadMode::positions, 3, {}},
      {"more than 250 counted: 250 used", ptf_with(400, 400), LoadMode::positions, 250, {}},
      {"one peak cannot make a line", ptf_with(1, 1), LoadMode::nonlinearity, 0, {"No energy data!"}},
      {"short file", std::vector<std::uint8_t>(2000, 0), LoadMode::positions, 0, {}},
      {"negative count", ptf_with(-5, -5), LoadMode::positions, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MessageRecorder rec;
    model::PeakList list;
    model::EnergyCalibration energy = half_kev_per_channel();
    qa::load_peak_list_bytes(c.bytes, PeakFileKind::ptf, c.mode, list, energy);
    EXPECT_EQ(list.count(), c.entries);
    EXPECT_EQ(rec.texts(), c.messages);
  }
  model::PeakList list;
  model::EnergyCalibration energy = half_kev_per_channel();
  qa::load_peak_list_bytes(ptf_with(2, 2), PeakFileKind::ptf, LoadMode::efficiency, list, energy);
  ASSERT_EQ(list.count(), 2);
  // In efficiency mode the entry's position is the energy in keV: 50 + 5 * 1 = 55 for the second
  // peak, not its channel 110.
  EXPECT_FLOAT_EQ(list.entry(1).position, 55.0f);
  EXPECT_FLOAT_EQ(list.entry(1).area, 2000.0f);
  EXPECT_FLOAT_EQ(list.entry(1).area_sigma, 100.0f);  // 5 % of 2000
}

// Every field of an SHO line filled to its edges, so that a field read one
// column short or one column late changes the value; each uncertainty checked.
TEST(PeakListFiles, ShoColumnsAreReadToTheirEdgesWithTheirUncertainties) {
  const std::string heading =
      "Wed May 17 10:20:30 2023      Spectrum:     test.chn      Logfile:     test.log\nTitle\n\n"
      "---ENERGY---SIGMA----POSITION---SIGMA--------AREA-----SIGMA--WIDTH--SIGMA--C/L%\n";
  // energy 0-8, sigma 9-16, position 17-28, sigma 29-36, area 37-48, sigma 49-58, FWHM 59-65
  const std::string full = sho_line(true, 12345.678, 1234.567, 98765432.109, 4321.987, 123456789012.0, 1234567891.0, 987.65);
  // Guards the test data itself: the first four fields must touch with no blank between them. If a
  // value were narrower than its field, a column read wrongly by one could pick up a blank and go
  // unnoticed.
  ASSERT_EQ(full.substr(0, 37), "12345.6781234.56798765432.1094321.987");
  const std::string typical = sho_line(true, 1332.492, 0.031, 2664.984, 0.057, 12345, 123, 2.15);
  const std::string text = heading + typical + full;
  const model::EnergyCalibration energy = half_kev_per_channel();  // 0.5 keV per channel from channel 0
  struct Case {
    const char* name;
    LoadMode mode;
    // expected position, sigma, area, area sigma of the two entries (in list order)
    double v[2][4];
  };
  // Resolution loads take the gain of the file's own line through its first and last peak.
  const double file_gain = (12345.678 - 1332.492) / (98765432.109 - 2664.984);
  // An energies load divides by the calibration's 0.5 keV per channel: 1332.492 becomes 2664.984
  // and 0.031 becomes 0.062. Efficiency loads keep the energies in keV and take the area, while
  // resolution loads store the width and its uncertainty in the two area members.
  const Case cases[] = {
      {"positions", LoadMode::positions, {{2664.984, 0.057, 0, 0}, {98765432.109, 4321.987, 0, 0}}},
      {"energies", LoadMode::energies, {{2664.984, 0.062, 0, 0}, {24691.356, 2469.134, 0, 0}}},
      {"efficiency", LoadMode::efficiency,
       {{1332.492, 0.031, 12345, 123}, {12345.678, 1234.567, 123456789012.0, 1234567891.0}}},
      {"resolution", LoadMode::resolution,
       {{1332.492, 0.031, 2.15 * file_gain, 0.04 * file_gain}, {12345.678, 1234.567, 987.65 * file_gain, 0.04 * file_gain}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MessageRecorder rec;
    model::PeakList list;
    // Each case starts from its own copy, so nothing a load does to the calibration can carry over
    // to the next one.
    model::EnergyCalibration e = energy;
    qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::sho, c.mode, list, e);
    ASSERT_EQ(list.count(), 2);
    for (int i = 0; i < 2; ++i) {
      const model::PeakEntry& p = list.entry(i);
      const double* v = c.v[i];
      // Entries are floats: a digit read from a neighbouring column is far more than their 4 ulps.
      EXPECT_FLOAT_EQ(p.position, static_cast<float>(v[0])) << i;
      EXPECT_FLOAT_EQ(p.sigma, static_cast<float>(v[1])) << i;
      EXPECT_FLOAT_EQ(p.area, static_cast<float>(v[2])) << i;
      EXPECT_FLOAT_EQ(p.area_sigma, static_cast<float>(v[3])) << i;
    }
    EXPECT_TRUE(rec.texts().empty());
  }
}

// A DOS end-of-file mark (Ctrl-Z) after the last line, or anywhere, ends the
// text of every text peak list: it is no bad line, and nothing after it is read.
TEST(PeakListFiles, CtrlZEndsTheTextOfEveryTextList) {
  const std::string sho_heading =
      "Wed May 17 10:20:30 2023      Spectrum:     test.chn      Logfile:     test.log\nTitle\n\n"
      "---ENERGY---SIGMA----POSITION---SIGMA--------AREA-----SIGMA--WIDTH--SIGMA--C/L%\n";
  const std::string pkl = pkl_header(true) + pkl_line(1, 100.0, 50.0, 0.05) + pkl_line(2, 500.0, 250.0, 0.05);
  const std::string sho = sho_heading + sho_line(true, 50.0, 0.05, 100.0, 0.1, 5000, 100, 2.5) +
                          sho_line(true, 250.0, 0.05, 500.0, 0.1, 3000, 80, 3.0);
  // At 0.5 keV per channel these energies become channels 100 and 500, the same as the peaks of
  // the other two lists, so one check serves every case.
  const std::string asc = "50.0 0.05\n250.0 0.05\n";
  struct Case {
    const char* name;
    PeakFileKind kind;
    LoadMode mode;
    std::string text;
  };
  // A peak or value placed after the mark would make a third entry if reading went on. The
  // two-point scans are listed separately because they also have to find the last peak of the
  // file, which must be the one before the mark.
  const Case cases[] = {
      {"PKL, mark at the end", PeakFileKind::pkl, LoadMode::positions, pkl + "\x1a"},
      {"PKL, CR LF text, mark at the end", PeakFileKind::pkl, LoadMode::positions, pkl + "\r\n\x1a"},
      {"PKL, a peak after the mark", PeakFileKind::pkl, LoadMode::positions, pkl + "\x1a" + pkl_line(3, 900.0, 450.0, 0.05)},
      {"PKL two-point scan", PeakFileKind::pkl, LoadMode::nonlinearity, pkl + "\x1a"},
      {"SHO, mark at the end", PeakFileKind::sho, LoadMode::positions, sho + "\x1a"},
      {"SHO two-point scan", PeakFileKind::sho, LoadMode::nonlinearity,
       sho + "\x1a\n" + sho_line(true, 450.0, 0.05, 900.0, 0.1, 3000, 80, 3.0)},
      {"ASC, a value after the mark", PeakFileKind::asc, LoadMode::energies, asc + "\x1a\n450.0 0.05\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MessageRecorder rec;
    model::PeakList list;
    model::EnergyCalibration energy = half_kev_per_channel();
    const auto r = qa::load_peak_list_bytes(bytes_of(c.text), c.kind, c.mode, list, energy);
    EXPECT_EQ(r.errors, 0);
    EXPECT_TRUE(rec.texts().empty());
    ASSERT_EQ(list.count(), 2);
    EXPECT_NEAR(list.entry(1).position, 500.0, 1e-3);
  }
}

// Blank lines, comment lines and even an unreadable line are skipped without a message here,
// unlike in the PKL layout. A tab separates the fields as well as a blank does, and a comment may
// follow the values.
TEST(PeakListFiles, AscLinesGiveValueAndUncertainty) {
  const std::string text = "; peaks of the Co-60 run\n1173.2 0.1\n  bad line\n1332.5\t0.2 ; comment\n\n";
  model::PeakList energies;
  model::EnergyCalibration energy = half_kev_per_channel();
  platform::MessageRecorder rec;
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::asc, LoadMode::energies, energies, energy);
  ASSERT_EQ(energies.count(), 2);
  EXPECT_NEAR(energies.entry(0).position, 2346.4, 1e-3);  // 1173.2 keV at 0.5 keV per channel
  EXPECT_NEAR(energies.entry(0).sigma, 0.2, 1e-6);
  model::PeakList positions;
  qa::load_peak_list_bytes(bytes_of(text), PeakFileKind::asc, LoadMode::positions, positions, energy);
  ASSERT_EQ(positions.count(), 2);
  EXPECT_FLOAT_EQ(positions.entry(1).position, 1332.5f);
  EXPECT_TRUE(rec.texts().empty());
}

TEST(PeakListFiles, EnergiesAreTurnedIntoChannelsThroughTheNonlinearityCorrection) {
  // A constant correction of +2 channels with variance 0.09.
  struct Shift final : model::NonlinearityCorrection {
    bool is_on() const override { return true; }
    double correction(double) const override { return 2.0; }
    double variance(double) const override { return 0.09; }
  } shift;
  model::EnergyCalibration energy = half_kev_per_channel();
  // The correction is attached after half_kev_per_channel has called set_energy_points. Calling
  // that again with the correction on would fit a line that takes it out at both calibration
  // points, and a constant 2 would then cancel everywhere, leaving channel 1000 instead of 998.
  energy.nonlinearity = &shift;
  model::PeakList list;
  qa::load_peak_list_bytes(bytes_of("500.0 0.2\n"), PeakFileKind::asc, LoadMode::energies, list, energy);
  ASSERT_EQ(list.count(), 1);
  EXPECT_NEAR(list.entry(0).position, 998.0, 1e-4);                     // 1000 - 2
  // 0.2 keV at 0.5 keV per channel is 0.4 channels; with the variance 0.09 added this gives the
  // root of 0.16 + 0.09, which is 0.5.
  EXPECT_NEAR(list.entry(0).sigma, std::sqrt(0.4 * 0.4 + 0.09), 1e-6);  // u/gain and the variance
}

TEST(PeakListFiles, SelectAndLoadAsksForTheRightFileAndNeedsACalibrationForEnergies) {
  testing_support::TempDir dir;
  const std::string path = dir.write("list.asc", "100.0 0.5\n200.0 0.5\n");
  std::vector<qa::PeakFileRequest> asked;
  auto chooser = [&](std::optional<qa::PeakFileChoice> answer) {
    return [&asked, answer](const qa::PeakFileRequest& r) {
      asked.push_back(r);
      return answer;
    };
  };
  const qa::PeakFileChoice asc{path, PeakFileKind::asc};

  platform::MessageRecorder rec;
  model::PeakList list;
  model::EnergyCalibration uncalibrated;
  // Without a module tag the calibration is checked before the dialog opens, so the user is not
  // asked for a file that could not be used; the empty asked list proves this order.
  EXPECT_EQ(qa::select_and_load_energies(chooser(asc), "", qa::ModuleTag::none, 4, list, uncalibrated),
            qa::SelectStatus::no_calibration);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"No energy calibration!"});
  EXPECT_EQ(rec.messages()[0].kind, platform::message_error);

  EXPECT_EQ(qa::select_and_load_positions(chooser(std::nullopt), list, uncalibrated), qa::SelectStatus::cancelled);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "SELECT PEAK POSITION FILE");
  EXPECT_EQ(asked[0].mask, "*");
  EXPECT_EQ(asked[0].type_texts.size(), 4u);
  EXPECT_EQ(list.count(), 0);

  EXPECT_EQ(qa::select_and_load_positions(chooser(asc), list, uncalibrated), qa::SelectStatus::loaded);
  EXPECT_EQ(list.count(), 2);

  model::EnergyCalibration energy = half_kev_per_channel();
  asked.clear();
  EXPECT_EQ(qa::select_and_load_energies(chooser(std::nullopt), "", qa::ModuleTag::none, 4, list, energy),
            qa::SelectStatus::cancelled);
  // With a module tag the same uncalibrated state gets as far as the dialog: the result is
  // cancelled, not no_calibration.
  EXPECT_EQ(qa::select_and_load_energies(chooser(std::nullopt), "SELECT PEAK AREA FILE #1", qa::ModuleTag::efficiency,
                                         4, list, uncalibrated),
            qa::SelectStatus::cancelled);
  EXPECT_EQ(qa::select_and_load_energies(chooser(std::nullopt), "SELECT PEAK TABLE FILE #1", qa::ModuleTag::resolution,
                                         2, list, uncalibrated),
            qa::SelectStatus::cancelled);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "SELECT PEAK ENERGY FILE");
  EXPECT_EQ(asked[0].type_texts.size(), 4u);
  EXPECT_EQ(asked[1].type_texts.size(), 3u);  // capped at 3 with a module tag
  EXPECT_EQ(asked[2].type_texts.size(), 2u);
  // The blank at the end pads this text to the common width of 27 characters checked on the next
  // line.
  EXPECT_EQ(asked[2].type_texts[1], "SHO Korvalin-PC short file ");
  for (const char* t : qa::peak_file_type_texts()) EXPECT_EQ(std::string(t).size(), 27u);
}

// A file that cannot be opened is reported only through r.opened; the caller has to check it,
// since an empty list and no message also come from some files that were read.
TEST(PeakListFiles, MissingFileLoadsNothingAndSaysNothing) {
  platform::MessageRecorder rec;
  model::PeakList list;
  model::EnergyCalibration energy;
  const auto r = qa::load_peak_list("/nonexistent/list.pkl", PeakFileKind::pkl, LoadMode::positions, list, energy);
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(rec.texts().empty());
}

TEST(PeakListFiles, DamagedFilesNeverFaultTheLoader) {
  // Lists with bytes overwritten, cut short or extended at random, read in every
  // kind and mode: the loader may count errors but never reads outside a line.
  const std::string pkl = pkl_header(true) + pkl_line(1, 100.0, 50.0, 0.05) + pkl_line(2, 500.0, 250.0, 0.05) +
                          "\nUNCORRECTED:\n" + pkl_line(3, 2148.0, 50.0, 0.05);
  const std::string sho =
      "x\ny\n\n---ENERGY---SIGMA----POSITION---SIGMA--------AREA-----SIGMA--WIDTH--SIGMA--C/L%\n" +
      sho_line(true, 50.0, 0.05, 100.0, 0.1, 5000, 100, 2.5) + sho_line(true, 450.0, 0.05, 900.0, 0.1, 3000, 80, 3.0);
  const std::vector<std::vector<std::uint8_t>> sources = {bytes_of(pkl), bytes_of(sho), ptf_with(5, 5)};
  const char noise[] = {' ', '\n', '\r', ';', '-', '.', 'e', '9', '\0', '\xff', ':'};
  // The fixed seed makes a failing round repeatable with the same build.
  std::mt19937 random(77);
  platform::MessageRecorder rec;
  for (int round = 0; round < 400; ++round) {
    const auto& source = sources[static_cast<std::size_t>(round) % sources.size()];
    std::vector<std::uint8_t> bytes = source;
    const int edits = 1 + static_cast<int>(random() % 8);
    // The overwriting comes before the cut, because the cut may leave no bytes at all and the
    // remainder by bytes.size() would then divide by zero.
    for (int k = 0; k < edits; ++k) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(noise[random() % sizeof noise]);
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    if (random() % 4 == 0) bytes.insert(bytes.end(), random() % 200, static_cast<std::uint8_t>(noise[random() % sizeof noise]));
    // The bytes are read as every kind, not just their own, so text also reaches the binary table
    // reader and the table reaches the text readers.
    for (int kind = 0; kind < qa::peak_file_kind_count; ++kind)
      for (LoadMode mode : {LoadMode::positions, LoadMode::energies, LoadMode::efficiency, LoadMode::nonlinearity,
                            LoadMode::resolution}) {
        model::PeakList list;
        model::EnergyCalibration energy = half_kev_per_channel();
        qa::load_peak_list_bytes(bytes, static_cast<PeakFileKind>(kind), mode, list, energy);
        for (int i = 0; i < list.count(); ++i) ASSERT_TRUE(std::isfinite(list.entry(i).position));
        // Neighbouring entries may step back by up to 4 in position, in channels or keV depending
        // on the mode; a larger step fails.
        for (int i = 1; i < list.count(); ++i) ASSERT_LE(list.entry(i - 1).position, list.entry(i).position + 4.0f);
      }
  }
}

}  // namespace
