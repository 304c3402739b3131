/*
 * Checks how CHN bytes become a spectrum, at three depths: the start time from the 32-byte header
 * alone, parse_chn over files built in memory, and read_spectrum over files on disk. Parsed
 * results go through commit_spectrum into a model::Spectrum, from which header_page and
 * file_calibration take what is shown. Committing moves the parsed data away, so checks on it have
 * to come first. The built files share one layout: header, 4 bytes per count, then a trailer with
 * calibration and texts, whose place depends on the channel count.
 */
#include "spectrum/read_chn.h"

#include <gtest/gtest.h>

#include "fixture_bytes.h"
#include "platform/report_message.h"
#include "spectrum/header_text.h"
#include "spectrum/read_spectrum.h"
#include "support/temp_dir.h"

namespace {

using fixture::When;
using spectrum::ChnVariant;
using spectrum::ParsedSpectrum;

// Builds a three-channel file and passes on only its first 32 bytes, so the start time has to come
// from the header alone. An empty seconds string leaves the fixture's own bytes at offset 6 in
// place.
std::int32_t start_of(const std::string& date, const std::string& time, const std::string& seconds = "") {
  fixture::FileBytes f = fixture::chn({1, 2, 3}, date, time);
  if (!seconds.empty()) f.text(6, seconds);
  return spectrum::chn_start_time(std::span<const std::uint8_t>(f.b).first(32));
}

// The character after the two-digit year decides how the rest is read. A 0 or 1 there is the
// century digit, so "19JAN990" is 1999 and "12JAN141" is 2014. Any other digit is taken as the
// first digit of the time: "05JUL962" followed by "1423" reads as 21:42. An unknown month acts
// like month 13, which carries into January of the next year.
TEST(ChnReader, StartDateAndTime) {
  struct Case {
    const char* name;
    std::string date, time, seconds;
    When expected;
  };
  const Case cases[] = {
      {"blank after the year: time read, year from 1900", "05JUL96 ", "1423", "", {1996, 7, 5, 14, 23, 0}},
      {"asterisk after the year ends the scan", "05JUL96*", "1423", "", {1996, 7, 5, 0, 0, 0}},
      {"century digit 0: 19xx and the time", "19JAN990", "1612", "", {1999, 1, 19, 16, 12, 0}},
      {"century digit 1: 20xx and the time", "12JAN141", "1512", "", {2014, 1, 12, 15, 12, 0}},
      {"other digit after the year: read as the scan reads it", "05JUL962", "1423", "", {1996, 7, 5, 21, 42, 0}},
      {"lower-case month", "05jul96 ", "1423", "", {1996, 7, 5, 14, 23, 0}},
      {"mixed-case month as written by newer software", "25Apr171", "1254", "27", {2017, 4, 25, 12, 54, 27}},
      {"unknown month: January of the next year", "05XYZ96 ", "1423", "", {1997, 1, 5, 14, 23, 0}},
      {"seconds at offset 6", "05JUL96 ", "1423", "09", {1996, 7, 5, 14, 23, 9}},
      {"seconds that are not two digits are 0", "05JUL96 ", "1423", "7x", {1996, 7, 5, 14, 23, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixture::when(start_of(c.date, c.time, c.seconds)), c.expected);
  }
}

// Follows one complete file from bytes to header page. The parsed title is the file name handed
// in, while the sample and detector texts come from the trailer and appear only on the page.
TEST(ChnReader, OrtecFileGivesCountsTimesTrailerAndTitle) {
  fixture::FileBytes f = fixture::chn({5, 6, 7, 8}, "05JUL96 ", "1423");
  // The trailer starts after the 32-byte header and four counts of 4 bytes, at offset 48.
  const std::size_t t = 32 + 16;
  // Relative to the trailer, 4, 8 and 12 hold the energy offset, gain and quadratic term, and 16
  // and 20 the width terms A and B.
  f.f32(t + 4, 1.5f).f32(t + 8, 0.25f).f32(t + 12, 1e-7f).f32(t + 16, 2.0f).f32(t + 20, 0.001f);
  // Each text has its length in the byte before it: detector at 256, sample at 320.
  f.byte(t + 256, 5).text(t + 257, "HPGe1");
  f.byte(t + 320, 40).text(t + 321, "Soil\r\n");  // stored length beyond the text
  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_chn(f.b, ChnVariant::ortec, "SOIL.CHN", out), spectrum::ReadStatus::read);
  EXPECT_EQ(out.channels, 4);
  EXPECT_FALSE(out.short_file);
  EXPECT_EQ(out.counts[0], 5u);
  EXPECT_EQ(out.counts[3], 8u);
  // The fixture's 5,000 live ticks of 20 ms count two hundredths each.
  EXPECT_EQ(out.header.live_time_cs(), 10000);  // 100 s in 20 ms ticks -> hundredths
  EXPECT_EQ(out.header.true_time_cs(), 12000);
  EXPECT_EQ(out.header.title(), "SOIL.CHN");
  EXPECT_EQ(out.header.record_kind(), 2);
  EXPECT_EQ(out.header.acquisition_mode(), 256);
  EXPECT_FLOAT_EQ(out.header.energy_offset(), 1.5f);
  EXPECT_FLOAT_EQ(out.header.energy_gain(), 0.25f);
  EXPECT_FLOAT_EQ(out.header.energy_e2(), 1e-7f);
  ASSERT_EQ(out.format_header.size(), spectrum::chn_part_size);
  // 0xFF is the low byte of the 16-bit -1 that opens a CHN file.
  EXPECT_EQ(out.format_header[0], 0xFF);  // file bytes 0-31 come first

  model::Spectrum s;
  // Moves out away, so every check on the parsed result stands above this line.
  spectrum::commit_spectrum(s, model::type_ortec, std::move(out), {});
  const spectrum::HeaderPage page = spectrum::header_page(s);
  EXPECT_EQ(page.title, "Soil\nHPGe1");
  std::vector<std::string> texts;
  for (const auto& l : page.lines) texts.push_back(l.text);
  // The whole list is compared, so order and leading blanks count too. The sum is 5 + 6 + 7 + 8 =
  // 26. The quadratic term was parsed above but has no line here.
  const std::vector<std::string> expected = {
      "Soil", "DETECTOR:", "HPGe1", " ELAPSED TIME", "Live=100 sec", "True=120 sec", "COLLECTED AT", "14:23:00",
      "07-05-1996", "CALIBRATION:", "ENERGY", "E0:   1.5000", "E1:   0.2500", "WIDTH", "Unit: ch",
      "A: 2.000000", "B: 0.001000", "   W=A+B*pos", "LENGTH:    4 CH", "SUM:         26", "MAX:          8",
      "MIN:          5"};
  EXPECT_EQ(texts, expected);
}

// The Seiko variant clears channels 0 to 3 only when channel 0 is not zero. In the first row the 9
// there also costs channels 1 to 3 their counts, while 4 and 5 stay.
TEST(ChnReader, SeikoVariantClearsFirstChannelsAndHasNoCalibration) {
  struct Case {
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {{9, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 4, 5}},  // channel 0 not zero: 0-3 cleared
      {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},  // channel 0 zero: kept
  };
  for (const Case& c : cases) {
    fixture::FileBytes f = fixture::chn(c.counts, "05JUL96 ", "1423", false);
    // The text sits directly after the counts and ends at the zero byte, so "junk" must not show.
    // The zero is appended as a char because a literal with a zero inside would be cut there when
    // turned into a std::string.
    f.text(32 + 4 * c.counts.size(), std::string("Filter paper") + '\0' + "junk");
    ParsedSpectrum out = ParsedSpectrum::fresh();
    ASSERT_EQ(spectrum::parse_chn(f.b, ChnVariant::seiko, "A.CHN", out), spectrum::ReadStatus::read);
    EXPECT_EQ(std::vector<std::uint32_t>(out.counts.begin(), out.counts.begin() + 6), c.expected);

    model::Spectrum s;
    spectrum::commit_spectrum(s, model::type_seiko, std::move(out), {});
    // The newline stays although no detector text follows it.
    EXPECT_EQ(spectrum::header_page(s).title, "Filter paper\n");
    const spectrum::FileCalibration cal = spectrum::file_calibration(s);
    EXPECT_FALSE(cal.shows_energy);
    EXPECT_FALSE(cal.width);
  }
}

TEST(ChnReader, ZeroGainMeansNoCalibrationAndIsStoredAsOne) {
  fixture::FileBytes f = fixture::chn({1, 2});
  // Two counts take 8 bytes, and the gain lies 8 bytes into the trailer: offset 48.
  f.f32(32 + 8 + 8, 0.0f);
  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_chn(f.b, ChnVariant::ortec, "A.CHN", out), spectrum::ReadStatus::read);
  // A stored gain of 0 would put every channel at the same energy and make the conversion from
  // energy to channel divide by zero.
  EXPECT_FLOAT_EQ(out.header.energy_gain(), 1.0f);
}

TEST(ChnReader, ShortFileReadsTheMissingChannelsAsZero) {
  fixture::FileBytes f = fixture::chn({1, 2, 3, 4}, "05JUL96 ", "1423", false);
  // Cuts the file at 40 bytes. channels keeps the stated 4, while channels_provided tells how many
  // the file really held.
  f.b.resize(32 + 8);  // two of four counts
  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_chn(f.b, ChnVariant::ortec, "A.CHN", out), spectrum::ReadStatus::read);
  EXPECT_EQ(out.channels, 4);
  EXPECT_EQ(out.channels_provided, 2);
  EXPECT_TRUE(out.short_file);
  EXPECT_EQ(out.counts[1], 2u);
  EXPECT_EQ(out.counts[2], 0u);
}

TEST(ChnReader, MoreChannelsThanTheBufferHoldsTakeTheTrailerAfterAllOfThem) {
  // 20,000 channels: the first 16,384 are read, the calibration comes from the
  // trailer at 32 + 4 * 20,000, and a warning says what was dropped.
  std::vector<std::uint32_t> counts(20000, 3);
  fixture::FileBytes f = fixture::chn(counts);
  // The trailer is at 80,032. A reader that used the capped count would look at 32 + 4 * 16,384 =
  // 65,568, in the middle of the counts, and take their bytes for the calibration.
  const std::size_t t = 32 + 4 * counts.size();
  f.f32(t + 4, 1.5f).f32(t + 8, 0.25f).f32(t + 16, 2.0f).f32(t + 20, 0.001f);
  testing_support::TempDir dir;
  model::Spectrum s;
  s.path = dir.write_bytes("BIG.CHN", f.b);
  model::EnergyCalibration energy;
  spectrum::ReadOptions options;
  // The read fills the caller's object through this pointer, so energy has to outlive the call.
  options.energy = &energy;
  platform::MessageRecorder messages;
  ASSERT_EQ(spectrum::read_spectrum(s, model::type_ortec, options), spectrum::ReadStatus::read);
  EXPECT_EQ(s.channels, 16384);
  EXPECT_FLOAT_EQ(s.header.energy_offset(), 1.5f);
  EXPECT_FLOAT_EQ(s.header.energy_gain(), 0.25f);
  EXPECT_EQ(energy.source, "BIG.CHN");
  EXPECT_EQ(messages.texts(),
            std::vector<std::string>{"File 'BIG.CHN' states 20000 channels; only the first 16384 are read!"});
  // Dropped channels give a warning only: the status above is still read.
  EXPECT_EQ(messages.messages()[0].kind, platform::message_warning);
}

// Every CHN file of the shared collection: header values as their provenance notes give them.
TEST(ChnReader, RealFiles) {
  // live and real are in seconds and are compared with the header's hundredths divided by 100.
  struct Case {
    const char* file;
    int channels;
    double live, real;  // seconds
    When start;
    double e0, e1;      // 0, 1 when uncalibrated
    double sum;
  };
  const Case cases[] = {
      {"becquerel/1110C_NAA_cave_pottery.CHN", 16384, 16543, 16557, {2017, 4, 25, 12, 54, 27}, -0.035087, 0.1828039,
       304706},
      {"becquerel/Alcatraz14.CHN", 8192, 900, 905.42, {2012, 9, 17, 13, 41, 7}, 0.578332, 0.374436, 132978},
      {"becquerel/Mendocino_07-10-13_Acq-10-10-13.CHN", 8192, 595642, 595798, {2013, 10, 11, 10, 30, 10}, 0,
       0.378444, 2279915},
      {"becquerel/01122014152731-GT01122014182338-GA37.CHN", 4096, 841.42, 849.50, {2014, 1, 12, 15, 12, 28}, -0.21,
       0.718993, 683658},
      {"iaea1995/CALIB.CHN", 8192, 2000, 2000, {1999, 1, 19, 16, 12, 0}, 0, 1, 1397177},
      {"iaea2002/Cs137SMALL.Chn", 4096, 1171, 1200, {2002, 9, 19, 14, 34, 26}, 0, 1, 523753},
      {"iaea2002/Co57BIG.Chn", 4096, 1193, 1200, {2002, 9, 19, 20, 7, 18}, 0, 1, 136649},
      {"iaea2002/Mn54BIG.Chn", 4096, 1192, 1200, {2002, 9, 19, 19, 46, 2}, 0, 1, 162374},
      {"iaea2002/BGSMALLPOINT.Chn", 4096, 35762, 36000, {2002, 9, 18, 16, 33, 34}, 0, 1, 3551237},
      // Blank after the two-digit year: counted from 1900.
      {"naas-saani/MT4-B.CHN", 8192, 36000, 36398.46, {1908, 6, 18, 16, 25, 37}, 0, 1, 10303840},
      {"naas-saani/fn100a-2.chn", 8192, 4000, 4536.88, {1906, 4, 6, 16, 5, 53}, 0, 1, 12872059},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    model::Spectrum s;
    s.path = testing_support::shared_data(std::string("spectra/") + c.file);
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_ortec), spectrum::ReadStatus::read);
    EXPECT_EQ(s.channels, c.channels);
    // The tolerance is a little over one hundredth of a second, less than one 20 ms tick.
    EXPECT_NEAR(s.header.live_time_cs() / 100.0, c.live, 0.011);
    EXPECT_NEAR(s.header.true_time_cs() / 100.0, c.real, 0.011);
    EXPECT_EQ(fixture::when(s.header.start_time()), c.start);
    EXPECT_NEAR(s.header.energy_offset(), c.e0, 1e-5);
    EXPECT_NEAR(s.header.energy_gain(), c.e1, 1e-6);
    double sum = 0;
    for (int ch = 0; ch < s.channels; ++ch) sum += model::channel_count(s, ch);
    // Exact comparison works because a double holds whole numbers exactly up to 2^53, far above
    // these sums.
    EXPECT_EQ(sum, c.sum);
  }
}

TEST(ChnReader, PotteryFileHandsOverEnergyAndWidthCalibration) {
  model::Spectrum s;
  s.path = testing_support::shared_data("spectra/becquerel/1110C_NAA_cave_pottery.CHN");
  model::EnergyCalibration energy;  // points at 0 and 1000 keV
  model::WidthCalibration width;    // points at channels 400 and 8000
  spectrum::ReadOptions options;
  options.energy = &energy;
  options.width = &width;
  ASSERT_EQ(spectrum::read_spectrum(s, model::type_ortec, options), spectrum::ReadStatus::read);
  const double e0 = -0.035087, e1 = 0.1828039;
  EXPECT_NEAR(energy.c1, (0.0 - e0) / e1, 1e-3);
  // Wider tolerance than for c1: an error of 5e-8 from rounding e1 moves a point near channel
  // 5,470 by about 0.0015.
  EXPECT_NEAR(energy.c2, (1000.0 - e0) / e1, 1e-2);
  EXPECT_NEAR(energy.gain, e1, 1e-7);
  EXPECT_NEAR(energy.offset, e0, 1e-5);
  EXPECT_EQ(energy.source, "1110C_NAA_cave_pottery.CHN");
  // FWHM = 4.714864 + 1.056482e-3 * channel, in channels.
  EXPECT_NEAR(width.w1, 4.714864 + 1.056482e-3 * 400, 1e-5);
  EXPECT_NEAR(width.w2, 4.714864 + 1.056482e-3 * 8000, 1e-5);
  // The width curve has to pass through the point it was made from.
  EXPECT_NEAR(model::fwhm_at(width, 400), width.w1, 1e-9);
  EXPECT_EQ(width.source, "1110C_NAA_cave_pottery.CHN");
  EXPECT_EQ(s.title, "No sample description was entered.\nSPE Formatted File");
}

}  // namespace
