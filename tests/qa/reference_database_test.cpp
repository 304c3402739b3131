/*
 * Checks the reader of the nuclide reference text, the directory search in front of it and the
 * energy lookup behind it. Most tests hand a text to the parser and then read the filled database:
 * loaded and status tell the outcome, while gamma lines and certificate sources refer to nuclides
 * by index into the nuclide table. Sections are therefore read in order, and a certificate can
 * name a nuclide only after that nuclide has been read. The last test loads the real file from the
 * program's directory.
 */
#include "qa/reference_database.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

using qa::ReferenceDatabase;

// The outcome is read from db.loaded and db.status. "/data" is no real directory here; it supplies
// the location that appears in the error messages.
ReferenceDatabase parse(const std::string& text) {
  ReferenceDatabase db;
  qa::parse_reference_database(text, "/data", db);
  return db;
}

// The general error text, compared character for character. Duplicates, illegal nuclides and a
// text without data have messages of their own, spelled out in the cases below.
std::string error_at(int line) {
  return "Error in 'Nuclid.std', line #" + std::to_string(line) + "!\n(File location: '/data')";
}

// Packs the accepted variations into one text: a half-life in the header or on its own line,
// trailing text, a CRLF ending, certificate keys in differing order, case and spacing, and a lone
// '#' after which reading stops.
const char* const good_file =
    "; comment\n"
    "\n"
    "#Co-60 T1/2: 1925.23 0.29 ; cobalt\n"
    "  1173.228 0.003 0.9985 0.0003\n"
    "; a comment inside\n"
    "1332.492 0.004 0.999826 0.000006 trailing text\n"
    "#Eu-152 ;europium\n"
    "T1/2: 4938.8 5.8\n"
    "121.7817 0.0003 0.2841 0.0013\r\n"
    "#CERTIFICATE\n"
    "#EU ; first\n"
    "Activity: 12.5 ( 1.5 % )\n"
    "Nuclide: eu-152\n"
    "RefDate: 05-01-2001 12:00:00\n"
    "Nuclide: Co-60\n"
    "RefDate: 01-02-2003 04:05:06\n"
    "Activity:7(2%)\n"
    "#eu\n"
    "NUCLIDE: CO-60\n"
    "activity: 1 (1%)\n"
    "refdate: 1-1-2000 0:0:0\n"
    "#\n"
    "this is not read\n";

TEST(ReferenceDatabase, ReadsNuclidesLinesAndCertificates) {
  const ReferenceDatabase db = parse(good_file);
  ASSERT_TRUE(db.loaded) << db.status;
  EXPECT_EQ(db.status, "'Nuclid.std' successfully loaded.");
  ASSERT_EQ(db.nuclides.size(), 2u);
  EXPECT_EQ(db.nuclides[0].name, "Co-60");
  EXPECT_DOUBLE_EQ(db.nuclides[0].half_life, 1925.23);
  EXPECT_DOUBLE_EQ(db.nuclides[0].half_life_sigma, 0.29);
  EXPECT_EQ(db.nuclides[0].description, "cobalt");
  EXPECT_EQ(db.nuclides[0].line_count, 3);  // the comment counts
  EXPECT_EQ(db.nuclides[1].description, "europium");
  EXPECT_TRUE(db.nuclides[1].has_half_life);
  // The separate half-life line counts as well as the gamma line, so line_count can exceed the
  // number of entries in db.lines.
  EXPECT_EQ(db.nuclides[1].line_count, 2);
  ASSERT_EQ(db.lines.size(), 3u);
  EXPECT_EQ(db.lines[1].nuclide, 0);
  EXPECT_DOUBLE_EQ(db.lines[1].intensity_sigma, 0.000006);
  EXPECT_EQ(db.lines[2].nuclide, 1);

  ASSERT_EQ(db.certificates.size(), 2u);  // EU and eu: names compare exactly
  EXPECT_EQ(db.certificates[0].entry_count, 2);
  ASSERT_EQ(db.sources.size(), 3u);
  // The certificate says "eu-152" and the table "Eu-152": nuclide names match without regard to
  // case, unlike certificate names.
  EXPECT_EQ(db.sources[0].nuclide, 1);
  EXPECT_DOUBLE_EQ(db.sources[0].activity, 12.5);
  // The percentage is turned into an absolute uncertainty: 12.5 * 1.5 / 100 = 0.1875, and for the
  // next source 7 * 2 / 100 = 0.14.
  EXPECT_DOUBLE_EQ(db.sources[0].activity_sigma, 0.1875);
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 1 May 2001: "05-01-2001" is read as
  // month-day-year. With tm_isdst at -1 mktime works out daylight saving itself, and the date is
  // taken as local time.
  t.tm_year = 101, t.tm_mon = 4, t.tm_mday = 1, t.tm_hour = 12, t.tm_isdst = -1;
  EXPECT_EQ(db.sources[0].reference_date, std::mktime(&t));
  EXPECT_DOUBLE_EQ(db.sources[1].activity_sigma, 0.14);
  EXPECT_EQ(db.sources[2].certificate, 1);
  EXPECT_EQ(db.find_nuclide("EU-152"), 1);
  EXPECT_EQ(db.find_nuclide("Cs-137"), -1);
}

TEST(ReferenceDatabase, EndOfFileWithoutEndLineAndEmptySectionWithBlankLine) {
  // The blank line is enough of a body for Na-22; without it a header directly followed by a
  // header is an error. The last gamma line has to be taken without a newline.
  ReferenceDatabase db = parse("#Na-22\n\n#Co-60 T1/2: 1 0.1\n1 0 1 0");
  EXPECT_TRUE(db.loaded) << db.status;
  EXPECT_EQ(db.nuclides.size(), 2u);
  // The text ends inside a certificate. Its entry already has nuclide, activity and date, so it is
  // stored without a closing '#'.
  db = parse("#Co-60 T1/2: 1 0.1\n1 0 1 0\n#CERTIFICATE\n#S\nNuclide: Co-60\nActivity: 1 (1 %)\nRefDate: 1-1-2000 0:0:0");
  EXPECT_TRUE(db.loaded) << db.status;
  EXPECT_EQ(db.sources.size(), 1u);
}

TEST(ReferenceDatabase, ErrorsNameTheLineAndKeepWhatWasRead) {
  const std::string co = "#Co-60 T1/2: 1 0.1\n1 0 1 0\n";  // lines 1-2
  const std::string cert = co + "#CERTIFICATE\n#S\n";        // lines 3-4
  struct Case {
    const char* name;
    std::string text;
    std::string status;
  };
  const Case cases[] = {
      {"body line at the top", "1 2 3 4\n", error_at(1)},
      {"header followed by header", "#Na-22\n#Co-60\n1 0 1 0\n", error_at(1)},
      {"empty section at the end", co + "#Na-22\n", error_at(3)},
      {"half-life twice", "#Co-60 T1/2: 1 0.1\nT1/2: 1 0.1\n", error_at(2)},
      {"half-life without uncertainty", "#Co-60 T1/2: 1\n1 0 1 0\n", error_at(1)},
      {"three numbers on a gamma line", "#Co-60\n1 0 1\n", error_at(2)},
      {"duplicate nuclide", co + "#CO-60\n1 0 1 0\n",
       "Duplicated nuclide (CO-60) in 'Nuclid.std', line #3!\n(File location: '/data')"},
      {"no certificate after the section line", co + "#CERTIFICATE\n#\n", error_at(4)},
      {"certificate before its nuclide", cert + "Nuclide: Eu-152\n",
       "Illegal nuclide in 'Nuclid.std', line #5!\n(File location: '/data')"},
      {"duplicate certificate", cert + "Nuclide: Co-60\nActivity: 1 (1%)\nRefDate: 1-1-2000 0:0:0\n#S\n",
       "Duplicated certificate in 'Nuclid.std', line #8!\n(File location: '/data')"},
      {"activity without parentheses", cert + "Nuclide: Co-60\nActivity: 12.5 1.5 %\n", error_at(6)},
      {"second activity", cert + "Nuclide: Co-60\nActivity: 1 (1%)\nActivity: 1 (1%)\n", error_at(7)},
      {"entry without date before the next", cert + "Nuclide: Co-60\nActivity: 1 (1%)\nNuclide: Co-60\n",
       error_at(7)},
      {"entry without date at the end", cert + "Nuclide: Co-60\nActivity: 1 (1%)\n#\n", error_at(6)},
      {"certificate without nuclide", cert + "#T\n", error_at(4)},
      {"line without colon", cert + "Nuclide Co-60\n", error_at(5)},
      {"unknown key", cert + "Source: x\n", error_at(5)},
      {"short date", cert + "Nuclide: Co-60\nActivity: 1 (1%)\nRefDate: 1-1-2000 0:0\n", error_at(7)},
      {"nothing but comments", "; only\n\n", "No data found in 'Nuclid.std'!\n(File location: '/data')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReferenceDatabase db = parse(c.text);
    EXPECT_FALSE(db.loaded);
    EXPECT_EQ(db.status, c.status);
  }
  // What was appended before the error stays; a section cut short by an error
  // leaves none of its lines (each line's nuclide is in the table).
  ReferenceDatabase db = parse(co + "#Na-22\n");
  EXPECT_EQ(db.nuclides.size(), 1u);
  EXPECT_EQ(db.lines.size(), 1u);
  db = parse(co + "#Na-22\n1274.5 0.01 0.9994 0.0013\n511 0.1 1.8\n");
  EXPECT_EQ(db.status, error_at(5));
  EXPECT_EQ(db.nuclides.size(), 1u);
  ASSERT_EQ(db.lines.size(), 1u);
  EXPECT_EQ(db.lines[0].nuclide, 0);
  std::vector<std::string> texts;
  EXPECT_FALSE(qa::lines_near_energy(db, 1274.5, 1.0, texts));
}

TEST(ReferenceDatabase, LongLineIsReadInPiecesThatCountAsLines) {
  // A 300-character gamma line: the first 249 characters are one line, the
  // rest (blanks and "1") a second one, which is too short to be a gamma line.
  const std::string line = "1 0 1 0" + std::string(291, ' ') + "1\n";
  const ReferenceDatabase db = parse("#Co-60\n" + line);
  EXPECT_EQ(db.status, error_at(3));
}

TEST(ReferenceDatabase, SearchTakesTheFirstDirectoryThatHoldsTheFile) {
  testing_support::TempDir start, program;
  const std::string a = "#Co-60\n1 0 1 0\n", b = "#Cs-137\n661 0 0.85 0\n";
  program.write("Nuclid.std", b);
  ReferenceDatabase db;
  // The first directory has no file yet, so the search moves on to the second, and location
  // records where the file was found.
  qa::load_reference_database({start.path().string(), program.path().string()}, program.path().string(), db);
  EXPECT_TRUE(db.loaded);
  EXPECT_EQ(db.nuclides[0].name, "Cs-137");
  EXPECT_EQ(db.location, program.path().string());
  start.write("Nuclid.std", a);
  qa::load_reference_database({start.path().string(), program.path().string()}, program.path().string(), db);
  // Both directories hold the file now and the earlier one wins. The same db is reused, so finding
  // Co-60 at index 0 also shows that a load replaces the previous contents.
  EXPECT_EQ(db.nuclides[0].name, "Co-60");

  testing_support::TempDir empty;
  qa::load_reference_database({empty.path().string()}, "/opt/k", db);
  EXPECT_FALSE(db.loaded);
  // The message names the directory given as the second argument, not the list that was searched.
  // loaded must also fall back to false after the earlier success.
  EXPECT_EQ(db.status, "'Nuclid.std' not found!\n(Searched in '/opt/k')");
}

TEST(ReferenceDatabase, LinesNearAnEnergyNearestFirst) {
  const ReferenceDatabase db = parse(good_file);
  std::vector<std::string> texts;
  // The window 1170 to 1230 takes in 1173.228 and leaves out 1332.492.
  EXPECT_TRUE(qa::lines_near_energy(db, 1200.0, 30.0, texts));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "  Co-60  1173.228 +-0.003 keV");
  texts.clear();
  EXPECT_TRUE(qa::lines_near_energy(db, 1300.0, 200.0, texts));
  ASSERT_EQ(texts.size(), 2u);
  // 1332.492 is 32.492 away from 1300 and 1173.228 is 126.772 away, so the later line of the file
  // comes first.
  EXPECT_EQ(texts[0], "  Co-60  1332.492 +-0.004 keV");
  EXPECT_FALSE(qa::lines_near_energy(db, 500.0, 1.0, texts));
  const ReferenceDatabase one = parse("#A-1\n100 0.5 1 0\n");
  texts.clear();
  EXPECT_TRUE(qa::lines_near_energy(one, 99.5, 0.5, texts));  // |E - x| not above d
  EXPECT_FALSE(qa::lines_near_energy(one, 99.5, 0.25, texts));
}

TEST(ReferenceDatabase, ShippedFileLoads) {
  ReferenceDatabase db;
  qa::load_reference_database({KORVALIN_BIN_DIR}, KORVALIN_BIN_DIR, db);
  ASSERT_TRUE(db.loaded) << db.status;
  const char* const wanted[] = {"Am-241", "Ba-133", "Cd-109", "Ce-139", "Co-57",  "Co-60",  "Cr-51",
                                "Cs-134", "Cs-137", "Eu-152", "Eu-154", "Eu-155", "Hg-203", "K-40",
                                "Mn-54",  "Na-22",  "Nb-95",  "Sb-125", "Se-75",  "Sn-113", "Sr-85",
                                "Y-88",   "Zn-65",  "Be-7",   "Pb-214", "Bi-214", "Pb-212", "Bi-212",
                                "Tl-208", "Ac-228", "Pb-210", "U-235",  "Am-243"};
  for (const char* name : wanted) {
    SCOPED_TRACE(name);
    const int n = db.find_nuclide(name);
    // The index is used as a subscript below, so a missing nuclide must end the test here.
    ASSERT_GE(n, 0);
    EXPECT_TRUE(db.nuclides[static_cast<std::size_t>(n)].has_half_life);
    EXPECT_FALSE(db.lines_of(n).empty());
  }
  const int eu = db.find_nuclide("Eu-152");
  // half_life is held in days: 4938.8 / 365.2422 gives about 13.522 years.
  EXPECT_NEAR(db.nuclides[static_cast<std::size_t>(eu)].half_life / 365.2422, 13.522, 1e-6);
  EXPECT_EQ(db.lines_of(eu).size(), 14u);
  EXPECT_EQ(db.certificates.size(), 2u);
  EXPECT_NE(db.certificates[0].description.find("EXAMPLE"), std::string::npos);
  EXPECT_NE(db.certificates[1].description.find("EXAMPLE"), std::string::npos);
}

}  // namespace
