// Today's exchange formats: IAEA/ORTEC text SPE, N42 XML and CSV, their readers,
// writers and header pages.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "model/spectrum.h"
#include "platform/report_message.h"
#include "spectrum/guess_type.h"
#include "spectrum/header_text.h"
#include "spectrum/read_csv.h"
#include "spectrum/read_n42.h"
#include "spectrum/read_spe_text.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/text_format_part.h"
#include "spectrum/write_text_formats.h"
#include "support/temp_dir.h"

namespace {

using spectrum::ReadStatus;

// Passes on the string's own storage as pointer and length, so the text has to stay alive while
// the bytes are in use.
spectrum::Bytes bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> page_texts(const model::Spectrum& s) {
  std::vector<std::string> out;
  for (const spectrum::PageLine& l : spectrum::header_page(s).lines) out.push_back(l.text);
  return out;
}

// Matches complete lines, padding included, so a changed column width makes the check fail.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  return std::find(lines.begin(), lines.end(), want) != lines.end();
}

// Turns the seconds back into local calendar fields, so that expected dates can be written down
// without depending on the time zone of the machine. The tm structure counts years from 1900 and
// months from 0.
std::vector<int> calendar(std::int32_t start) {
  const std::tm t = spectrum::local_time_of(start);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Reads `path` as `type` into a fresh spectrum.
model::Spectrum read_as(const std::string& path, int type, model::EnergyCalibration* energy = nullptr,
                        model::WidthCalibration* width = nullptr) {
  model::Spectrum s;
  s.path = path;
  spectrum::ReadOptions options;
  options.energy = energy;
  options.width = width;
  // EXPECT is used because the fatal ASSERT macros can only return from functions without a
  // result. After a failed read the caller goes on with the spectrum as it stands.
  EXPECT_EQ(spectrum::read_spectrum(s, type, options), ReadStatus::read) << path;
  return s;
}

std::uint64_t sum_of(const model::Spectrum& s) {
  // A 64-bit sum is needed: 16384 channels with 32-bit counts can add up to nearly 2^46.
  std::uint64_t n = 0;
  for (int c = 0; c < s.channels; ++c) n += model::channel_count(s, c);
  return n;
}

// --- reading ------------------------------------------------------------------

TEST(TextSpe, ReadsEverySectionOfAnOrtecFile) {
  // The range line "0 7" names the first and the last channel, which makes 8 counts. They may be
  // spread over the lines in any way, here first one and then two to a line.
  const std::string text =
      "$SPEC_ID:\r\nSoil sample 7\r\n$SPEC_REM:\r\nDET# 5\r\nDETDESC# HPGe 40%\r\n"
      "$DATE_MEA:\r\n10/11/2013 10:30:10\r\n$MEAS_TIM:\r\n595642 595798\r\n"
      "$DATA:\r\n0 7\r\n1\r\n2\r\n3\r\n4\r\n5 6\r\n7 8\r\n"
      "$ROI:\r\n2\r\n1 2\r\n5 6\r\n$PRESETS:\r\nNone\r\n0\r\n0\r\n"
      "$ENER_FIT:\r\n0.5 0.25\r\n$MCA_CAL:\r\n3\r\n1.0E+000 5.0E-001 1.0E-006 keV\r\n"
      "$SHAPE_CAL:\r\n3\r\n4.0E+000 1.0E-003 0.0E+000\r\n";
  spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_spe_text(bytes_of(text), "S7.SPE", p), ReadStatus::read);
  EXPECT_EQ(p.channels, 8);
  // Nine values are compared although the file has eight, to see that nothing was written behind
  // the last channel.
  EXPECT_EQ(std::vector<std::uint32_t>(p.counts.begin(), p.counts.begin() + 9),
            (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
  // The time line gives live time before true time in whole seconds, and the header keeps
  // hundredths: 595642 * 100 = 59564200.
  EXPECT_EQ(p.header.live_time_cs(), 59564200);
  EXPECT_EQ(p.header.true_time_cs(), 59579800);
  EXPECT_EQ(calendar(p.header.start_time()), (std::vector<int>{2013, 10, 11, 10, 30, 10}));
  // $MCA_CAL before $ENER_FIT, with its quadratic term.
  EXPECT_FLOAT_EQ(p.header.energy_offset(), 1.0f);
  EXPECT_FLOAT_EQ(p.header.energy_gain(), 0.5f);
  EXPECT_FLOAT_EQ(p.header.energy_e2(), 1e-6f);
  // The order is the highest power in use, so three coefficients with a quadratic term that is not
  // zero give 2.
  EXPECT_EQ(p.header.calibration_order(), 2);
  // The parser only collects the regions of the file in a list; read_spectrum is what brings them
  // into the table of a spectrum.
  ASSERT_EQ(p.stored_regions.size(), 2u);
  EXPECT_EQ(p.stored_regions[1], (model::RoiEntry{5, 6}));
  const spectrum::TextFormatPart part = spectrum::TextFormatPart::from(p.format_header);
  EXPECT_EQ(part.title, "Soil sample 7");
  // The remark section has two lines, which are joined by a semicolon and a blank.
  EXPECT_EQ(part.remark, "DET# 5; DETDESC# HPGe 40%");
  ASSERT_TRUE(part.has_width);
  EXPECT_NEAR(part.width[0], 4.0, 1e-6);
  EXPECT_NEAR(part.width[1], 1e-3, 1e-9);
}

TEST(TextSpe, CalibrationVariantsFoundInTheWild) {
  struct Case {
    const char* name;
    std::string sections;
    bool calibrated;
    float e0, e1;
  };
  // The coefficient count may come with a percent sign or a leading blank. A gain of 2.9E-157 is
  // far below the smallest float and would turn into 0, so it counts as no calibration, and
  // $ENER_FIT is used if it has a usable one.
  const Case cases[] = {
      {"IAEA count line %2", "$MCA_CAL:\n%2\n7.8566102E+000 4.3586712E-001\n", true, 7.8566102f, 0.43586712f},
      {"count with a blank", "$MCA_CAL:\n 2\n -1.9E-01  4.5E-01 \n", true, -0.19f, 0.45f},
      {"only $ENER_FIT", "$ENER_FIT:\n0.0 0.37844\n", true, 0.0f, 0.37844f},
      {"garbage gain falls back to $ENER_FIT", "$MCA_CAL:\n%2\n3.9E+000 2.9E-157\n$ENER_FIT:\n1.0 0.5\n", true, 1.0f,
       0.5f},
      {"garbage gain, nothing else", "$MCA_CAL:\n%2\n3.9E+000 2.9E-157\n", false, 0.0f, 0.0f},
      {"all zero", "$ENER_FIT:\n0.000000 0.000000\n$MCA_CAL:\n3\n0.0E+000 0.0E+000 0.0E+000\n", false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The part in front is the same valid two-channel spectrum each time, so that a failure can
    // only come from the calibration sections.
    const std::string text = "$SPEC_ID:\nx\n$DATA:\n0 1\n5\n6\n" + c.sections;
    spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
    ASSERT_EQ(spectrum::parse_spe_text(bytes_of(text), "X.SPE", p), ReadStatus::read);
    if (c.calibrated) {
      EXPECT_FLOAT_EQ(p.header.energy_offset(), c.e0);
      EXPECT_FLOAT_EQ(p.header.energy_gain(), c.e1);
    } else {
      // A gain of 0 is the sign of an uncalibrated spectrum, so only the gain is checked here and
      // the e0 of such a case is not used.
      EXPECT_EQ(p.header.energy_gain(), 0.0f);
    }
  }
}

TEST(TextFormats, MeasurementDates) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> when;
  };
  // A date such as 10/11/2013 could be read both ways and is taken as month first. The day comes
  // first only where the first number is above 12, as in 25/12/2019; with 13/13 neither order
  // works and the date is refused.
  const Case cases[] = {
      {"10/11/2013 10:30:10", true, {2013, 10, 11, 10, 30, 10}},        // month first (ORTEC, IAEA)
      {"04/04/2013  13:39:24.000", true, {2013, 4, 4, 13, 39, 24}},     // fraction of a second
      {"25/12/2019 08:00:00", true, {2019, 12, 25, 8, 0, 0}},           // the first field cannot be a month
      {"10-05-2000 11:06:04", true, {2000, 10, 5, 11, 6, 4}},
      {"2012-09-17T13:41:07", true, {2012, 9, 17, 13, 41, 7}},          // ISO
      {"03/26/18 00:00:00", true, {2018, 3, 26, 0, 0, 0}},              // two-digit year
      {"12/31/1999", true, {1999, 12, 31, 0, 0, 0}},                    // no time
      {"10-05-2070 11:06:04", false, {}},                              // beyond the header's 32-bit seconds
      {"13/13/2013 10:00:00", false, {}},
      {"yesterday", false, {}},
      {"10/11-2013 10:00:00", false, {}},                              // mixed separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at -1, a value that neither outcome leaves behind, because a refused date has to set
    // the result to 0 and not just leave it alone.
    std::int32_t start = -1;
    EXPECT_EQ(spectrum::parse_measurement_date(c.text, start), c.ok);
    if (c.ok) {
      EXPECT_EQ(calendar(start), c.when);
    } else {
      EXPECT_EQ(start, 0);
    }
  }
}

TEST(N42, ReadsThe2006FormWithCountedZeroesAndAZonedStart) {
  // In the counted-zeroes form a 0 is followed by the number of zero channels it stands for: "0 3
  // 7 8 0 2 9" gives three zeroes, 7, 8, two zeroes and 9, which is 8 channels. The elements carry
  // a namespace prefix, which the reader has to see past when it matches their names.
  const std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<n42:N42InstrumentData xmlns:n42=\"http://physics.nist.gov/Divisions/Div846/Gp4/ANSIN4242/2005/ANSIN4242\">"
      "<n42:Measurement><n42:Spectrum Type=\"PHA\">"
      "<n42:StartTime>2003-11-24T10:42:56Z</n42:StartTime>"
      "<n42:RealTime>PT1M0.5S</n42:RealTime><n42:LiveTime>PT59.61S</n42:LiveTime>"
      "<n42:Calibration Type=\"Energy\" EnergyUnits=\"keV\"><n42:Equation Model=\"Polynomial\">"
      "<n42:Coefficients>-2.5 0.75 0</n42:Coefficients></n42:Equation></n42:Calibration>"
      "<n42:ChannelData Compression=\"CountedZeroes\">0 3 7 8 0 2 9</n42:ChannelData>"
      "</n42:Spectrum></n42:Measurement></n42:N42InstrumentData>";
  spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_n42(bytes_of(xml), 0, "A.N42", p), ReadStatus::read);
  EXPECT_EQ(p.channels, 8);
  EXPECT_EQ(std::vector<std::uint32_t>(p.counts.begin(), p.counts.begin() + 8),
            (std::vector<std::uint32_t>{0, 0, 0, 7, 8, 0, 0, 9}));
  EXPECT_EQ(p.header.live_time_cs(), 5961);
  // PT1M0.5S is one minute and half a second, 60.5 s, and so 6050 hundredths.
  EXPECT_EQ(p.header.true_time_cs(), 6050);
  // The trailing Z fixes the zone, so the raw seconds are compared here and not local calendar
  // fields.
  EXPECT_EQ(p.header.start_time(), 1069670576);  // 2003-11-24 10:42:56 UTC, whatever the local zone
  EXPECT_FLOAT_EQ(p.header.energy_offset(), -2.5f);
  EXPECT_FLOAT_EQ(p.header.energy_gain(), 0.75f);
  EXPECT_EQ(spectrum::TextFormatPart::from(p.format_header).variant, "N42 2006");
}

TEST(N42, SeveralSpectraAreOfferedAndTheChosenOneIsRead) {
  const std::string xml =
      "<RadInstrumentData xmlns=\"http://physics.nist.gov/N42/2011/N42\">"
      "<RadMeasurement id=\"M1\"><StartDateTime>2020-01-02T03:04:05</StartDateTime>"
      "<RealTimeDuration>PT10S</RealTimeDuration>"
      "<Spectrum id=\"Foreground\"><LiveTimeDuration>PT9S</LiveTimeDuration><ChannelData>1 2 3</ChannelData></Spectrum>"
      "<Spectrum id=\"Background\"><LiveTimeDuration>PT8S</LiveTimeDuration><ChannelData>4 5 6 7</ChannelData>"
      "</Spectrum></RadMeasurement></RadInstrumentData>";
  // The list has one line for each spectrum, in file order, and the position in it is the number
  // by which a spectrum is chosen.
  const std::vector<std::string> lines = spectrum::n42_record_lines(bytes_of(xml));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("Background"), std::string::npos);
  EXPECT_NE(lines[1].find("Live=8 sec"), std::string::npos);

  testing_support::TempDir dir;
  model::Spectrum s;
  s.path = dir.write("two.n42", xml);
  spectrum::ReadOptions options;
  std::vector<std::string> offered;
  // Keeps a copy of the offered lines to compare them with the list made directly from the bytes.
  // The answer counts from 0, so 1 picks the second spectrum, which the page then shows as
  // "Spectrum 2 of 2".
  options.choose_record = [&](const std::vector<std::string>& l) -> std::optional<int> {
    offered = l;
    return 1;
  };
  ASSERT_EQ(spectrum::read_spectrum(s, model::type_n42, options), ReadStatus::read);
  EXPECT_EQ(offered, lines);
  EXPECT_EQ(s.channels, 4);
  EXPECT_EQ(s.counts[3], 7u);
  // The live time belongs to the chosen spectrum, PT8S and not the PT9S of the first, whereas the
  // true time comes from the measurement around both.
  EXPECT_EQ(s.header.live_time_cs(), 800);
  EXPECT_EQ(s.header.true_time_cs(), 1000);  // the measurement's real time
  // This start has no zone, so it is taken as local time and compared field by field.
  EXPECT_EQ(calendar(s.header.start_time()), (std::vector<int>{2020, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(has_line(page_texts(s), "Spectrum 2 of 2"));

  // An empty answer means that the user chose nothing. The read ends as cancelled, and the
  // spectrum loaded before, with its 4 channels, stays in place.
  options.choose_record = [](const std::vector<std::string>&) -> std::optional<int> { return std::nullopt; };
  EXPECT_EQ(spectrum::read_spectrum(s, model::type_n42, options), ReadStatus::cancelled);
  EXPECT_EQ(s.channels, 4);
}

TEST(Csv, ColumnsAreToldFromTheHeaderOrTheNumbers) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::uint32_t> counts;
    bool calibrated;
    float e0, e1;
  };
  // Without a header the first of two columns is judged by its numbers: 0, 1, 2 are channels and
  // give no calibration, while 1.0, 1.5, 2.0 are energies and give offset 1.0 and gain 0.5. Where
  // there are names, they decide over position, as in the file with the counts first. Comma and
  // semicolon both work as separators.
  const Case cases[] = {
      {"counts alone", "5\n6\n7\n", {5, 6, 7}, false, 0, 0},
      {"channel and counts", "0,5\n1,6\n2,7\n", {5, 6, 7}, false, 0, 0},
      {"energy and counts (PeakEasy)", "Energy, Data  \n1.0, 5\n1.5, 6\n2.0, 7\n", {5, 6, 7}, true, 1.0f, 0.5f},
      {"energy and counts without a header", "1.0,5\n1.5,6\n2.0,7\n", {5, 6, 7}, true, 1.0f, 0.5f},
      {"three columns", "Channel;Energy (keV);Counts\n0;2;9\n1;4;8\n2;6;7\n", {9, 8, 7}, true, 2.0f, 2.0f},
      {"counts first by name", "counts,channel\n3,0\n4,1\n", {3, 4}, false, 0, 0},
      {"real counts are rounded", "Channel,Counts\n0,2.6\n1,0.4\n", {3, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
    ASSERT_EQ(spectrum::parse_csv(bytes_of(c.text), "x.csv", p), ReadStatus::read);
    // The number of channels is the number of data rows; a header row does not count.
    ASSERT_EQ(p.channels, static_cast<int>(c.counts.size()));
    EXPECT_EQ(std::vector<std::uint32_t>(p.counts.begin(), p.counts.begin() + p.channels), c.counts);
    if (c.calibrated) {
      EXPECT_NEAR(p.header.energy_offset(), c.e0, 1e-5);
      EXPECT_NEAR(p.header.energy_gain(), c.e1, 1e-5);
      EXPECT_EQ(p.header.calibration_order(), 0);  // a straight line: no E2
    } else {
      EXPECT_EQ(p.header.energy_gain(), 0.0f);
    }
  }
}

// --- bad files ------------------------------------------------------------------

TEST(TextFormats, BadFilesLoadNothingAndSayWhy) {
  // For a malformed file, problem must appear in the message. For the not_readable cases it stays
  // empty, as their messages are not looked at here.
  struct Case {
    const char* name;
    int type;
    std::string text;
    ReadStatus status;
    const char* problem;  // part of the message's second line
  };
  // Opens the two outer elements, and each case adds its own content and closing tags. The broken
  // XML case leaves them open on purpose.
  const std::string n42_head = "<RadInstrumentData xmlns=\"http://physics.nist.gov/N42/2011/N42\"><RadMeasurement>";
  const Case cases[] = {
      {"SPE truncated", model::type_spe_text, "$SPEC_ID:\nx\n$DATA:\n0 9\n1\n2\n3\n", ReadStatus::malformed,
       "$DATA holds 3 of the 10 counts it states"},
      {"SPE without $DATA", model::type_spe_text, "$SPEC_ID:\nx\n$MEAS_TIM:\n1 1\n", ReadStatus::malformed,
       "no $DATA section"},
      {"SPE with a word among the counts", model::type_spe_text, "$DATA:\n0 2\n1\nseven\n3\n", ReadStatus::malformed,
       "is not a number"},
      {"SPE with a reversed range", model::type_spe_text, "$DATA:\n9 2\n1\n", ReadStatus::malformed,
       "unusable channel range"},
      {"SPE stating too many channels", model::type_spe_text, "$DATA:\n0 20000\n1\n", ReadStatus::malformed,
       "more than 16384"},
      {"not an SPE", model::type_spe_text, "hello\n$DATA:\n0 0\n1\n", ReadStatus::not_readable, ""},
      {"XML that is not N42", model::type_n42, "<?xml version=\"1.0\"?><svg><g/></svg>", ReadStatus::not_readable, ""},
      {"broken XML", model::type_n42, n42_head + "<Spectrum><ChannelData>1 2", ReadStatus::not_readable, ""},
      {"N42 without ChannelData", model::type_n42, n42_head + "</RadMeasurement></RadInstrumentData>",
       ReadStatus::malformed, "no spectrum with ChannelData"},
      {"N42 with a word among the counts", model::type_n42,
       n42_head + "<Spectrum><ChannelData>1 x 3</ChannelData></Spectrum></RadMeasurement></RadInstrumentData>",
       ReadStatus::malformed, "not a number"},
      {"N42 counted zeroes past the buffer", model::type_n42,
       n42_head +
           "<Spectrum><ChannelData compressionCode=\"CountedZeroes\">0 99999</ChannelData></Spectrum>"
           "</RadMeasurement></RadInstrumentData>",
       ReadStatus::malformed, "counted zeroes"},
      {"N42 counted zeroes beyond any integer", model::type_n42,
       n42_head +
           "<Spectrum><ChannelData compressionCode=\"CountedZeroes\">0 3e42</ChannelData></Spectrum>"
           "</RadMeasurement></RadInstrumentData>",
       ReadStatus::malformed, "counted zeroes"},
      {"CSV with a word", model::type_csv, "Channel,Counts\n0,5\n1,five\n", ReadStatus::malformed,
       "line 3 holds a field that is not a number"},
      {"CSV with a short row", model::type_csv, "0,5\n1\n", ReadStatus::malformed, "line 2 has 1 fields, not 2"},
      {"CSV with a negative count", model::type_csv, "Channel,Counts\n0,5\n1,-2\n", ReadStatus::malformed,
       "negative count"},
      {"CSV with only a header", model::type_csv, "Energy,Counts\n", ReadStatus::malformed, "no channel rows"},
      {"text that is no CSV", model::type_csv, "Dear reader,\nthis is a letter.\n", ReadStatus::not_readable, ""},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Spectrum s;
    // Values of an earlier spectrum, which must survive every one of these files, including those
    // that fail only after some counts have been parsed.
    s.counts[1] = 77;
    s.channels = 1234;
    s.title = "old";
    s.path = dir.write("bad.file", c.text);
    platform::MessageRecorder rec;
    EXPECT_EQ(spectrum::read_spectrum(s, c.type), c.status);
    EXPECT_EQ(s.counts[1], 77u);
    EXPECT_EQ(s.channels, 1234);
    EXPECT_EQ(s.title, "old");
    EXPECT_FALSE(s.has_header);
    if (c.status == ReadStatus::malformed) {
      // Exactly one message is allowed, so the parser and the common reading procedure must not
      // both report the same file.
      ASSERT_EQ(rec.messages().size(), 1u);
      EXPECT_EQ(rec.messages()[0].kind, platform::message_error);
      const std::string& text = rec.messages()[0].text;
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // test for the beginning of the message. The reason follows on a second line in parentheses.
      EXPECT_EQ(text.rfind("File 'bad.file' holds no " + spectrum::type_name(c.type) + " spectrum!\n(", 0), 0u)
          << text;
      EXPECT_NE(text.find(c.problem), std::string::npos) << text;
    }
  }
}

// --- writing and reading back -------------------------------------------------------

TEST(TextFormats, EveryWriterIsReadBackIdentically) {
  model::Spectrum s;
  s.type = model::type_ortec;
  s.has_header = true;
  s.channels = 2048;
  // The factor spreads the counts over 0 to 5002 so that neighbouring channels differ and a
  // shifted channel is noticed. Channel 5 becomes 4000004574, more than a signed 32-bit number
  // holds, to catch a writer or reader that uses one.
  for (int c = 0; c < s.channels; ++c) s.counts[c] = static_cast<std::uint32_t>((c * 7919) % 5003 + (c == 5 ? 4000000000u : 0));
  s.header.set_live_time_cs(84142);
  s.header.set_true_time_cs(84951);
  // Built from local calendar fields, since a start written without a zone is read back as local
  // time.
  s.header.set_start_time(spectrum::local_seconds(2014, 1, 12, 15, 12, 28));
  s.header.set_energy_offset(-0.21f);
  s.header.set_energy_gain(0.71899293f);
  s.header.set_energy_e2(2.9858e-7f);
  s.header.set_calibration_order(2);
  // The CHN calibration lives in the trailer part: a text SPE is the simplest
  // source that carries every field, so write one first and start from it.
  s.type = model::type_spe_text;
  spectrum::TextFormatPart part;
  part.title = "Lake sediment 12";
  part.remark = "DET# 2";
  part.has_width = true;
  part.width = {2.5, 0.0005, 0.0};
  // Title, remark and width calibration have no place in the common header used here, so they
  // travel in the format's own part, stored as bytes.
  s.format_header = part.bytes();
  s.title = "Lake sediment 12";
  ASSERT_TRUE(model::roi_insert(s.rois, 100, 120));

  testing_support::TempDir dir;
  // The writers share one signature and can be called through a pointer. The three flags say what
  // a format is able to carry, so the checks for the rest are left out or turned round.
  struct Case {
    const char* name;
    int type;
    bool (*write)(const std::string&, const model::Spectrum&);
    bool times, width, rois;
  };
  const Case cases[] = {
      {"text SPE", model::type_spe_text, spectrum::write_spe_text_file, true, true, true},
      {"N42", model::type_n42, spectrum::write_n42_file, true, true, false},
      {"CSV", model::type_csv, spectrum::write_csv_file, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string("out.") + c.name);
    ASSERT_TRUE(c.write(path, s));
    model::EnergyCalibration energy;
    model::WidthCalibration width;
    const model::Spectrum r = read_as(path, c.type, &energy, &width);
    ASSERT_EQ(r.channels, s.channels);
    // ASSERT ends the test at the first wrong channel; with EXPECT a shift by one would print up
    // to 2048 failures.
    for (int ch = 0; ch < s.channels; ++ch) ASSERT_EQ(r.counts[ch], s.counts[ch]) << "channel " << ch;
    // CSV keeps energies, not coefficients: they come back from the fitted
    // quadratic, to the printed digits; the other formats keep the coefficients.
    const bool refitted = c.type == model::type_csv;
    // A tolerance of 0 asks for the very same float, so the text formats have to print enough
    // digits; nine significant ones are enough for any float.
    EXPECT_NEAR(r.header.energy_offset(), s.header.energy_offset(), refitted ? 1e-5 : 0.0);
    EXPECT_NEAR(r.header.energy_gain(), s.header.energy_gain(), refitted ? 1e-8 : 0.0);
    EXPECT_NEAR(r.header.energy_e2(), s.header.energy_e2(), refitted ? 1e-12 : 0.0);
    EXPECT_EQ(r.header.calibration_order(), 2);
    if (c.times) {
      EXPECT_EQ(r.header.live_time_cs(), s.header.live_time_cs());
      EXPECT_EQ(r.header.true_time_cs(), s.header.true_time_cs());
      EXPECT_EQ(r.header.start_time(), s.header.start_time());
      EXPECT_EQ(r.title, "Lake sediment 12");
    }
    const spectrum::TextFormatPart back = spectrum::TextFormatPart::from(r.format_header);
    // Checked for each format, because one without a width calibration must come back without one
    // and not with zeroes that look like one.
    EXPECT_EQ(back.has_width, c.width);
    if (c.width) {
      EXPECT_NEAR(back.width[0], 2.5, 1e-4);
      EXPECT_NEAR(back.width[1], 0.0005, 1e-7);
    }
    // The region 100-120 comes back only from the text SPE. The other two must give an empty table
    // and not an invented region.
    EXPECT_EQ(r.rois.used_count(), c.rois ? 1 : 0);
  }
}

// --- the real files --------------------------------------------------------------

// Copies of one measurement in several formats give the same channels, counts,
// times, start and calibration.
TEST(TextFormats, CopiesOfOneMeasurementAgree) {
  // The reference is read as a CHN file each time and the copy by its own reader. Times are
  // compared only where the copy carries them, which the CSV does not.
  struct Case {
    const char* reference;  // CHN
    const char* copy;
    int type;
    bool times;
  };
  const Case cases[] = {
      {"becquerel/Alcatraz14.CHN", "becquerel/Alcatraz14.n42", model::type_n42, true},
      {"becquerel/Alcatraz14.CHN", "becquerel/Alcatraz14.csv", model::type_csv, false},
      {"becquerel/Mendocino_07-10-13_Acq-10-10-13.CHN", "becquerel/Mendocino_07-10-13_Acq-10-10-13.Spe",
       model::type_spe_text, true},
      {"becquerel/1110C_NAA_cave_pottery.CHN", "becquerel/1110C_NAA_cave_pottery.Spe", model::type_spe_text, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    KORVALIN_REQUIRE_SHARED_DATA(testing_support::shared_data(std::string("spectra/") + c.copy));
    const model::Spectrum a = read_as(testing_support::shared_data(std::string("spectra/") + c.reference), model::type_ortec);
    const model::Spectrum b = read_as(testing_support::shared_data(std::string("spectra/") + c.copy), c.type);
    ASSERT_EQ(a.channels, b.channels);
    // The sum goes through channel_count, the loop below through the raw buffer, so both ways of
    // access have to agree between the two files.
    EXPECT_EQ(sum_of(a), sum_of(b));
    for (int ch = 0; ch < a.channels; ++ch) ASSERT_EQ(a.counts[ch], b.counts[ch]) << "channel " << ch;
    if (c.times) {
      EXPECT_EQ(a.header.live_time_cs(), b.header.live_time_cs());
      // The values are hundredths of a second, so the 2 allowed here is one tick of 20 ms.
      EXPECT_NEAR(a.header.true_time_cs(), b.header.true_time_cs(), 2);  // CHN keeps 20 ms ticks
      EXPECT_EQ(a.header.start_time(), b.header.start_time());
    }
    // The coefficients need some room because those of the CSV copy are fitted from its energy
    // column and not stored in the file.
    EXPECT_NEAR(a.header.energy_offset(), b.header.energy_offset(), 1e-5);
    EXPECT_NEAR(a.header.energy_gain(), b.header.energy_gain(), 1e-7);
  }
}

TEST(TextFormats, HeaderPagesShowWhatTheFileHolds) {
  KORVALIN_REQUIRE_SHARED_DATA(testing_support::shared_data("spectra/becquerel/1110C_NAA_cave_pottery.Spe"));
  const model::Spectrum spe =
      read_as(testing_support::shared_data("spectra/becquerel/1110C_NAA_cave_pottery.Spe"), model::type_spe_text);
  // The page number depends on the format: 22 for the text SPE here and 23 for N42 below.
  EXPECT_EQ(spectrum::header_page(spe).number, 22);
  const std::vector<std::string> lines = page_texts(spe);
  // The numbers are set in fixed columns. A minus sign takes the place of the blank after the
  // colon, so a negative E2 is as wide as a positive one.
  for (const char* want : {"Live=16543 sec", "True=16557 sec", "COLLECTED AT", "12:54:27", "04-25-2017", "ENERGY",
                           "E0:  -0.0351", "E1:   0.1828", "E2:-6.866e-10", "WIDTH (ch)", "A:   4.7149",
                           "C:-2.506e-08", "MIN:          0"})
    EXPECT_TRUE(has_line(lines, want)) << want;
  // This sentence stands in the file itself as its title and is shown like any other, not treated
  // as a missing title.
  EXPECT_EQ(spe.title, "No sample description was entered.");
  // Its 15 regions of interest come with it.
  EXPECT_EQ(spe.rois.used_count(), 15);

  const model::Spectrum n42 = read_as(testing_support::shared_data("spectra/becquerel/Alcatraz14.n42"), model::type_n42);
  EXPECT_EQ(spectrum::header_page(n42).number, 23);
  // The quadratic term is printed with an exponent, as about 3e-7 would read as zero in the four
  // decimals used for E0 and E1.
  EXPECT_TRUE(has_line(page_texts(n42), "E2: 2.986e-07"));
  EXPECT_EQ(n42.title, "PeakEasy Output");
}

}  // namespace
