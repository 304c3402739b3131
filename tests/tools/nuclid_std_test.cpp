/*
 * Checks the path from a nuclide table in text form to a section of the standards file: parsing,
 * choice of lines, formatting. The first two tests feed small texts straight to the parsers. The
 * last one runs the built program on the shared tables and compares its output with the committed
 * file, and is skipped where those tables are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lara_table.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Of the six emissions only the one at 100.0 meets every condition of the default choice; the
// others each break one.
const char* const table_text =
    "Nuclide ; Xx-1 \r\n"
    "Half-life (a) ; 2.0 ; 0.5\r\n"
    "Half-life (s) ; 63.1E6 ; 15.8E6\r\n"
    "Reference ; TEST - 2026\r\n"
    "Emissions (6 lines) sorted by increasing energy\r\n"
    "------\r\n"
    "Energy (keV) ; Ener. unc. (keV) ; Intensity (%) ; Int. unc. (%) ; Type ; Origin ; Lvl. start ; Lvl. end\r\n"
    "40.1 ;  ; 37.7 ; 0.5 ; XKa1 ; Yy-1 ;  ; \r\n"
    "100.0 ; 0.01 ; 50 ; 0.5 ; g ; Yy-1 ; 1 ; 0\r\n"
    "100.6 ; 0.02 ; 5 ; 0.1 ; g ; Yy-1 ; 2 ; 0\r\n"
    "200.0 ;  ; 0.5 ; 0.1 ; g ; Yy-1 ; 3 ; 0\r\n"
    "300.0 ; 0.1 ; 20 ;  ; g ; Yy-1 ; 3 ; 0\r\n"
    "511 ;  ; 180 ; 1 ; g511 ; Yy-1 ; -1 ; -1\r\n"
    "=====\r\n";

TEST(NuclidStdTool, ChoosesTheGammaLinesACalibrationCanUse) {
  nuclid_std::LaraTable t;
  std::string error;
  ASSERT_TRUE(nuclid_std::parse_lara_table(table_text, t, error)) << error;
  EXPECT_EQ(t.nuclide, "Xx-1");
  // The value comes from the row in years: 2.0 * 365.2422 = 730.4844 days. The row in seconds
  // would give about 730.32, so the test tells the two apart.
  EXPECT_DOUBLE_EQ(t.half_life_days, 2.0 * 365.2422);
  EXPECT_DOUBLE_EQ(t.half_life_sigma_days, 0.5 * 365.2422);
  EXPECT_EQ(t.emissions.size(), 6u);
  // X-ray, annihilation, below 1 %, no intensity uncertainty and the weaker
  // line 0.6 keV from a stronger one are left out.
  const auto lines = nuclid_std::calibration_lines(t, 1.0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].energy, 100.0);
  // With a limit of 0.1 % and a distance of 0.5 keV the lines at 100.0, 100.6 and 200.0 stay. The
  // one at 300.0 still lacks its intensity uncertainty.
  EXPECT_EQ(nuclid_std::calibration_lines(t, 0.1, 0.5).size(), 3u);
  const std::string section = nuclid_std::nuclide_section(t, lines);
  // Percent become fractions per decay: 50 gives 0.5, and its uncertainty 0.5 gives 0.005. The
  // half-life's uncertainty, 182.6211 days, is written with four digits.
  EXPECT_EQ(section,
            "#Xx-1 T1/2: 730.4844 182.6 ; LNHB/DDEP (TEST - 2026)\r\n"
            ";   E [keV]   dE [keV]  I [1/decay]  dI [1/decay]\r\n"
            "        100       0.01          0.5         0.005\r\n");
}

TEST(NuclidStdTool, RejectsTablesWithoutTheirEssentials) {
  nuclid_std::LaraTable t;
  std::string error;
  // The three tables lack, in turn, the nuclide, a known half-life unit and the emissions.
  EXPECT_FALSE(nuclid_std::parse_lara_table("Half-life (d) ; 1 ; 0.1\r\n", t, error));
  EXPECT_FALSE(nuclid_std::parse_lara_table("Nuclide ; A-1\r\nHalf-life (fortnight) ; 1 ; 0.1\r\n", t, error));
  EXPECT_FALSE(nuclid_std::parse_lara_table("Nuclide ; A-1\r\nHalf-life (d) ; 1 ; 0.1\r\n", t, error));
  std::vector<nuclid_std::NuclideRecipe> r;
  // The comment line yields no recipe. Co-60 names no limit and gets 1.0, while Ba-133 sets 0.5
  // and the text after its semicolon does not count as a value.
  EXPECT_TRUE(nuclid_std::parse_recipe("; c\nCo-60\nBa-133 0.5 ; low\n", r, error));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(r[0].min_intensity, 1.0);
  EXPECT_DOUBLE_EQ(r[1].min_intensity, 0.5);
  EXPECT_FALSE(nuclid_std::parse_recipe("Co-60 many\n", r, error));
}

// The committed data/program/Nuclid.std is exactly what the tool writes from
// the shared LNHB tables.
TEST(NuclidStdTool, CommittedFileIsWhatTheToolWrites) {
  const std::filesystem::path lara = std::filesystem::path(KORVALIN_SHARED_DATA) / "nuclear" / "lnhb-lara";
  if (!std::filesystem::exists(lara)) GTEST_SKIP() << "no shared nuclear data";
  const std::filesystem::path root = std::filesystem::path(KORVALIN_SOURCE_DIR);
  testing_support::TempDir dir;
  const std::string out = dir.file("Nuclid.std");
  const auto r = testing_support::run_program({testing_support::built_program("korvalin-nuclid-std"), lara.string(),
                                               (root / "tools/nuclid_std/nuclides.txt").string(),
                                               (root / "tools/nuclid_std/example_certificates.txt").string(), out});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string written = testing_support::read_file(out);
  // read_file returns an empty string on failure, so without this check two unreadable files would
  // pass as equal.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, testing_support::read_file((root / "data/program/Nuclid.std").string()));
}

}  // namespace
