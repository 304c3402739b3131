// The readers' plausibility checks: a file read with the wrong type is refused
// (and the store keeps its spectrum); files of the right type, including files
// cut short, are still read.
#include "spectrum/read_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fixture_bytes.h"
#include "library_fixtures.h"
#include "platform/report_message.h"
#include "spectrum/file_bytes.h"
#include "spectrum/guess_type.h"
#include "spectrum/read_spectrum.h"
#include "support/temp_dir.h"

namespace {

using spectrum::ReadStatus;
using Strings = std::vector<std::string>;

// Loads one file of the shared collection in full; 64u << 20 is 67,108,864 bytes. The check is
// EXPECT_EQ because gtest's ASSERT macros return void and cannot stand in a function with a
// result. After a failed read the test therefore goes on with whatever b holds, and the streamed
// relative path tells which file it was.
std::vector<std::uint8_t> shared_file(const std::string& relative) {
  std::vector<std::uint8_t> b;
  EXPECT_EQ(spectrum::read_file_bytes(testing_support::shared_data("spectra/" + relative), b, 64u << 20),
            spectrum::FileReadStatus::read)
      << relative;
  return b;
}

// The types (0..10; the raw M2D array takes any binary file) whose reader takes `bytes`.
std::set<int> accepting_types(const std::vector<std::uint8_t>& bytes) {
  std::set<int> types;
  // The upper bound relies on type_m2d having a higher number than the types under test: a type
  // numbered above it would silently be left out of every expected set.
  for (int type = 0; type < model::type_m2d; ++type) {
    // A new ParsedSpectrum for each type keeps anything a refusing reader has already filled in
    // from reaching the next reader.
    spectrum::ParsedSpectrum parsed = spectrum::ParsedSpectrum::fresh();
    if (spectrum::parse_spectrum(type, bytes, "X", {}, parsed) == ReadStatus::read) types.insert(type);
  }
  return types;
}

// Compares whole sets, so a row fails both when the right reader refuses the file and when a
// further reader starts to take it. A new reader numbered below type_m2d is thus tried against
// every file here without a change to the table.
TEST(ReadChecks, EveryRealFileIsTakenOnlyByTheReadersOfItsOwnType) {
  using namespace model;
  // Ortec and Seiko files go through the same CHN parser with a different variant, so both types
  // take each CHN file and the content alone does not tell them apart.
  const std::set<int> chn = {type_ortec, type_seiko};
  const struct Case {
    const char* file;
    std::set<int> types;
  } cases[] = {
      {"iaea1995/CALIB.MCA", {type_s100}},
      {"naas-saani/cau.mca", {type_s100}},
      {"naas-saani/ls1-1.mca", {type_s100}},
      {"xylib/03yag02.mca", {type_accuspec}},
      {"xylib/04nacl02.mca", {type_accuspec}},
      {"iaea1995/CALIB.CHN", chn},
      {"naas-saani/MT4-B.CHN", chn},
      {"becquerel/1110C_NAA_cave_pottery.CHN", chn},
      {"iaea2002/Cs137SMALL.Chn", chn},
      {"xylib/SMP00011.CNF", {type_geniepc}},
      {"becquerel/2025-11-11_17-43-19-121196.cnf", {type_geniepc}},
      {"iaea1995/CALIB.ASC", {type_ascii}},
      {"iaea2002/Zn65BIG.asc", {type_ascii}},
      // Text files of other programs: no reader of these types takes them.
      {"iaea2002/Cs137SMALL.spe", {}},
      {"becquerel/digibase_5min_30_1.spe", {}},
      {"rid-delft/OA0413-OA03-0.spe", {}},
      {"rid-delft/13-010FinalCMP.txt", {}},
      {"becquerel/Alcatraz14.csv", {}},
      {"becquerel/Alcatraz14.n42", {}},
      {"sanderson/TEST33.DAT", {}},
      {"naas-saani/mt4-b.dat", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // An empty expected set means that each type tried must refuse the file.
    EXPECT_EQ(accepting_types(shared_file(c.file)), c.types);
  }
}

// Runs the full read_spectrum path, where the test above stops at parse_spectrum. The spectrum is
// filled with recognisable values first, so a reader that writes to it before its checks have
// passed shows up as a changed field.
TEST(ReadChecks, AFileOfAnotherTypeIsRefusedAndTheStoreKeepsItsSpectrum) {
  // What the user saw before: a text SPE read as Sampo90 gave 16,384 channels
  // with a maximum of 4,294,967,295; an S100 file read as ORTEC CHN a live time
  // of -8,907,154 s.
  const struct Case {
    const char* file;
    int type;
    const char* message;
  } cases[] = {
      {"iaea2002/Cs137SMALL.spe", model::type_sampo90, "File 'Cs137SMALL.spe' holds no Sampo90 spectrum!"},
      {"naas-saani/cau.mca", model::type_ortec, "File 'cau.mca' holds no Ortec spectrum!"},
      {"iaea1995/CALIB.CHN", model::type_s100, "File 'CALIB.CHN' holds no S100 spectrum!"},
      {"xylib/03yag02.mca", model::type_s100, "File '03yag02.mca' holds no S100 spectrum!"},
      {"naas-saani/cau.mca", model::type_silena, "File 'cau.mca' holds no Silena spectrum!"},
      {"sanderson/TEST33.DAT", model::type_ascii, "File 'TEST33.DAT' holds no ASCII spectrum!"},
      {"naas-saani/mt4-b.dat", model::type_m2d, "File 'mt4-b.dat' holds no M2D spectrum!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Declared inside the loop, so each row starts from the same old spectrum and has_header is
    // false before the read.
    model::Spectrum s;
    s.counts[3] = 33;
    s.channels = 1000;
    s.title = "old";
    s.display_name = "OLD.CHN";
    // One region, 10 to 20, is put in so that used_count() below can show that the refused read
    // left the table alone. ASSERT stops the test here if the setup itself fails.
    ASSERT_TRUE(model::roi_insert(s.rois, 10, 20));
    s.path = testing_support::shared_data(std::string("spectra/") + c.file);
    // Must exist before read_spectrum runs, since it collects the messages that call reports.
    platform::MessageRecorder messages;
    EXPECT_EQ(spectrum::read_spectrum(s, c.type), ReadStatus::not_readable);
    // Compares the whole list, so a second message fails the row as well. The text names the file
    // without its folders.
    EXPECT_EQ(messages.texts(), Strings{c.message});
    EXPECT_EQ(messages.messages()[0].kind, platform::message_error);
    EXPECT_EQ(s.counts[3], 33u);
    EXPECT_EQ(s.channels, 1000);
    EXPECT_EQ(s.title, "old");
    EXPECT_EQ(s.display_name, "OLD.CHN");
    EXPECT_EQ(s.rois.used_count(), 1);
    EXPECT_FALSE(s.has_header);
  }
}

// Fixtures of each type with one value out of what its layout allows.
TEST(ReadChecks, ValuesOutsideTheLayoutAreRefused) {
  using fixture::FileBytes;
  // Smallest S100 file that passes: a 128-byte header and four counts of 4 bytes, 144 bytes in
  // all. Offset 48 holds the live time and 52 the real time in hundredths of a second (3600.00 and
  // 3654.32 s), 72 the gain and 126 the channel count. Each call builds a new file, so a value
  // spoiled in one row cannot reach another.
  auto s100 = [] {
    FileBytes f(128);
    f.i16(0, 2).u32(48, 360000).u32(52, 365432).f32(72, 1.0f).u16(126, 4);
    for (int c = 0; c < 4; ++c) f.u32(128 + 4 * static_cast<std::size_t>(c), 7);
    return f;
  };
  // Smallest Sampo90 file that passes: a 780-byte header, the channel count at 100, the start as
  // six 16-bit numbers from 132 (year, month, day, hour, minute, second), live and real time in
  // seconds at 232 and 236, then two counts stored as floats.
  auto sampo = [] {
    FileBytes f(780);
    f.text(0, "Air filter").u16(100, 2);
    const int start[] = {1999, 12, 31, 23, 59, 30};
    for (int i = 0; i < 6; ++i) f.i16(132 + 2 * static_cast<std::size_t>(i), static_cast<std::int16_t>(start[i]));
    f.f32(232, 80.5f).f32(236, 90.0f).f32(780, 1.0f).f32(784, 2.0f);
    return f;
  };
  // Each refused row spoils one property of a file whose "as made" row is read, so the refusal can
  // be put down to that property. For S100, byte 1200 makes 1,201 bytes where 144 are needed,
  // which is refused, while padding to 512 passes. 0xFFFFFF00 is -256 as a signed number,
  // 0x7FC00000 is a float NaN and 0x7F800000 infinity.
  const struct Case {
    const char* name;
    int type;
    // The setters change the file and can be chained, so a row can spoil a fresh fixture in place.
    // In the CHN row, 50 * 200 gives 10,000 live ticks of 20 ms, or 200 s, above the fixture's
    // real time of 120 s.
    FileBytes file;
    // False stands for every status other than read; the rows do not tell one kind of refusal from
    // another.
    bool read;
  } cases[] = {
      {"S100 as made", model::type_s100, s100(), true},
      {"S100 of 0 channels", model::type_s100, s100().u16(126, 0), false},
      {"S100 far longer than its channels", model::type_s100, [&] { FileBytes f = s100(); f.byte(1200, 0); return f; }(),
       false},
      {"S100 padded to a 512-byte block", model::type_s100, [&] { FileBytes f = s100(); f.byte(511, 0); return f; }(),
       true},
      {"S100 live time above the real time", model::type_s100, s100().u32(48, 400000), false},
      {"S100 negative real time", model::type_s100, s100().u32(52, 0xFFFFFF00u), false},
      {"S100 start before 1970", model::type_s100, s100().u32(38, 0x80000000u), false},
      {"S100 calibration order 9", model::type_s100, s100().byte(87, 9), false},
      {"S100 gain NaN", model::type_s100, s100().u32(72, 0x7FC00000u), false},
      {"S100 title with control codes", model::type_s100, s100().text(10, "ab\x01\x02"), false},
      {"S100 of one channel's header only", model::type_s100, [&] { FileBytes f = s100(); f.b.resize(128); return f; }(),
       false},
      {"Sampo90 as made", model::type_sampo90, sampo(), true},
      {"Sampo90 month 13", model::type_sampo90, sampo().i16(134, 13), false},
      {"Sampo90 hour 24", model::type_sampo90, sampo().i16(138, 24), false},
      {"Sampo90 year 8224 (two blanks)", model::type_sampo90, sampo().i16(132, 0x2020), false},
      {"Sampo90 end before the start, no real time", model::type_sampo90,
       sampo().f32(236, 0.0f).i16(144, 1998).i16(146, 1).i16(148, 1), false},
      {"Sampo90 count NaN", model::type_sampo90, sampo().u32(784, 0x7FC00000u), false},
      {"Sampo90 live time infinite", model::type_sampo90, sampo().u32(232, 0x7F800000u), false},
      {"CHN as made", model::type_ortec, fixture::chn({1, 2}), true},
      {"CHN without its -1 signature", model::type_ortec, fixture::chn({1, 2}).i16(0, 2), false},
      {"CHN date of digits only", model::type_ortec, fixture::chn({1, 2}, "05079612"), false},
      {"CHN date not recorded", model::type_ortec, fixture::chn({1, 2}, "        ", "    "), true},
      {"CHN live ticks above the real ticks", model::type_ortec, fixture::chn({1, 2}).u32(12, 50 * 200), false},
      {"ASCII channel count 0", model::type_ascii, [] { FileBytes f; f.text(0, "0\r\n5\r\n"); return f; }(), false},
      {"ASCII binary bytes", model::type_ascii, [] { FileBytes f; f.text(0, "2\r\n5\r\n").byte(6, 0); return f; }(),
       false},
      {"ASCII count but no values", model::type_ascii, [] { FileBytes f; f.text(0, "3\r\nabc\r\n"); return f; }(),
       false},
      {"ASCII with a DOS end-of-file byte", model::type_ascii,
       [] { FileBytes f; f.text(0, "2\r\n5\r\n6\r\n\x1A\x01\x02"); return f; }(), true},
      {"Multi-ADC as made", model::type_multiadc, fixture::multiadc_file(), true},
      {"Multi-ADC stating more records than it can hold", model::type_multiadc,
       fixture::multiadc_file().u16(26, 400), false},
      {"Multi-ADC of no records", model::type_multiadc, fixture::multiadc_file().u16(26, 0), false},
      {"Multi-ADC live above true", model::type_multiadc, fixture::multiadc_file().u32(18, 500000), false},
      {"TRELM as made", model::type_trelm, fixture::trelm_library(), true},
      {"TRELM record shorter than its header", model::type_trelm, fixture::trelm_library().u16(2, 10), false},
      {"TRELM more compressed bytes than the record holds", model::type_trelm,
       fixture::trelm_library().u16(64, 60000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spectrum::ParsedSpectrum parsed = spectrum::ParsedSpectrum::fresh();
    EXPECT_EQ(spectrum::parse_spectrum(c.type, c.file.b, "X", {}, parsed) == ReadStatus::read, c.read);
  }
}

// Calls the shared checks directly at their edges, so that a changed limit shows here apart from
// any file layout.
TEST(ReadChecks, HelpersTable) {
  namespace checks = spectrum::checks;
  EXPECT_TRUE(checks::plausible_calendar(0, 0, 0, 0, 0, 0));  // not recorded
  EXPECT_TRUE(checks::plausible_calendar(2026, 12, 31, 23, 59, 59));
  EXPECT_FALSE(checks::plausible_calendar(2026, 0, 31, 23, 59, 59));
  EXPECT_FALSE(checks::plausible_calendar(1899, 1, 1, 0, 0, 0));
  EXPECT_TRUE(checks::plausible_times(3600.0, 3654.32));
  // Live time may exceed real time by a hundredth of a second, so the check cannot be a plain live
  // <= real.
  EXPECT_TRUE(checks::plausible_times(2000.0, 1999.99));  // rounding of the two clocks
  EXPECT_TRUE(checks::plausible_times(900.0, 0.0));       // no real time recorded
  EXPECT_FALSE(checks::plausible_times(-1.0, 10.0));
  // 30,000,000 s is 3,000,000,000 hundredths, above the 2,147,483,647 that a signed 32-bit number
  // can hold.
  EXPECT_FALSE(checks::plausible_times(30000000.0, 30000000.0));  // beyond the header's hundredths
  // Leading blanks and trailing zero bytes are allowed around the digits; one letter among them is
  // enough to refuse the field.
  const std::uint8_t digits[] = {' ', ' ', '4', '2', 0, 0};
  const std::uint8_t letters[] = {' ', '4', 'x', '2', 0, 0};
  EXPECT_TRUE(checks::is_number_field(digits, 6));
  EXPECT_FALSE(checks::is_number_field(letters, 6));
  const std::vector<std::uint8_t> padded = {1, 2, 3, 4, 5, 6, 7, 8};
  // The arguments after the bytes are the offset of the counts, the stated channels and the bytes
  // per channel: 2 * 4 fills the 8 bytes exactly.
  EXPECT_TRUE(checks::channels_fit(padded, 0, 2, 4));
  EXPECT_TRUE(checks::channels_fit(padded, 0, 100, 4));  // cut short
  EXPECT_FALSE(checks::channels_fit(padded, 8, 2, 4));   // not one channel
  // 1,030 bytes for 8 bytes of counts leave 1,022 over, too many to pass as padding.
  EXPECT_FALSE(checks::channels_fit(std::vector<std::uint8_t>(1030), 0, 2, 4));
}

}  // namespace
