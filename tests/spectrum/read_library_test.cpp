// Readers of the ASCII, TRELM library, Multi-ADC and M2D formats, and the
// compressed count data the library formats share.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_bytes.h"
#include "library_fixtures.h"
#include "platform/report_message.h"
#include "spectrum/compressed_counts.h"
#include "spectrum/header_text.h"
#include "spectrum/read_ascii.h"
#include "spectrum/read_m2d.h"
#include "spectrum/read_multiadc.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/read_trelm.h"
#include "support/temp_dir.h"

namespace {

using fixture::FileBytes;
using fixture::When;
using fixture::multiadc_file;
using fixture::trelm_library;
using spectrum::ParsedSpectrum;
using spectrum::ReadStatus;

// Copies the leading n counts for comparison with a short expected list. There is no range check:
// n must not exceed counts.size(), which is why callers assert a decoded length first.
std::vector<std::uint32_t> first(const std::vector<std::uint32_t>& counts, std::size_t n) {
  return {counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Passes each character on unchanged and adds no ending zero, so CR, LF and the 0x1A byte reach
// the parsers exactly as a file would hold them.
std::vector<std::uint8_t> text_bytes(const std::string& t) { return {t.begin(), t.end()}; }

// --- compressed counts ------------------------------------------------------

TEST(CompressedCounts, RebuildsRunningTotals) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> expected;
  };
  // The low two bits of a byte are its code, the upper six its value. 0x09 is code 1, value 2: a
  // difference of +2. 0x00 is code 0, value 0: the total repeated once, as the repeat count is the
  // value plus 1. 0x07 is code 3, value 1: a difference of -1. The totals are 2, 2, 1. Code 2 adds
  // six higher bits to the difference in progress: 0x09, 0x06 gives 2 + (1 << 6) = 66.
  const Case cases[] = {
      {"+2 stored before a repeat, repeat once, -1 at the end", {0x09, 0x00, 0x07}, {2, 2, 1}},
      {"a second six bits", {0x09, 0x06}, {66}},
      {"three groups of six bits", {0x05, 0x06, 0x0A}, {1 + (1 << 6) + (2 << 12)}},
      {"repeat 64 times", {0xFC}, std::vector<std::uint32_t>(64, 0)},
      {"differences in a row", {0x05, 0x05, 0x07}, {1, 2, 1}},
      {"negative total wraps as a 32-bit count", {0x07}, {0xFFFFFFFFu}},
      {"code 2 without a difference in progress is ignored", {0x06, 0x05}, {1}},
      {"empty data", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with a value no case expects, so a channel that was counted but not written shows up.
    // This matters for the 64 repeats of 0, which a zeroed buffer would pass unnoticed.
    std::vector<std::uint32_t> out(100, 12345);
    const int n = spectrum::expand_counts(c.data, out);
    // Asserted before first() copies that many counts, and the sole check that nothing beyond the
    // expected channels was produced.
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    EXPECT_EQ(first(out, c.expected.size()), c.expected);
  }
}

TEST(CompressedCounts, StopsWhenTheBufferIsFullAndDropsBitsBeyond32) {
  // Each 0xFC asks for 64 repeats, 128 together, but the buffer has three places: the decoder has
  // to stop inside the first byte and return the number written, not the number asked for.
  std::vector<std::uint32_t> out(3);
  EXPECT_EQ(spectrum::expand_counts(std::vector<std::uint8_t>{0xFC, 0xFC}, out), 3);
  // Six groups of six bits: the sixth lands at bit 30, of which only 2 bits fit.
  std::vector<std::uint32_t> one(1);
  // 0x05 starts with +1, the four 0x02 bytes add empty groups at bits 6, 12, 18 and 24, and 0x0E
  // puts 3 at bit 30. The last byte, 0xFE, would land at bit 36 and must be dropped; shifting a
  // 32-bit value that far is undefined in C++, so it cannot be left to the shift.
  const std::vector<std::uint8_t> wide = {0x05, 0x02, 0x02, 0x02, 0x02, 0x0E, 0xFE};
  ASSERT_EQ(spectrum::expand_counts(wide, one), 1);
  EXPECT_EQ(one[0], 1u + (3u << 30));
}

// --- ASCII ------------------------------------------------------------------

TEST(AsciiReader, ReadsTheChannelCountThenTheCounts) {
  struct Case {
    const char* name;
    std::string text;
    ReadStatus status;
    // channels is the number the text states, limited to 16,384; provided is how many counts were
    // really read. The two differ when the text ends early.
    int channels, provided;
    std::vector<std::uint32_t> counts;
  };
  // Counts past the stated number are left alone: "0x2" takes 7 and 8 and not the 9. After a bad
  // count nothing more is picked up, so the 7 behind the x does not slide into channel 1. The
  // blank after \x1A is needed in the source, as the escape would otherwise take the 3 as a
  // further hexadecimal digit.
  const Case cases[] = {
      {"LF and CR LF, blanks", "3\n10 20\r\n30\r\n", ReadStatus::read, 3, 3, {10, 20, 30}},
      {"channel count in hexadecimal (%i)", "0x2\n7 8 9\n", ReadStatus::read, 2, 2, {7, 8, 0}},
      {"fewer counts than stated: the rest keeps the buffer", "4\n1 2\n", ReadStatus::read, 4, 2, {1, 2, 0}},
      {"a bad count ends the reading", "3\n5 x 7\n", ReadStatus::read, 3, 1, {5, 0, 0}},
      {"DOS end-of-file byte ends the text", "3\n1 2\x1A 3\n", ReadStatus::read, 3, 2, {1, 2, 0}},
      {"more than 16,384 channels are read up to the limit", "20000\n1 2 3\n", ReadStatus::read, 16384, 3, {1, 2, 3}},
      {"no channel count", "CHERNOBYL FALLOUT\n1 2\n", ReadStatus::not_readable, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh result for each row: channels the text does not provide keep what the buffer held,
    // so counts of an earlier row would otherwise show through.
    ParsedSpectrum out = ParsedSpectrum::fresh();
    ASSERT_EQ(spectrum::parse_ascii(text_bytes(c.text), "A.ASC", out), c.status);
    // For text that is refused the status is the whole result; the other fields are not compared.
    if (c.status != ReadStatus::read) continue;
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.channels_provided, c.provided);
    EXPECT_EQ(first(out.counts, c.counts.size()), c.counts);
    EXPECT_EQ(out.header.title(), "ASCII spectrum");
    EXPECT_EQ(out.header.tag_number(), 1);
  }
}

TEST(AsciiReader, TextThatIsNoSpectrumChangesNothing) {
  testing_support::TempDir dir;
  model::Spectrum s;
  // Values that must survive. The complete reader is called here, not parse_ascii, because it is
  // the one that decides whether a parsed result replaces the loaded spectrum.
  s.counts[0] = 99;
  s.channels = 1234;
  s.path = dir.write("notes.asc", "Counted on Monday\n");
  EXPECT_EQ(spectrum::read_spectrum(s, model::type_ascii), ReadStatus::not_readable);
  EXPECT_EQ(s.counts[0], 99u);
  EXPECT_EQ(s.channels, 1234);
  EXPECT_FALSE(s.has_header);
}

// --- TRELM library ------------------------------------------------------------

TEST(TrelmReader, ListsRecordsAndReadsTheChosenOne) {
  const FileBytes f = trelm_library();
  const std::vector<std::string> lines = spectrum::trelm_record_lines(f.b);
  // Asserted before the two lines are indexed. Their texts are compared blank for blank, since the
  // records are laid out in columns for the selection list.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  101           Fe target, first run  14.1 MeV    30 Deg");
  EXPECT_EQ(lines[1], "  102          Fe target, second run   2.5 MeV    90 Deg");

  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_trelm(f.b, 0, "LIB.SPL", out), ReadStatus::read);
  EXPECT_EQ(out.channels, 3);
  // The same totals as in the first row of the compressed-count cases, here reached through a
  // library record.
  EXPECT_EQ(first(out.counts, 3), (std::vector<std::uint32_t>{2, 2, 1}));
  EXPECT_EQ(out.header.tag_number(), 101);
  EXPECT_EQ(out.header.title(), "Fe target, first run");

  model::Spectrum s;
  // The parsed result is moved into s, so out is not to be used after this; the checks on it stand
  // above. The page is built from the committed spectrum.
  spectrum::commit_spectrum(s, model::type_trelm, std::move(out), {});
  const spectrum::HeaderPage page = spectrum::header_page(s);
  EXPECT_EQ(page.title, "IRUN=   101\nFe target, first run14.1  MEV 30.0  DEG 12.5  K MONITOR");
  std::vector<std::string> texts;
  for (const auto& l : page.lines) texts.push_back(l.text);
  // The whole page in order, with the title split at its comma into two lines. The last three
  // lines follow from the counts 2, 2, 1: sum 5, largest 2, smallest 1.
  const std::vector<std::string> expected = {"Fe target,", "first run", "IRUN= 101", "NEUTRON ENERGY:", "  14.1 MeV",
                                             "ANGULAR POS. :", "    30 Deg", "MONITOR:12.5 k", "CALIBRATION:",
                                             "NO ENERGY", "NO WIDTH", "LENGTH:    3 CH", "SUM:          5",
                                             "MAX:          2", "MIN:          1"};
  EXPECT_EQ(texts, expected);

  // The second record's data run over a block boundary; the two bytes there are skipped.
  ParsedSpectrum second = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_trelm(f.b, 1, "LIB.SPL", second), ReadStatus::read);
  EXPECT_EQ(second.channels, 2100);
  EXPECT_FALSE(second.short_file);
  // Counts are running totals, so one wrongly decoded difference would carry on into the channels
  // after it. Checking all 2100 finds a block boundary handled wrongly wherever it falls.
  EXPECT_TRUE(std::all_of(second.counts.begin(), second.counts.begin() + 2100, [](std::uint32_t v) { return v == 0; }));
}

TEST(TrelmReader, RecordBeyondTheEndGivesNoChannels) {
  const FileBytes f = trelm_library();
  ParsedSpectrum out = ParsedSpectrum::fresh();
  // Records are numbered from 0, so 2 is one past the end of this library. The status is still
  // read: a caller has to look at the channel number to notice that nothing was there.
  ASSERT_EQ(spectrum::parse_trelm(f.b, 2, "LIB.SPL", out), ReadStatus::read);
  EXPECT_EQ(out.channels, 0);
}

TEST(TrelmReader, SelectionWindowCancelLoadsNothing) {
  testing_support::TempDir dir;
  model::Spectrum s;
  s.channels = 77;
  s.counts[0] = 5;
  s.path = dir.write_bytes("LIB.SPL", trelm_library().b);
  std::vector<std::string> offered;
  spectrum::ReadOptions options;
  // An empty optional is the user's cancel. The lines offered are copied out to show that the
  // choice was really asked for and that both records were in it.
  options.choose_record = [&](const std::vector<std::string>& lines) -> std::optional<int> {
    offered = lines;
    return std::nullopt;
  };
  EXPECT_EQ(spectrum::read_spectrum(s, model::type_trelm, options), ReadStatus::cancelled);
  EXPECT_EQ(offered.size(), 2u);
  // These checks have to come before the second read below, which uses the same spectrum and
  // overwrites both values.
  EXPECT_EQ(s.channels, 77);
  EXPECT_EQ(s.counts[0], 5u);

  // The answer is an index from 0 into the lines offered: 1 picks the second record, with tag
  // number 102.
  options.choose_record = [](const std::vector<std::string>&) -> std::optional<int> { return 1; };
  ASSERT_EQ(spectrum::read_spectrum(s, model::type_trelm, options), ReadStatus::read);
  EXPECT_EQ(s.channels, 2100);
  EXPECT_EQ(s.header.tag_number(), 102);
}

// --- Multi-ADC ----------------------------------------------------------------

TEST(MultiAdcReader, ChannelCountComesFromTheRecordHeader) {
  const FileBytes f = multiadc_file();
  EXPECT_EQ(spectrum::multiadc_record_lines(f.b), (std::vector<std::string>{"Ge detector A", "Ge detector B"}));

  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_multiadc(f.b, 1, "RUN.HPC", out), ReadStatus::read);
  // The header's number wins over the data. The missing channels read as 0, and short_file is what
  // tells a caller that they were not measured as 0.
  EXPECT_EQ(out.channels, 2048);  // though only 2 channels are rebuilt
  EXPECT_EQ(first(out.counts, 3), (std::vector<std::uint32_t>{3, 3, 0}));  // the rest read as 0
  EXPECT_TRUE(out.short_file);
  EXPECT_EQ(fixture::when(out.header.start_time()), (When{1998, 3, 4, 5, 6, 7}));
  // In hundredths of a second: 360000 is the 3600 seconds shown on the page below.
  EXPECT_EQ(out.header.live_time_cs(), 360000);  // taken as stored
  EXPECT_EQ(out.header.title(), "Ge detector B");

  model::Spectrum s;
  spectrum::commit_spectrum(s, model::type_multiadc, std::move(out), {});
  const spectrum::HeaderPage page = spectrum::header_page(s);
  EXPECT_FALSE(page.drawn_when_paging);
  // Guards the indexing of single lines that follows; a shorter page fails here instead of being
  // read past its end.
  ASSERT_GE(page.lines.size(), 12u);
  // Compares the complete line, its number and its flag as well as its text, unlike the later
  // lines, where the text alone is compared.
  EXPECT_EQ(page.lines[0], (spectrum::PageLine{"Ge detector B", 18, true}));
  EXPECT_EQ(page.lines[1], (spectrum::PageLine{"MCA #2", 12 + 8, true}));
  EXPECT_EQ(page.lines[2].text, "Tag No=7");
  EXPECT_EQ(page.lines[3].text, "MCA Mode: PHA+");
  EXPECT_EQ(page.lines[4].text, "COLLECTED AT");
  // The page shows seconds of the hundredths stored.
  EXPECT_EQ(page.lines[8].text, "Live=3600 sec");
  EXPECT_EQ(page.lines[9].text, "True=3650 sec");
  // 2048 channels are shown in units of 1024.
  EXPECT_EQ(page.lines[10].text, "Length= 2k");
}

// --- M2D ----------------------------------------------------------------------

FileBytes m2d_file(std::int16_t data_type, const std::vector<std::uint8_t>& data, std::uint16_t channels) {
  // Builds a 256-byte header followed by the data. Description, date and time are text fields, the
  // clock at 90 is in milliseconds, and the type of the data and the number of channels stand at
  // 142 and 144.
  FileBytes f(256);
  f.text(0, "M2D V1.0").text(12, "Pulser run 3").text(64, "05/14/96").text(76, "10:11:12").u32(90, 123456);
  // Twelve counters of four bytes fill 94 to 141 and end exactly where the data type begins.
  // Counter k holds k * 1000, so a counter read from the wrong place shows in its value.
  for (int k = 0; k < 12; ++k) f.u32(94 + 4 * static_cast<std::size_t>(k), static_cast<std::uint32_t>(k * 1000));
  f.i16(142, data_type).u16(144, channels).u16(148, 1);
  // Written past the 256 bytes f starts with, so this relies on byte() extending the contents.
  for (std::size_t i = 0; i < data.size(); ++i) f.byte(256 + i, data[i]);
  return f;
}

TEST(M2dReader, HeaderlessFileIsARawArrayOfLongIntegers) {
  // No header text is put in, so the size decides: 8192 bytes of four-byte integers are 2048
  // channels.
  FileBytes f(8192);
  // The first and the last integer of the file, as 8188 + 4 = 8192. Finding both shows that no
  // bytes are skipped as a header and none lost at the end.
  f.u32(0, 11).u32(8188, 22);
  const spectrum::M2dParameters p = spectrum::m2d_parameters(f.b);
  EXPECT_FALSE(p.has_header);
  EXPECT_EQ(p.x_dimension, 2048);
  EXPECT_EQ(p.data_type, spectrum::m2d_unsigned_long);
  EXPECT_EQ(p.description, "No description");
  EXPECT_EQ(p.date, "mm/dd/yy");
  EXPECT_EQ(p.time, "hh:mm:ss");
  EXPECT_EQ(p.clock_ms, 0u);
  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_m2d(f.b, p, "RAW.DAT", out), ReadStatus::read);
  EXPECT_EQ(out.channels, 2048);
  EXPECT_EQ(out.counts[0], 11u);
  EXPECT_EQ(out.counts[2047], 22u);
  EXPECT_EQ(out.header.start_time(), 0);  // "mm/dd/yy": not recorded
  EXPECT_EQ(out.header.title(), "RAW.DAT");
}

TEST(M2dReader, DataTypes) {
  struct Case {
    const char* name;
    std::int16_t type;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> expected;
  };
  // Each builds the stored bytes of one real number; join appends a second one to make the two
  // channels the cases need.
  auto f32 = [](float v) { FileBytes b(4); b.f32(0, v); return b.b; };
  auto f64 = [](double v) { FileBytes b(8); b.f64(0, v); return b.b; };
  auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Reals lose their fraction and a negative one becomes 0, while the signed word 0xFFFF keeps its
  // sign and becomes 0xFFFFFFFF. Types 7 and 8 store two 16-bit halves, the high one first: 0x0001
  // then 0x0002 is 1 * 65536 + 2. Type 5 has the lowest byte first throughout. In the last row the
  // bytes behind 0x1A are not read as counts, so channel 1 stays 0.
  const Case cases[] = {
      {"single reals truncated", 1, join(f32(2.7f), f32(1e6f)), {2, 1000000}},
      {"double reals truncated", 2, join(f64(3.9), f64(-1.0)), {3, 0}},
      {"unsigned words", 3, {0xFF, 0xFF, 0x02, 0x00}, {65535, 2}},
      {"signed words, sign-extended", 4, {0xFF, 0xFF, 0x02, 0x00}, {0xFFFFFFFFu, 2}},
      {"long integers", 5, {0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0}, {0x04030201u, 0}},
      {"long integers, high half first", 7, {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00}, {65536 + 2, 5}},
      {"signed long, high half first", 8, {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00}, {65536 + 2, 5}},
      {"ASCII pairs: channel numbers ignored", 9, text_bytes("0 5\n1 6\n"), {5, 6}},
      {"ASCII counts", 10, text_bytes("7\r\n8\r\n"), {7, 8}},
      {"ASCII counts end at a DOS end-of-file byte", 10, text_bytes("7\r\n\x1a\x01\x02"), {7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header states two channels for every type, so each row's data must decode to two counts
    // whatever their width.
    const FileBytes f = m2d_file(c.type, c.data, 2);
    ParsedSpectrum out = ParsedSpectrum::fresh();
    ASSERT_EQ(spectrum::parse_m2d(f.b, spectrum::m2d_parameters(f.b), "M.DAT", out), ReadStatus::read);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(first(out.counts, 2), c.expected);
  }
}

TEST(M2dReader, HeaderTimesCountersAndPage) {
  const FileBytes f = m2d_file(5, {1, 0, 0, 0, 2, 0, 0, 0}, 2);
  ParsedSpectrum out = ParsedSpectrum::fresh();
  ASSERT_EQ(spectrum::parse_m2d(f.b, spectrum::m2d_parameters(f.b), "PULSER.DAT", out), ReadStatus::read);
  EXPECT_EQ(fixture::when(out.header.start_time()), (When{1996, 5, 14, 10, 11, 12}));
  // 123456 ms is 12345.6 hundredths, cut to 12345 and not rounded up. The file has one clock,
  // which serves as both live and true time.
  EXPECT_EQ(out.header.live_time_cs(), 12345);  // 123.456 s in hundredths
  EXPECT_EQ(out.header.true_time_cs(), 12345);

  model::Spectrum s;
  spectrum::commit_spectrum(s, model::type_m2d, std::move(out), {});
  const spectrum::HeaderPage page = spectrum::header_page(s);
  EXPECT_EQ(page.title, "Pulser run 3");
  EXPECT_FALSE(page.drawn_when_paging);
  std::vector<std::string> texts;
  for (const auto& l : page.lines) texts.push_back(l.text);
  // The first ten lines reach as far as two of the twelve counters, enough to show their order and
  // column width. The page must have at least ten lines for this copy.
  const std::vector<std::string> head(texts.begin(), texts.begin() + 10);
  EXPECT_EQ(head, (std::vector<std::string>{"Pulser run 3", " ELAPSED TIME", "Live=123 sec", "True=123 sec",
                                            "COLLECTED AT", "10:11:12", "05-14-1996", "COUNTERS",
                                            "             0", "          1000"}));
}

TEST(M2dReader, InvalidParametersAreReportedAndLoadNothing) {
  testing_support::TempDir dir;
  struct Case {
    std::int16_t data_type;
    std::uint16_t spectrum_type;
    ReadStatus status;
    const char* message;
  };
  // The data type is tested just above and below the types the reader knows, the spectrum type
  // with a good data type, so each row has a single message to expect.
  const Case cases[] = {
      {11, 0, ReadStatus::invalid_encoding, "Invalid channel encoding mode!"},
      {0, 0, ReadStatus::invalid_encoding, "Invalid channel encoding mode!"},
      {5, 3, ReadStatus::invalid_m2d_type, "Invalid spectrum type!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FileBytes f = m2d_file(c.data_type, {1, 0, 0, 0}, 1);
    // Replaces the spectrum type 1 that m2d_file puts in the header.
    f.u16(148, c.spectrum_type);
    model::Spectrum s;
    // As in the other readers, a refused file must leave the loaded spectrum alone. A new spectrum
    // is marked for each row, while BAD.DAT is written over each time.
    s.counts[0] = 42;
    s.channels = 10;
    s.path = dir.write_bytes("BAD.DAT", f.b);
    platform::MessageRecorder rec;
    EXPECT_EQ(spectrum::read_spectrum(s, model::type_m2d), c.status);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(rec.messages()[0].kind, platform::message_error);
    EXPECT_EQ(s.counts[0], 42u);
    EXPECT_EQ(s.channels, 10);
    EXPECT_FALSE(s.has_header);
  }
}

TEST(M2dReader, DialogEditsTheParametersOrCancels) {
  testing_support::TempDir dir;
  model::Spectrum s;
  s.path = dir.write_bytes("RUN.DAT", m2d_file(5, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 3).b);
  spectrum::ReadOptions options;
  // Returning false cancels the read before anything is loaded, although the file itself is good.
  options.m2d_dialog = [](spectrum::M2dParameters&) { return false; };
  EXPECT_EQ(spectrum::read_spectrum(s, model::type_m2d, options), ReadStatus::cancelled);
  EXPECT_FALSE(s.has_header);

  // The dialog is given the parameters already read from the header, hence the 3, and its changes
  // are used for the parsing: two of the three counts are then loaded and the edited description
  // becomes the title.
  options.m2d_dialog = [](spectrum::M2dParameters& p) {
    EXPECT_EQ(p.x_dimension, 3);
    p.x_dimension = 2;
    p.description = "Edited";
    return true;
  };
  ASSERT_EQ(spectrum::read_spectrum(s, model::type_m2d, options), ReadStatus::read);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.title, "Edited");
}

}  // namespace
