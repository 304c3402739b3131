// The CNF block reader, the converter gutil and the Genie-PC reader that runs it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "fixture_bytes.h"
#include "platform/report_message.h"
#include "spectrum/cnf_file.h"
#include "spectrum/converter.h"
#include "spectrum/file_bytes.h"
#include "spectrum/header_text.h"
#include "spectrum/read_genie.h"
#include "spectrum/read_spectrum.h"
#include "support/temp_dir.h"

namespace {

using spectrum::CnfSpectrum;
using spectrum::CnfStatus;
using spectrum::ReadStatus;

// The converter built alongside the tests, run here both directly through run() and by the
// Genie-PC reader as options.converter. The path rests on the build defining KORVALIN_BIN_DIR.
const std::string gutil = std::string(KORVALIN_BIN_DIR) + "/gutil";

// A failed read is recorded by EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with whatever b holds, so a failure here may be followed by
// failures of the parser.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::vector<std::uint8_t> b;
  EXPECT_EQ(spectrum::read_file_bytes(path, b, 1u << 26), spectrum::FileReadStatus::read) << path;
  return b;
}

// gmtime_r rather than localtime_r, so that the text does not depend on the time zone of the
// machine running the tests. The result has 19 characters for a four-digit year and fits the
// buffer with its ending zero.
std::string utc_text(long long seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

TEST(CnfFile, RealFilesGiveCountsTimesAndCalibration) {
  struct Case {
    const char* file;
    int channels;
    double sum;
    bool times;
    double live, real;
    // An empty text stands for a start time of 0; see the comparison below.
    const char* start;
    double a0, a1;
    const char* title;
  };
  const Case cases[] = {
      {"xylib/SMP00011.CNF", 8192, 430160, true, 53.17, 60.00, "2011-09-08 08:04:38", 0.045434, 0.25, ""},
      {"xylib/background_8.CNF", 8192, 17714, true, 160.84, 161.10, "2015-11-20 00:05:36", -0.31231, 0.795035,
       "InSitu LIBNA"},
      {"becquerel/01122014152731-GT01122014182338-GA37.4963000N-GO122.4633000W.cnf", 4096, 683658, true, 841.42,
       849.51, "2014-01-12 15:12:28", -0.209713, 0.718993, "Sample title."},
      // Newer layout: the spectrum block first, no times stored.
      {"becquerel/2025-11-11_17-43-19-121196.cnf", 4096, 31320, false, 0, 0, "", 0.0, 0.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CnfSpectrum cnf;
    // ASSERT leaves the whole test, not just this row: the files after a failing one are not
    // tried.
    ASSERT_EQ(spectrum::parse_cnf(file_bytes(testing_support::shared_data(std::string("spectra/") + c.file)), cnf),
              CnfStatus::ok);
    EXPECT_EQ(static_cast<int>(cnf.counts.size()), c.channels);
    // The stated and the delivered channel counts agree for a whole file. They are separate fields
    // because a refused file can still state its size, as the cut file in the Gutil tests does.
    EXPECT_EQ(cnf.channels_stated, c.channels);
    // A double holds whole numbers exactly up to 2^53, far above the largest sum here (683,658),
    // so the exact comparison below is sound.
    double sum = 0;
    for (std::uint32_t v : cnf.counts) sum += v;
    EXPECT_EQ(sum, c.sum);
    EXPECT_EQ(cnf.has_times, c.times);
    EXPECT_NEAR(cnf.live_time, c.live, 1e-3);
    EXPECT_NEAR(cnf.real_time, c.real, 1e-3);
    // A start of 0 means no start was stored. Without this case utc_text would give 1970-01-01
    // 00:00:00 and the row without times would fail.
    EXPECT_EQ(cnf.start == 0 ? std::string() : utc_text(cnf.start), c.start);
    EXPECT_TRUE(cnf.has_energy);
    EXPECT_NEAR(cnf.energy[0], c.a0, 1e-4);
    // The slope is held closer than the offset because its error grows with the channel: 1e-6 over
    // 8192 channels is already about 0.008 keV.
    EXPECT_NEAR(cnf.energy[1], c.a1, 1e-6);
    EXPECT_EQ(cnf.energy_unit, "keV");
    EXPECT_EQ(cnf.title, c.title);
  }
}

// The CHN copy made by another program holds CNF count k in channel k + 1: that
// program numbers the first CNF count 1 (as the Genie calibration does, since the
// copy keeps the calibration unchanged).
TEST(CnfFile, HalfMoonBayCountsEqualThoseOfItsChnCopyOneChannelLater) {
  CnfSpectrum cnf;
  ASSERT_EQ(spectrum::parse_cnf(file_bytes(testing_support::shared_data(
                                    "spectra/becquerel/01122014152731-GT01122014182338-GA37.4963000N-GO122.4633000W.cnf")),
                                cnf),
            CnfStatus::ok);
  // The CHN side goes through the complete reader while the CNF side is parsed directly, so the
  // CNF counts compared are those of the file, with no channels cleared by the Genie-PC reader.
  model::Spectrum chn;
  chn.path = testing_support::shared_data("spectra/becquerel/01122014152731-GT01122014182338-GA37.CHN");
  ASSERT_EQ(spectrum::read_spectrum(chn, model::type_ortec), ReadStatus::read);
  // Must hold before the loop, which indexes cnf.counts up to 4094 without a check.
  ASSERT_EQ(cnf.counts.size(), 4096u);
  EXPECT_EQ(chn.counts[0], 0u);
  // The last pair is CNF 4094 with CHN 4095. ASSERT stops at the first difference; a shift by one
  // channel would otherwise print thousands of failures.
  for (int c = 0; c + 1 < 4096; ++c) ASSERT_EQ(cnf.counts[c], chn.counts[c + 1]) << "CNF channel " << c;
  // Count 4095 has no channel left in the copy after the shift. It is 0, so the copy lost nothing
  // and the comparison covers the whole measurement.
  EXPECT_EQ(cnf.counts[4095], 0u);
}

TEST(CnfFile, MalformedFiles) {
  // The directory entry at 0x70 names a block and the offset at 0x7A leads to it; the block at
  // 0x800 repeats the same identifier. The entry is consistent, so the parser gets as far as
  // finding that no spectrum block exists.
  fixture::FileBytes directory_only(0x900);
  directory_only.u32(0x70, 0x00012000).u32(0x7A, 0x800).u32(0x800, 0x00012000).u16(0x810, 0x30);
  fixture::FileBytes pointing_outside(0x900);
  // The offset lies far beyond the 0x900 bytes of the file, and so close to the largest signed
  // 32-bit value that adding 0x10 to it in that type would overflow. A bounds check must not wrap
  // round here.
  pointing_outside.u32(0x70, 0x00012005).u32(0x7A, 0x7FFFFFF0);
  fixture::FileBytes spectrum_beyond_end(0xB00);
  // A spectrum block stating 16,384 channels with room for 64: refused.
  spectrum_beyond_end.u32(0x70, 0x00012005).u32(0x7A, 0x800).u32(0x800, 0x00012005).u16(0x810, 0x30);
  // The counts start at 0x800 + 0x30 + 0x1D0 = 0xA00, which leaves 0x100 bytes, or 64 counts of
  // four bytes, before the end at 0xB00. The stated 16,384 channels would need 65,536 bytes.
  spectrum_beyond_end.u16(0x828, 0x1D0).u16(0x82A, 16384);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    CnfStatus status;
    std::size_t channels;
  };
  // The 100-byte file ends before 0x70, where the directory entry of the other fixtures stands, so
  // it also tests that the parser checks the length before reading there.
  const Case cases[] = {
      {"empty", {}, CnfStatus::not_cnf, 0},
      {"short", std::vector<std::uint8_t>(100, 0x20), CnfStatus::not_cnf, 0},
      {"no blocks", std::vector<std::uint8_t>(0x2000, 0), CnfStatus::not_cnf, 0},
      {"acquisition block but no spectrum", directory_only.b, CnfStatus::no_spectrum, 0},
      {"directory offset outside the file", pointing_outside.b, CnfStatus::not_cnf, 0},
      {"spectrum block cut short", spectrum_beyond_end.b, CnfStatus::cut_short, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CnfSpectrum cnf;
    EXPECT_EQ(spectrum::parse_cnf(c.bytes, cnf), c.status);
    // Each refused file must leave counts empty: a caller never gets part of a spectrum along with
    // an error status.
    EXPECT_EQ(cnf.counts.size(), c.channels);
  }
}

// Gives the exit code, or -100 when the process could not be started. An exit status lies between
// 0 and 255, so -100 cannot be mistaken for one of the gutil codes.
int run(const std::vector<std::string>& argv) {
  const platform::ProcessResult r = platform::run_process(argv);
  return r.started ? r.exit_code : -100;
}

TEST(Gutil, WritesTheCountsOrFailsWithItsExitCode) {
  testing_support::TempDir dir;
  const std::string cnf = testing_support::shared_data("spectra/xylib/SMP00011.CNF");
  const std::string out = dir.file("out.bin");
  ASSERT_EQ(run({gutil, cnf, out}), spectrum::gutil_ok);
  const std::string written = testing_support::read_file(out);
  // Four bytes for each of the 8192 channels, with no header before them. This length also sets
  // how many bytes the comparison below takes from the parsed counts, so it is asserted first.
  ASSERT_EQ(written.size(), 4u * 8192);
  CnfSpectrum parsed;
  ASSERT_EQ(spectrum::parse_cnf(file_bytes(cnf), parsed), CnfStatus::ok);
  EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(spectrum::cnf_counts_bytes(parsed).data()), written.size()));

  // The same output name serves the two runs whose input is unusable, so the single check at the
  // end shows that neither of them created the file.
  const std::string text = dir.write("notes.cnf", "not a spectrum");
  const std::string no_output = dir.file("none.bin");
  EXPECT_EQ(run({gutil, text, no_output}), spectrum::gutil_not_cnf);
  EXPECT_EQ(run({gutil, dir.file("missing.cnf"), no_output}), spectrum::gutil_cannot_read);
  EXPECT_EQ(run({gutil, cnf}), spectrum::gutil_usage);
  // The parent directory does not exist, so the output cannot be created although the input is a
  // good CNF file.
  EXPECT_EQ(run({gutil, cnf, dir.file("no/such/dir/out.bin")}), spectrum::gutil_cannot_write);
  EXPECT_FALSE(std::filesystem::exists(no_output));
}

TEST(Gutil, RefusesACutShortFileAndAnOutputThatIsTheInput) {
  testing_support::TempDir dir;
  const std::vector<std::uint8_t> whole = file_bytes(testing_support::shared_data("spectra/xylib/SMP00011.CNF"));
  // The file cut inside its spectrum block (it ends with the counts): the
  // shortest cut that is not read whole is refused as cut short.
  CnfSpectrum parsed;
  // Four bytes, one count, go at a time until the parser stops saying ok. The limit of 0x900 bytes
  // ends the loop if it never does, and the assertion that follows then fails instead of the loop
  // running on.
  std::vector<std::uint8_t> cut = whole;
  while (cut.size() > 0x900 && spectrum::parse_cnf(cut, parsed) == CnfStatus::ok) cut.resize(cut.size() - 4);
  ASSERT_EQ(spectrum::parse_cnf(cut, parsed), CnfStatus::cut_short);
  // The stated size survives the refusal, so it can be told how much the file should have held.
  EXPECT_EQ(parsed.channels_stated, 8192);
  const std::string cut_path = dir.write_bytes("cut.cnf", cut);
  EXPECT_EQ(run({gutil, cut_path, dir.file("cut.bin")}), spectrum::gutil_cut_short);
  EXPECT_FALSE(std::filesystem::exists(dir.file("cut.bin")));

  // The output named as the input, also through a symbolic link and a hard
  // link: refused, the input untouched.
  const std::string in = dir.write_bytes("in.cnf", whole);
  std::filesystem::create_symlink(in, dir.file("link.cnf"));
  std::filesystem::create_hard_link(in, dir.file("hard.cnf"));
  // Four names of one file. Comparing the path texts would catch the first alone, and resolving
  // links would still miss the hard link, which is an equal name for the same file; the identity
  // of the file itself has to be compared.
  for (const std::string& out : {in, dir.file("link.cnf"), dir.file("hard.cnf"), dir.path().string() + "/./in.cnf"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(run({gutil, in, out}), spectrum::gutil_same_file);
    // Read again after each run: a converter that opened its output before noticing the clash
    // would have emptied its own input.
    EXPECT_EQ(file_bytes(in), whole);
  }
  // The reader's message for a cut-short file.
  model::Spectrum s;
  s.path = cut_path;
  spectrum::ReadOptions options;
  options.converter = gutil;
  // Must exist before the read to collect its messages. Comparing the whole list also shows that
  // there is one message and no second, more general one.
  platform::MessageRecorder rec;
  EXPECT_EQ(spectrum::read_spectrum(s, model::type_geniepc, options), ReadStatus::converter_failed);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"The CNF file is cut short: its spectrum is incomplete!"});
}

TEST(GeniePcReader, RunsTheConverterAndTakesEveryCountItWrote) {
  const std::string cnf_path = testing_support::shared_data("spectra/xylib/SMP00011.CNF");
  CnfSpectrum cnf;
  ASSERT_EQ(spectrum::parse_cnf(file_bytes(cnf_path), cnf), CnfStatus::ok);
  // The dual option halves the channel number reported, 8192 to 4096, but all 8192 counts the
  // converter wrote must still be in the buffer. That is why the count loops below run to 8192 in
  // both rounds.
  for (bool dual : {false, true}) {
    SCOPED_TRACE(dual ? "dual option" : "single");
    model::Spectrum s;
    model::reset_spectrum(s, dual, model::type_geniepc);
    s.path = cnf_path;
    model::EnergyCalibration energy;
    spectrum::ReadOptions options;
    options.converter = gutil;
    options.energy = &energy;
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_geniepc, options), ReadStatus::read);
    EXPECT_EQ(s.channels, dual ? 4096 : 8192);
    // The reader clears the first twelve channels, 0 to 11, whatever the file holds there;
    // comparison with the parsed file can start at channel 12.
    for (int c = 0; c < 12; ++c) EXPECT_EQ(s.counts[c], 0u);
    for (int c = 12; c < 8192; ++c) ASSERT_EQ(s.counts[c], cnf.counts[c]) << "channel " << c;
    // The file has no title; its times, start and calibration come through the
    // converter's header output.
    EXPECT_EQ(s.header.title(), "Genie-PC spectrum");
    EXPECT_EQ(s.title, "Genie-PC spectrum");
    EXPECT_EQ(s.header.tag_number(), 1);
    // Times are kept in hundredths of a second: 53.17 s is 5317.
    EXPECT_EQ(s.header.live_time_cs(), 5317);
    EXPECT_EQ(s.header.true_time_cs(), 6000);
    // The clock reading must be the one utc_text gives for this file, 08:04:38, on a machine in
    // whatever time zone. std::tm counts years from 1900 and months from 0, hence the additions.
    const std::tm start = spectrum::local_time_of(s.header.start_time());
    EXPECT_EQ(std::vector<int>({start.tm_year + 1900, start.tm_mon + 1, start.tm_mday, start.tm_hour, start.tm_min,
                                start.tm_sec}),
              std::vector<int>({2011, 9, 8, 8, 4, 38}));
    // Genie's channel c is our channel c - 1: E0 = A0 + A1 + A2, E1 = A1 + 2*A2.
    EXPECT_NEAR(s.header.energy_gain(), cnf.energy[1] + 2.0 * cnf.energy[2], 1e-6);
    // Putting c + 1 into A0 + A1*x + A2*x^2 gives (A0 + A1 + A2) + (A1 + 2*A2)*c + A2*c^2. With A0
    // = 0.045434, A1 = 0.25 and A2 taken as 0, channel 0 lies at 0.295434 keV.
    EXPECT_NEAR(s.header.energy_offset(), cnf.energy[0] + cnf.energy[1] + cnf.energy[2], 1e-5);
    const double gain = s.header.energy_gain(), offset = s.header.energy_offset();
    // The expected value is the line E = offset + gain * c solved for c, which ties the structure
    // handed out through options.energy to the header's own gain and offset.
    EXPECT_NEAR(energy.c1, (energy.e1 - offset) / gain, 1e-6);  // the file's calibration handed over
    const spectrum::HeaderPage page = spectrum::header_page(s);
    // The wanted texts are looked up in any order, as the layout is not the point here. The page
    // shows whole seconds, 53 for 5317 hundredths, and the date with the month first.
    std::vector<std::string> texts;
    for (const spectrum::PageLine& l : page.lines) texts.push_back(l.text);
    for (const char* want : {"Live=53 sec", "True=60 sec", "COLLECTED AT", "08:04:38", "09-08-2011", "ENERGY",
                             "NO WIDTH"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
}

// The CHN copy of a Genie file that another program made keeps the Genie
// coefficients and moves count k to channel k + 1: read here, both give the same
// energy for the same count, the same times and the same start.
TEST(GeniePcReader, AgreesWithTheChnCopyOfTheSameMeasurement) {
  const std::string dir = testing_support::shared_data("spectra/becquerel/");
  model::Spectrum cnf, chn;
  model::EnergyCalibration cnf_energy, chn_energy;
  spectrum::ReadOptions options;
  options.converter = gutil;
  cnf.path = dir + "01122014152731-GT01122014182338-GA37.4963000N-GO122.4633000W.cnf";
  chn.path = dir + "01122014152731-GT01122014182338-GA37.CHN";
  options.energy = &cnf_energy;
  ASSERT_EQ(spectrum::read_spectrum(cnf, model::type_geniepc, options), ReadStatus::read);
  // The options are shared by both reads, so the target has to be switched in between; otherwise
  // the second calibration would replace the first and the energies below would be compared with
  // themselves.
  options.energy = &chn_energy;
  ASSERT_EQ(spectrum::read_spectrum(chn, model::type_ortec, options), ReadStatus::read);
  EXPECT_EQ(cnf.channels, chn.channels);
  EXPECT_EQ(cnf.header.live_time_cs(), chn.header.live_time_cs());
  EXPECT_NEAR(cnf.header.true_time_cs(), chn.header.true_time_cs(), 2);  // CHN keeps 20 ms ticks
  EXPECT_EQ(cnf.header.start_time(), chn.header.start_time());
  int same = 0;
  // Starts at 12 because the reader clears the channels below it, and ends at channels - 2 so that
  // k + 1 stays inside the spectrum. That makes channels - 13 pairs, 4083 for 4096 channels.
  for (int k = 12; k + 1 < cnf.channels; ++k) same += cnf.counts[k] == chn.counts[k + 1];
  EXPECT_EQ(same, cnf.channels - 13);
  // Points low, middle and high in the spectrum, so that a wrong slope shows as well as a wrong
  // offset. One channel is about 0.72 keV wide, so an error of one channel is far outside the
  // tolerance.
  for (int k : {500, 2000, 3500}) {
    const model::EnergyValue a = model::energy_of(cnf_energy, k, 0.0);
    const model::EnergyValue b = model::energy_of(chn_energy, k + 1, 0.0);
    EXPECT_NEAR(a.energy, b.energy, 0.01) << "count " << k;  // the CHN copy rounds E0 to 0.01 keV
  }
}

TEST(GeniePcReader, ConverterFailuresAreReportedAndLoadNothing) {
  testing_support::TempDir dir;
  const std::string text = dir.write("notes.cnf", "not a spectrum");
  struct Case {
    const char* name;
    std::string converter, file;
    std::string message;
  };
  // The messages name the converter without its directory and end with the system's own error
  // text. The file "plain" exists but has no execute permission, which separates the second row
  // from the first.
  const Case cases[] = {
      {"converter missing", dir.file("nope"), testing_support::shared_data("spectra/xylib/SMP00011.CNF"),
       "Cannot run the spectrum converter 'nope': No such file or directory!"},
      {"converter is not a program", dir.write("plain", "text"), testing_support::shared_data("spectra/xylib/SMP00011.CNF"),
       "Cannot run the spectrum converter 'plain': Permission denied!"},
      {"file is no CNF", gutil, text, "The file is not a CNF spectrum file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Spectrum s;
    // Marks to be found unchanged after the failure: the reader may not touch the spectrum already
    // loaded until it has a complete new one.
    s.counts[20] = 7;
    s.channels = 99;
    s.path = c.file;
    spectrum::ReadOptions options;
    options.converter = c.converter;
    platform::MessageRecorder rec;
    EXPECT_EQ(spectrum::read_spectrum(s, model::type_geniepc, options), ReadStatus::converter_failed);
    // ASSERT because the next line takes the first message, which an empty list would not have.
    ASSERT_EQ(rec.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(rec.messages()[0].kind, platform::message_error);
    EXPECT_EQ(s.counts[20], 7u);
    EXPECT_EQ(s.channels, 99);
    EXPECT_FALSE(s.has_header);
  }
}

TEST(GeniePcReader, OutputParsingLimitsAndClears) {
  struct Case {
    std::size_t bytes;
    int channels;
  };
  // Only whole four-byte counts are taken: 3 bytes give none, 7 give one and leave three over.
  // 80,000 bytes hold 20,000 counts and are limited to 16,384 channels.
  const Case cases[] = {{0, 0}, {3, 0}, {7, 1}, {4 * 20000, 16384}, {4 * 5, 5}};
  for (const Case& c : cases) {
    // Every byte is 1, so each whole count is 0x01010101 and not 0. In the 80,000-byte case a 0 in
    // channel 11 can therefore come only from the clearing.
    std::vector<std::uint8_t> out(c.bytes, 1);
    spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
    // Output without one whole count is no spectrum.
    ASSERT_EQ(spectrum::parse_genie_output(out, nullptr, p),
              c.channels == 0 ? ReadStatus::not_readable : ReadStatus::read);
    if (c.channels == 0) continue;
    EXPECT_EQ(p.channels, c.channels);
    EXPECT_EQ(p.counts[11], 0u);
  }
}

TEST(GeniePcReader, LeavesNoTemporaryFileBehind) {
  // Kept apart from dir, which holds notes.cnf: the test that the directory is empty would fail on
  // the input file itself.
  testing_support::TempDir temp;
  testing_support::TempDir dir;
  const std::string text = dir.write("notes.cnf", "not a spectrum");
  // One file that converts and one that fails, since the temporary output has to be removed on
  // both ways out of the reader. The status is ignored; the other tests check it.
  for (const std::string& file : {testing_support::shared_data("spectra/xylib/SMP00011.CNF"), text}) {
    SCOPED_TRACE(file);
    model::Spectrum s;
    s.path = file;
    spectrum::ReadOptions options;
    options.converter = gutil;
    options.temp_directory = temp.path().string();
    platform::MessageRecorder rec;
    (void)spectrum::read_spectrum(s, model::type_geniepc, options);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  }
}

}  // namespace
