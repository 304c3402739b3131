// The binary gamma library: nuclide codes, the writer and reader round trip,
// every structural check with its stage code, the LineStore, restriction and
// queries, and the standard library compiled from our sources.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "library_fixture.h"
#include "nuclide_id/library_source.h"
#include "platform/report_message.h"
#include "support/run_program.h"

namespace {

using namespace nuclide_id;
using namespace nuclide_test;

TEST(NuclideCode, TextFormsAndParsing) {
  // A mass of 0 stands for a name without a mass number, such as Cl. In m2Co the digit after m is
  // the level, while 60m0Co with level 0 is refused. Blanks in front are accepted but not shown
  // again.
  struct Case {
    const char* text;
    bool valid;
    int a, z;
    bool isomer;
    int level;
    const char* shown;
  } cases[] = {
      {"60Co", true, 60, 27, false, 0, "60Co"},     {"110mAg", true, 110, 47, true, 0, "110mAg"},
      {"  137Cs", true, 137, 55, false, 0, "137Cs"}, {"Cl", true, 0, 17, false, 0, "Cl"},
      {"131I", true, 131, 53, false, 0, "131I"},     {"m2Co", true, 0, 27, true, 2, "m2Co"},
      {"301Co", false, 0, 0, false, 0, ""},          {"60m51Co", false, 0, 0, false, 0, ""},
      {"60m0Co", false, 0, 0, false, 0, ""},         {"60Xx", false, 0, 0, false, 0, ""},
      {"", false, 0, 0, false, 0, ""},               {"255No", true, 255, 102, false, 0, "255No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<NuclideCode> code = parse_nuclide(c.text);
    ASSERT_EQ(code.has_value(), c.valid);
    // A refused name has no code to take apart; the numbers in its row are only fillers.
    if (!c.valid) continue;
    EXPECT_EQ(code_mass(*code), c.a);
    EXPECT_EQ(code_z(*code), c.z);
    EXPECT_EQ(code_isomer(*code), c.isomer);
    EXPECT_EQ(code_level(*code), c.level);
    EXPECT_EQ(nuclide_name(*code), c.shown);
  }
  // Packing: A in the high half, isomer bit 15, Z in bits 8..14, level in 0..7.
  EXPECT_EQ(make_code(60, 27), 0x003C1B00u);
  // 110 is 0x6E in the high half; Z = 47 is 0x2F and the isomer bit makes it 0xAF; the level 3 is
  // the lowest byte.
  EXPECT_EQ(make_code(110, 47, true, 3), 0x006EAF03u);
}

// Each test gets its own temporary directory, message recorder and library. The directory is
// declared first and so destroyed last, after TearDown has unloaded the library and with it the
// LineStore file kept there.
class LibraryTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp;
  platform::MessageRecorder messages;
  GammaLibrary lib;
  void TearDown() override { unload_library(lib); }

  // Takes the file as a string, so that a test can damage the text of a good library before
  // reading it.
  bool read(const std::string& data, int method = method_naa_thermal) {
    return read_sublibrary(bytes(data), method, temp.path().string(), lib);
  }
};

TEST_F(LibraryTest, WriterAndReaderRoundTrip) {
  // The nuclides are given out of code order and 131Te has no lines, so sorting and a line count
  // of zero are tested as well. The lines add up to 2 + 2 + 1 + 0 = 5.
  Sublibrary s = naa({nuclide("60Co", {{1173.228, 99.85}, {1332.492, 99.98}}, 0x01, 1.6634e8),
                      nuclide("24Na", {{1368.6, 100.0}, {2754.0, 99.9}}, 0x01, 53849.0),
                      nuclide("131I", {{364.49, 81.2}}, 0x02, 693210.0, "131Te", 1500.0),
                      nuclide("131Te", {}, 0x01, 1500.0)},
                     {"*first comment   ", "second"});
  s.nuclides[0].lines[1].energy_unc = 0.004f;
  s.nuclides[0].lines[1].intensity_unc = 0.0006f;
  s.nuclides[0].lines[1].user_flags = 0x21;
  const std::vector<std::uint8_t> file = write_library_bytes(&s, nullptr);
  ASSERT_TRUE(read_sublibrary(file, method_naa_thermal, temp.path().string(), lib));
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_EQ(lib.kind, method_naa_thermal);
  ASSERT_EQ(lib.nuclide_count, 4);
  EXPECT_EQ(lib.line_count, 5u);
  EXPECT_EQ(lib.comments, (std::vector<std::string>{"*first comment", "second"}));  // NAA trims the right end
  // Ascending codes: 24Na, 60Co, 131Te, 131I (Z 52 before 53).
  const char* order[] = {"24Na", "60Co", "131Te", "131I"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lib.nuclides[static_cast<std::size_t>(i)].record.display_name(), order[i]);
  const LibraryNuclide* co = find_nuclide(lib, make_code(60, 27));
  ASSERT_NE(co, nullptr);
  // The two lines of 24Na come first in the sorted library, so the slots of 60Co begin after two
  // slots.
  EXPECT_EQ(co->store_offset, 2u * slot_size);
  EXPECT_EQ(co->record.line_count, 2);
  EXPECT_FLOAT_EQ(co->record.value15, 1.6634e8f);
  // Intensities are stored as float, so the expected value goes through float too; the double
  // 99.98 would not be equal.
  EXPECT_DOUBLE_EQ(co->max_intensity, static_cast<double>(99.98f));
  EXPECT_TRUE(co->selected());
  // -1 marks a nuclide that no analysis has given a q yet.
  EXPECT_EQ(co->q, -1.0);
  const LibraryNuclide* iodine = find_nuclide(lib, make_code(131, 53));
  ASSERT_NE(iodine, nullptr);
  // The mother is kept as a code, not a name, and value23 holds the 1500 given along with it, the
  // same number as the value15 of 131Te itself.
  EXPECT_EQ(iodine->record.mother, make_code(131, 52));
  EXPECT_FLOAT_EQ(iodine->record.value23, 1500.0f);
  EXPECT_EQ(iodine->record.decay_code, 0x02);
  // Lines are counted from 1 within their nuclide, so 2 is the 1332 keV line.
  const LineSlot* line = fetch_line(lib, make_code(60, 27), 2);
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->line.energy, 1332.492f);
  EXPECT_FLOAT_EQ(line->line.energy_unc, 0.004f);
  EXPECT_FLOAT_EQ(line->line.intensity_unc, 0.0006f);
  EXPECT_EQ(line->line.user_flags, 0x21);
  EXPECT_EQ(line->out_of_range, 0);
  EXPECT_EQ(line->rank, 0);  // working bytes are 0 until a restriction
  // ZIndex: Z = 11 at position 0 alone; Z = 52 and 53 one each.
  EXPECT_EQ(lib.z_index[10].first, 0);
  EXPECT_EQ(lib.z_index[10].count, 1);
  // The index is Z - 1: cobalt, Z = 27, is at 26, and its first nuclide is at position 1 of the
  // sorted list, after 24Na.
  EXPECT_EQ(lib.z_index[26].first, 1);
  EXPECT_EQ(lib.z_index[0].count, 0);
  EXPECT_EQ(lib.selected_at_load, 4);
  // The LineStore exists while loaded and is deleted at unload.
  const std::string store = lib.store.path();
  // One slot for each of the five lines, and nothing else in the file.
  EXPECT_EQ(std::filesystem::file_size(store), 5u * slot_size);
  unload_library(lib);
  EXPECT_FALSE(std::filesystem::exists(store));
  EXPECT_EQ(lib.kind, method_none);
}

TEST_F(LibraryTest, RecordBytesFollowTheFileLayout) {
  // Checks single bytes of the encoded record, because a round trip alone would not notice a
  // layout changed in the writer and the reader alike.
  NuclideRecord r;
  r.set_name("110mAg");
  r.code = make_code(110, 47, true);
  // Two different bytes show the byte order: 0x02 must come first, at 12, and 0x01 at 13.
  r.line_count = 0x0102;
  r.decay_code = 0x4B;
  r.value15 = 1.0f;
  // Four different bytes again: the lowest, 0xD4, belongs at 31 and the highest, 0xA1, at 34.
  r.mother = 0xA1B2C3D4u;
  std::uint8_t b[nuclide_record_size];
  encode_nuclide(r, b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 6), "110mAg");
  // A name shorter than its field is filled up with zero bytes.
  EXPECT_EQ(b[6], 0);
  EXPECT_EQ(b[7], 0);
  EXPECT_EQ(b[8], 0x00);
  EXPECT_EQ(b[9], 0xAF);  // isomer bit with Z = 47
  EXPECT_EQ(b[10], 0x6E);
  EXPECT_EQ(b[12], 0x02);
  EXPECT_EQ(b[13], 0x01);
  EXPECT_EQ(b[14], 0x4B);
  EXPECT_EQ(b[18], 0x3F);  // 1.0f = 0x3F800000 little-endian at 15
  EXPECT_EQ(b[31], 0xD4);
  EXPECT_EQ(b[34], 0xA1);
  GammaRecord g;
  g.code = 1;
  g.user_flags = 0x5A;
  std::uint8_t gb[gamma_record_size];
  encode_gamma(g, gb);
  EXPECT_EQ(gb[0], 1);
  EXPECT_EQ(gb[20], 0x5A);
  EXPECT_EQ(decode_gamma(gb).user_flags, 0x5A);
}

TEST_F(LibraryTest, NaaThenPgaaEachMethodReadsItsOwn) {
  // Both sublibraries go into one file, and the method asked for decides which is read. Reading
  // into a library that is already loaded replaces its contents.
  Sublibrary n = cobalt_caesium();
  Sublibrary p;
  p.pgaa = true;
  p.comments = {"  pgaa comment  "};
  // In PGAA entries value23 holds the molar mass, where the NAA entries above keep a number that
  // goes with the mother.
  SourceNuclide h = nuclide("H", {{2223.259, 100.0}}, 0, 0.3326);
  h.record.value23 = 1.00794f;
  p.nuclides = {h, nuclide("Cl", {{1951.1, 31.0}, {6110.8, 33.0}}, 0, 33.1)};
  const std::vector<std::uint8_t> file = write_library_bytes(&n, &p);
  ASSERT_TRUE(read_sublibrary(file, method_naa_thermal, temp.path().string(), lib));
  EXPECT_EQ(lib.nuclide_count, 2);
  ASSERT_TRUE(read_sublibrary(file, method_pgaa, temp.path().string(), lib));
  EXPECT_EQ(lib.kind, method_pgaa);
  EXPECT_EQ(lib.nuclide_count, 2);
  EXPECT_EQ(lib.nuclides[0].record.display_name(), "H");
  EXPECT_FLOAT_EQ(lib.nuclides[0].record.value23, 1.00794f);
  EXPECT_EQ(lib.comments, std::vector<std::string>{"  pgaa comment  "});  // PGAA keeps its blanks
  // Methods 12 and 13 read the NAA sublibrary too.
  ASSERT_TRUE(read_sublibrary(file, method_naa_fast, temp.path().string(), lib));
  // The kind is the method that was asked for, not just the sublibrary, so the NAA methods stay
  // distinct after loading.
  EXPECT_EQ(lib.kind, method_naa_fast);
  EXPECT_EQ(lib.nuclides[0].record.display_name(), "60Co");
}

TEST_F(LibraryTest, CommentLinesAndTrailingTextBetweenStructuralLines) {
  // The cast gives the temporary an address; it lives until the end of this statement, which is
  // long enough for the writer.
  std::string file = text(write_library_bytes(&static_cast<const Sublibrary&>(cobalt_caesium()), nullptr));
  // Searches again at each call, since every insertion moves the text behind it. Only the first
  // place found is changed, and the text must occur, or insert() throws.
  auto insert_before = [&](const std::string& what, const std::string& extra) {
    file.insert(file.find(what), extra);
  };
  insert_before("BEGIN SUBLIBRARY", "; a comment line\r\n  \r\n");
  // 21 is the length of the replaced text, so "thermal" ends up behind the sublibrary's name on
  // the same line.
  file.replace(file.find("BEGIN SUBLIBRARY: NAA"), 21, "BEGIN SUBLIBRARY: NAA thermal");
  insert_before("Candidates:", ";another\r\n");
  insert_before("END OF NUCLIDES", "; between the blocks\r\n");
  insert_before("END OF SUBLIBRARY", "\r\n;last\r\n");
  EXPECT_TRUE(read(file)) << ::testing::PrintToString(messages.texts());
  EXPECT_EQ(lib.nuclide_count, 2);
}

// Each damage refused with its message; the stage code first of the three numbers.
TEST_F(LibraryTest, DamagedLibrariesAreRefusedWithTheirStage) {
  const std::string good = text(write_library_bytes(&static_cast<const Sublibrary&>(cobalt_caesium()), nullptr));
  // Starts from the undamaged text each time, so every case has exactly one damage.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Keeps the text up to and including the given piece, as if the file had ended there.
  auto cut_after = [&](const std::string& what) { return good.substr(0, good.find(what) + what.size()); };
  // The heading has 14 characters and its line end 2; the binary records start right after these
  // 16.
  const std::size_t nuclides_at = good.find("BEGIN NUCLIDES\r\n") + 16;
  // The third number in a message repeats the method column: the same good file fails with 20
  // because it has no PGAA part. Blanks matter in some lines: with two added, END COMMENT is no
  // longer recognised. The 40 bytes of the short nuclide block cannot hold two records, as a
  // single one reaches at least to byte 34.
  struct Case {
    const char* name;
    std::string file;
    int method;
    std::string message;
  } cases[] = {
      {"version unreadable", replaced("Version 1.6", "Version x"), 11, "I/O error or invalid library! (1,1,11)"},
      {"wrong version", replaced("Version 1.6", "Version 1.5"), 11, "Invalid library version or damaged library!"},
      {"no NAA start", replaced("BEGIN SUBLIBRARY: NAA", "BEGIN SUBLIBRARY: NA "), 11,
       "I/O error or invalid library! (2,1,11)"},
      {"no PGAA sublibrary", good, 20, "I/O error or invalid library! (2,1,20)"},
      {"candidates", replaced("Candidates:2", "Candidates:x"), 11, "I/O error or invalid library! (3,1,11)"},
      {"gamma lines", replaced("Gamma lines:3", "Gamma line:3"), 11, "I/O error or invalid library! (13,1,11)"},
      {"begin comment", replaced("BEGIN COMMENT", "BEGIN COMENT "), 11, "I/O error or invalid library! (12,1,11)"},
      {"comment never ends", replaced("END COMMENT\r\n", "END COMMENT  \r\n"), 11,
       "I/O error or invalid library! (5,1,11)"},
      {"begin nuclides", replaced("BEGIN NUCLIDES", "BEGIN NUCLIDEX"), 11, "I/O error or invalid library! (6,1,11)"},
      {"short nuclide block", good.substr(0, nuclides_at + 40), 11, "I/O error during read library!"},
      {"end of nuclides", replaced("END OF NUCLIDES", "END OF NUCLIDE!"), 11, "I/O error or invalid library! (7,1,11)"},
      {"end of file before gammas", cut_after("END OF NUCLIDES\r\n"), 11, "I/O error or invalid library! (8,1,11)"},
      {"begin gammas", replaced("BEGIN GAMMAS\r\n", "BEGIN GAMMAS \r\n"), 11, "I/O error or invalid library! (9,1,11)"},
      {"short gamma block", cut_after("BEGIN GAMMAS\r\n") + "12345", 11, "I/O error during read library!"},
      {"end of gammas", replaced("END OF GAMMAS", "END OF GAMMA_"), 11, "I/O error or invalid library! (19,1,11)"},
      {"sublibrary end", replaced("END OF SUBLIBRARY: NAA", "END OF SUBLIBRARY: NA"), 11,
       "I/O error or invalid library! (22,1,11)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    EXPECT_FALSE(read(c.file, c.method));
    // One damage gives one message; a second one from a later stage would mean that reading went
    // on after the failure.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], c.message);
    EXPECT_EQ(messages.messages()[0].kind, platform::message_error);
    // A refused file leaves the library unloaded, not partly filled.
    EXPECT_EQ(lib.kind, method_none);
  }
  // No LineStore is left behind by the failed loads.
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(LibraryTest, LinesOfNoRemainingNuclideAreDamage) {
  // Lines 60Co, 137Cs, 137Cs become 60Co, 137Cs, 60Co: the third line's code
  // differs from the last nuclide's and no nuclide remains for it.
  Sublibrary s = cobalt_caesium();
  // The damage is done in the finished bytes, because the writer starts from lines already grouped
  // under their nuclides.
  std::string file = text(write_library_bytes(&s, nullptr));
  const std::size_t gammas = file.find("BEGIN GAMMAS\r\n") + 14;
  // The code is the first four bytes of a gamma record. Exchanging it between the second and the
  // third record turns 60Co, 60Co, 137Cs into 60Co, 137Cs, 60Co; energies and intensities stay
  // where they were.
  for (std::size_t i = 0; i < 4; ++i) std::swap(file[gammas + gamma_record_size + i], file[gammas + 2 * gamma_record_size + i]);
  EXPECT_FALSE(read(file));
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Invalid library version or damaged library!"});
}

TEST_F(LibraryTest, OffsetsFollowTheLineCountsNotTheGammaBlock) {
  // 60Co (record 0) states 1 line but the block holds its 2 lines: the
  // maximum-intensity bookkeeping goes by the codes of the lines, the offsets
  // by the counts (0 and 32), so 137Cs's slot is 60Co's second line.
  Sublibrary s = cobalt_caesium();
  std::string file = text(write_library_bytes(&s, nullptr));
  const std::size_t records = file.find("BEGIN NUCLIDES\r\n") + 16;
  // Byte 12 of a record is the low byte of its line count, so the count of 60Co drops from 2 to 1
  // while the gamma block keeps its three lines.
  file[records + 12] = 1;
  ASSERT_TRUE(read(file));
  EXPECT_EQ(lib.nuclides[0].record.line_count, 1);
  EXPECT_EQ(lib.nuclides[1].store_offset, 1u * slot_size);
  // 99.98 belongs to the second line of 60Co, which is beyond the stated count, but still counts
  // here because the line carries the code of 60Co.
  EXPECT_DOUBLE_EQ(lib.nuclides[0].max_intensity, static_cast<double>(99.98f));
  const LineSlot* l = fetch_line(lib, make_code(137, 55), 1);
  ASSERT_NE(l, nullptr);
  EXPECT_FLOAT_EQ(l->line.energy, 1332.492f);
}

TEST_F(LibraryTest, RestrictionMarksRanksAndCounts) {
  Sublibrary s = naa({nuclide("152Eu", {{121.78, 28.5}, {344.28, 26.6}, {778.9, 12.9}, {1408.0, 21.0}})});
  ASSERT_TRUE(read(text(write_library_bytes(&s, nullptr))));
  const NuclideCode eu = make_code(152, 63);
  restrict_library(lib, 344.28f, 1408.0f);  // bounds inclusive: the float energies themselves
  // 344.28, 778.9 and 1408.0 are inside, the two on the bounds included; 121.78 is outside.
  EXPECT_EQ(lib.lines_in_range, 3u);
  LibraryNuclide* n = find_nuclide(lib, eu);
  EXPECT_EQ(n->in_range_lines, 3);
  // The maximum is taken over the lines in range only: 28.5 belongs to the excluded 121.78 keV
  // line, so 26.6 is the largest left.
  EXPECT_DOUBLE_EQ(n->max_intensity, static_cast<double>(26.6f));
  EXPECT_EQ(fetch_line(lib, eu, 1)->out_of_range, 1);
  EXPECT_EQ(fetch_line(lib, eu, 1)->rank, 0);
  EXPECT_EQ(fetch_line(lib, eu, 2)->rank, 1);
  // Ranks count the lines in range by position, from 1, and not by intensity: by intensity the
  // 1408 keV line, 21.0, would be second, before the 12.9 of 778.9 keV.
  EXPECT_EQ(fetch_line(lib, eu, 4)->rank, 3);
  // Upper equal to lower leaves the previous restriction in force.
  restrict_library(lib, 500.0, 500.0);
  EXPECT_EQ(lib.lines_in_range, 3u);
  EXPECT_DOUBLE_EQ(lib.lower, static_cast<double>(344.28f));
  // A new restriction starts from all lines again, not from those left by the one before, so
  // 121.78 keV comes back and with it the maximum of 28.5.
  restrict_library(lib, 100.0, 200.0);
  EXPECT_EQ(lib.lines_in_range, 1u);
  EXPECT_DOUBLE_EQ(find_nuclide(lib, eu)->max_intensity, static_cast<double>(28.5f));
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(LibraryTest, FetchingBadLineNumbersGivesInternalErrors) {
  // 60Co has two lines, so 0 and 3 are the numbers just outside the valid range; each gives null
  // and a message of its own.
  ASSERT_TRUE(read(text(write_library_bytes(&static_cast<const Sublibrary&>(cobalt_caesium()), nullptr))));
  EXPECT_EQ(fetch_line(lib, make_code(60, 27), 0), nullptr);
  EXPECT_EQ(fetch_line(lib, make_code(60, 27), 3), nullptr);
  EXPECT_EQ(fetch_line(lib, make_code(59, 26), 1), nullptr);  // unknown code: no line, no message
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Internal error 'iouhascx'", "Internal error ';ljascws'"}));
  messages.clear();
  // The checked search reports an unknown code, while find_nuclide just returns null. Callers
  // choose by whether a missing nuclide is an error for them.
  EXPECT_EQ(find_nuclide_checked(lib, make_code(59, 26)), nullptr);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Internal error 'iurytww'"});
  EXPECT_EQ(find_nuclide(lib, make_code(0, 0)), nullptr);
  // A slot that cannot be read any more unloads the whole library.
  messages.clear();
  // Takes the LineStore away while the library still counts as loaded, so the next fetch must fail
  // at reading. After that, pointers into the library's nuclides are no longer valid.
  lib.store.release();
  EXPECT_EQ(fetch_line(lib, make_code(60, 27), 1), nullptr);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"I/O error during read temporary file of gamma library!"});
  EXPECT_FALSE(lib.loaded());
  EXPECT_TRUE(lib.nuclides.empty());
}

TEST_F(LibraryTest, LoadKeepsTheLoadedKindAndRestricts) {
  const std::string path = temp.write("lib.BHL", text(write_library_bytes(&static_cast<const Sublibrary&>(cobalt_caesium()), nullptr)));
  std::vector<std::string> status;
  // The hook is shared and refers to the local list, so it has to be taken off before the test
  // ends.
  set_status_hook([&](const std::string& s) { status.push_back(s); });
  ASSERT_TRUE(load_library(lib, path, method_naa_thermal, temp.path().string(), true, 600.0, 1200.0));
  // An empty text follows each step and clears the status shown for it.
  EXPECT_EQ(status, (std::vector<std::string>{"Reading Standard NAA Library...", "", "Restricting gammas...", ""}));
  // The 137Cs line and the 1173 keV line are between 600 and 1200 keV; the 1332 keV line is not.
  EXPECT_EQ(lib.lines_in_range, 2u);
  status.clear();
  ASSERT_TRUE(load_library(lib, path, method_naa_thermal, temp.path().string(), true, 600.0, 1200.0));
  EXPECT_TRUE(status.empty());  // already loaded: nothing is done
  // Another method forces a real load. The old library is given up before the new file is opened,
  // so a failure leaves none loaded at all.
  EXPECT_FALSE(load_library(lib, temp.file("missing.BHL"), method_pgaa, temp.path().string(), false, 0, 0));
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Cannot open Binary Korvalin Library!"});
  EXPECT_EQ(lib.kind, method_none);  // the NAA library was unloaded first
  set_status_hook(nullptr);
}

TEST_F(LibraryTest, InformationLinesAndCommentPieces) {
  Sublibrary s = cobalt_caesium();
  // 46 characters with the star. The star is dropped and the 45 left are cut after 40, which gives
  // pieces of 40 and 5; a short comment stays whole.
  s.comments = {"*" + std::string(45, 'x'), "short"};
  ASSERT_TRUE(read(text(write_library_bytes(&s, nullptr))));
  EXPECT_EQ(library_info_lines(lib, "Standard"),
            (std::vector<std::string>{"'Standard' NAA (Thermal) Library", "   2 nuclides (Z=Co-Cs, A=60-137)",
                                      "    3 gamma lines"}));
  EXPECT_EQ(library_comment_pieces(lib), (std::vector<std::string>{std::string(40, 'x'), "xxxxx", "short"}));
}

// The standard library: compiled by the build from the text sources, equal to the
// installed copy, and readable for both methods.
TEST_F(LibraryTest, StandardLibraryIsCompiledFromTheSourcesAndReadable) {
  const std::string built = testing_support::built_program("Standard.BHL");
  const std::string installed = std::string(KORVALIN_SOURCE_DIR) + "/data/program/Standard.BHL";
  ASSERT_TRUE(std::filesystem::exists(built));
  // Compares the whole files, so a change in the text sources also needs the installed copy
  // renewed.
  EXPECT_EQ(testing_support::read_file(built), testing_support::read_file(installed))
      << "data/program/Standard.BHL is older than data/library/*.txt: copy bin/Standard.BHL over it";
  for (const char* list : {"NAA.HLL", "NAA.HLE", "PGAA.HLL", "PGAA.HLE"})
    EXPECT_EQ(testing_support::read_file(testing_support::built_program(list)),
              testing_support::read_file(std::string(KORVALIN_SOURCE_DIR) + "/data/program/" + list))
        << list;

  ASSERT_TRUE(read_sublibrary_file(built, method_naa_thermal, temp.path().string(), lib));
  EXPECT_GT(lib.nuclide_count, 100);
  for (const char* name : {"24Na", "46Sc", "51Cr", "59Fe", "60Co", "140La", "152Eu", "198Au", "137Cs", "40K"})
    EXPECT_NE(find_nuclide(lib, *parse_nuclide(name)), nullptr) << name;
  const LibraryNuclide* co = find_nuclide(lib, make_code(60, 27));
  // value15 is a half-life in seconds here: 1.6634e8 / 86400 / 365.25 is about 5.27 years.
  EXPECT_NEAR(co->record.value15 / 86400.0 / 365.25, 5.27, 0.01);
  // Once set it stays set, and no further lines are fetched, as the || stops at the first true.
  bool found_1332 = false;
  for (int j = 1; j <= co->record.line_count; ++j)
    found_1332 = found_1332 || std::fabs(fetch_line(lib, co->record.code, j)->line.energy - 1332.492f) < 0.001f;
  EXPECT_TRUE(found_1332);
  // Every mother names a nuclide of the library.
  for (const LibraryNuclide& n : lib.nuclides) {
    // A mother code of 0 means that there is none.
    if (n.record.mother) {
      EXPECT_NE(find_nuclide(lib, n.record.mother), nullptr) << n.record.display_name();
    }
  }

  ASSERT_TRUE(read_sublibrary_file(built, method_pgaa, temp.path().string(), lib));
  EXPECT_GT(lib.nuclide_count, 70);
  // PGAA entries can stand for a whole element, so hydrogen has the code with mass 0 and Z = 1.
  const LibraryNuclide* h = find_nuclide(lib, make_code(0, 1));
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->record.value15, 0.3326, 1e-4);   // 2223 keV partial cross section (b)
  EXPECT_NEAR(h->record.value23, 1.00794, 1e-4);  // molar mass
  EXPECT_TRUE(messages.texts().empty());
}

TEST(LibrarySource, ParsesAndRefusesWithTheLine) {
  Sublibrary s;
  SourceError e;
  ASSERT_TRUE(parse_library_source("; c\nSUBLIBRARY NAA\nCOMMENT  two  blanks\nNUCLIDE 60Co 01 1.66e8 0 0 0 -\n"
                                   "GAMMA 1173.228 0.003 99.85 0.03 00\n",
                                   s, e));
  ASSERT_EQ(s.nuclides.size(), 1u);
  // Only the one blank after the keyword is removed; further blanks belong to the comment.
  EXPECT_EQ(s.comments, std::vector<std::string>{" two  blanks"});
  EXPECT_FLOAT_EQ(s.nuclides[0].lines[0].energy, 1173.228f);
  // The refused sources have, in turn, an unknown sublibrary, a GAMMA before any NUCLIDE, an
  // unknown element, a nuclide given twice, a word in place of a number, a missing mother and no
  // SUBLIBRARY line.
  struct Case {
    const char* text;
    int line;
  } bad[] = {
      {"SUBLIBRARY XYZ\n", 1},
      {"SUBLIBRARY NAA\nGAMMA 1 0 1 0 00\n", 2},
      {"SUBLIBRARY NAA\nNUCLIDE 60Xx 01 1 0 0 0 -\n", 2},
      {"SUBLIBRARY NAA\nNUCLIDE 60Co 01 1 0 0 0 -\nNUCLIDE 60Co 01 1 0 0 0 -\n", 3},
      {"SUBLIBRARY NAA\nNUCLIDE 60Co 01 1 0 0 0 -\nGAMMA 1 zero 1 0 00\n", 3},
      {"SUBLIBRARY NAA\nNUCLIDE 60Co 01 1 0 0 0 59Fe\n", 0},  // mother not in the library
      {"COMMENT x\n", 1},                                       // no SUBLIBRARY line (reported at the end)
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(parse_library_source(c.text, s, e));
    if (c.line) {
      EXPECT_GE(e.line, c.line);
    }
    EXPECT_FALSE(e.text.empty());
  }
}

}  // namespace
