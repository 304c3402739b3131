// Identification settings: defaults, the value checks of the dialogs and the
// settings file (*.nus) written and read back.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "nuclide_id/identification_settings.h"
#include "platform/report_message.h"

namespace {

using namespace nuclide_id;
using namespace nuclide_test;

TEST(IdentificationSettings, DefaultsAndDerivedValues) {
  IdentificationSettings s;
  EXPECT_EQ(s.sample_code, "sample#001");
  EXPECT_DOUBLE_EQ(s.additive_unc(1000.0), 0.5);
  EXPECT_DOUBLE_EQ(s.additive_unc(10000.0), 1.0);
  // The uncertainty is a straight line through (1000, 0.5) and (10000, 1.0): slope (1.0 - 0.5) /
  // (10000 - 1000), about 5.556e-5, and intercept 0.5 - 1000 * slope, about 0.4444. Both derived
  // numbers turn up again in the Parameters line of the written file.
  EXPECT_NEAR(s.slope, 0.5 / 9000.0, 1e-15);
  EXPECT_DOUBLE_EQ(s.cooling_seconds, 3600.0);
  // cooling_seconds is derived from time and unit, so a change to either needs recompute() before
  // it is read: 2 days * 86400 = 172800.
  s.time_unit = unit_day;
  s.cooling_time = 2.0;
  s.recompute();
  EXPECT_DOUBLE_EQ(s.cooling_seconds, 172800.0);
  s.time_unit = 7;  // unknown units count as seconds
  s.recompute();
  EXPECT_DOUBLE_EQ(s.cooling_seconds, 2.0);
}

// Each check returns an empty string for an accepted value and the message to show otherwise. The
// pairs sit on or just beyond a limit: 0.001 and 0.999 are still accepted as match limits, while
// 0.0005 and 1.0 are not.
TEST(IdentificationSettings, ValueChecks) {
  EXPECT_STREQ(check_match_limit(0.999), "");
  EXPECT_STREQ(check_match_limit(0.001), "");
  EXPECT_STREQ(check_match_limit(1.0), "Error in peak matching probability limit!");
  EXPECT_STREQ(check_match_limit(0.0005), "Error in peak matching probability limit!");
  EXPECT_STREQ(check_half_life_factor(0.0), "Error in HalfLife Exclusion factor!");
  EXPECT_STREQ(check_additive(1000, 10000, 0.5, 1.0), "");
  EXPECT_STREQ(check_additive(2000, 1000, 0.5, 1.0), "Error in additive peak position uncertainty!");
  EXPECT_STREQ(check_additive(0, 0, 0, 10.5), "Error in additive peak position uncertainty!");
  EXPECT_STREQ(check_sum_rate(0.0), "Error in sum peak rate!");
  EXPECT_STREQ(check_sum_rate(1e10), "");
  // A zero area is accepted although a zero rate is refused above; only a negative area is an
  // error.
  EXPECT_STREQ(check_sum_area(0.0), "");
  EXPECT_STREQ(check_sum_area(-1.0), "Error in sum peak area!");
  // The lower bound must be strictly below the upper one, so an empty range is refused; 30000
  // itself is still a legal upper bound.
  EXPECT_STREQ(check_energy_range(100.0, 100.0), "Error in energy range values!");
  EXPECT_STREQ(check_energy_range(0.0, 30000.0), "");
  EXPECT_STREQ(check_energy_range(0.0, 30001.0), "Error in energy range values!");
  EXPECT_STREQ(check_q_cut_off(1.0), "");
  EXPECT_STREQ(check_q_cut_off(1.01), "Error in Q list cut-off value!");
}

TEST(IdentificationSettings, ReportBitsPerMethod) {
  IdentificationSettings s;
  s.sections = {true, false, true, false, false, true};
  // For NAA, section i is bit i: sections 0, 2 and 5 give 1 + 4 + 32 = 0b100101.
  EXPECT_EQ(report_bits(s, method_naa_thermal), 0b100101u);
  // PGAA has no bit for section 1, so the later sections move down by one: section 2 becomes bit
  // 1, section 3 bit 2 and section 5 bit 4. The same switches therefore give 0b10011 here.
  EXPECT_EQ(report_bits(s, method_pgaa), 0b10011u);  // Q list, found, by peaks
  EXPECT_EQ(report_bits(s, method_fiss), 0u);
  set_report_bits(s, method_pgaa, 0b00100u);  // unidentified only; the half-life switch keeps its value
  EXPECT_EQ(s.sections, (std::array<bool, 6>{false, false, false, true, false, false}));
}

// Gives each test a library of eight nuclides, read from bytes written to a temporary folder, and
// a recorder for the messages raised on the way. The selection lives in the library and not in the
// settings, so saving and loading need both objects.
class SettingsFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp;
  platform::MessageRecorder messages;
  GammaLibrary lib;
  IdentificationSettings s;
  void TearDown() override { unload_library(lib); }
  void load(bool pgaa = false) {
    Sublibrary n = naa({});
    // The order matters: the written file lists the selected names in this table order and breaks
    // its lines by table position.
    for (const char* name : {"24Na", "46Sc", "51Cr", "59Fe", "60Co", "65Zn", "124Sb", "140La"})
      n.nuclides.push_back(nuclide(name, {{1000.0, 10.0}}));
    n.pgaa = pgaa;
    // The one sublibrary goes into either the NAA or the PGAA slot, and the other slot stays null.
    // A failed ASSERT returns from load() only, not from the calling test.
    ASSERT_TRUE(read_sublibrary(write_library_bytes(pgaa ? nullptr : &n, pgaa ? &n : nullptr),
                                pgaa ? method_pgaa : method_naa_thermal, temp.path().string(), lib));
  }
  // Clears just the selected bit and leaves the other flags alone. Neither the parsed name nor the
  // lookup is checked, so the name must be one of those that load() put in.
  void deselect(const char* name) { find_nuclide(lib, *parse_nuclide(name))->flags &= static_cast<std::uint8_t>(~nuclide_selected); }
  bool selected(const char* name) { return find_nuclide(lib, *parse_nuclide(name))->selected(); }
};

TEST_F(SettingsFileTest, WrittenText) {
  load();
  deselect("46Sc");
  s.sections[section_escape] = false;
  s.lower = 50.0;
  s.upper = 2000.0;
  s.recompute();
  // Items is 8 - 1 for the deselected 46Sc. Riports is 63 with the escape bit cleared, 63 - 16 =
  // 47. The first line holds five names instead of six because 46Sc still uses up table position
  // 1.
  EXPECT_EQ(settings_file_text(s, lib),
            "Type  : Korvalin-PC_NuclideID_Settings_File 0.0\n"
            "Method: NAA\n"
            "Items : 7\n"
            "Desc  : User defined settings\n"
            "Sample code: sample#001\n"
            "Sample data: 1 1e+06 1e+06 100 10 0.05 0 3600 0 0\n"
            "Parameters: 1000 10000 0.5 1 5.55556e-05 0.444444 0.1 0.5 100 100000 50 2000\n"
            "Riports: 47\n"
            ";\n;\n"
            // Table positions 0..7; a line feed after position 5.
            "24Na 51Cr 59Fe 60Co 65Zn \n124Sb 140La ");
}

TEST_F(SettingsFileTest, SavedAndLoadedBack) {
  load();
  deselect("24Na");
  deselect("140La");
  IdentificationSettings saved;
  // The spaces show that the sample code is read as the whole rest of its line, not as one word.
  saved.sample_code = "rock 7 of 12";
  saved.cooling_time = 2.5;
  saved.time_unit = unit_day;
  saved.match_limit = 0.25;
  saved.lower = 100.0;
  saved.upper = 1500.0;
  saved.sections[section_found] = false;
  saved.recompute();
  const std::string path = temp.file("nucset01.nus");
  ASSERT_TRUE(save_settings_file(path, saved, lib));
  EXPECT_NE(testing_support::read_file(path).find("Method: NAA\r\n"), std::string::npos);  // written as text

  // The library still carries the deselections made before saving. Selecting everything again
  // makes sure that the missing marks checked below come from the file.
  select_all(lib);
  ASSERT_EQ(load_settings_file(path, s, lib), SettingsLoad::loaded);
  // The streamed texts()[0] is evaluated only when the expectation fails, that is, when there is
  // at least one text.
  EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
  EXPECT_EQ(s.sample_code, "rock 7 of 12");
  EXPECT_DOUBLE_EQ(s.cooling_seconds, 2.5 * 86400.0);
  EXPECT_DOUBLE_EQ(s.match_limit, 0.25);
  EXPECT_FALSE(s.sections[section_found]);
  EXPECT_TRUE(s.sections[section_escape]);
  EXPECT_FALSE(selected("24Na"));
  EXPECT_FALSE(selected("140La"));
  EXPECT_TRUE(selected("60Co"));
  EXPECT_EQ(count_selected(lib), 6);
  EXPECT_DOUBLE_EQ(lib.lower, 100.0);  // restricted to the loaded range
  EXPECT_DOUBLE_EQ(lib.upper, 1500.0);
}

// The result points into a static string that the next call overwrites, so callers must copy it
// into a std::string before calling again.
const char* header(const char* method, int items) {
  static std::string h;
  h = std::string("Type  : Korvalin-PC_NuclideID_Settings_File 0.0\nMethod: ") + method + "\nItems : " +
      std::to_string(items) +
      "\nDesc  : x\nSample code: s\nSample data: 1 1 1 1 1 1 1 1 1 0\n"
      "Parameters: 1000 10000 0.5 1 0 0 0.1 0.5 100 100000 10 3000\nRiports: 63\n";
  return h.c_str();
}

TEST_F(SettingsFileTest, NamesTwiceUnknownNamesAndComments) {
  load();
  // Items counts the tokens: three, one name twice and one not in the library.
  const std::string text = std::string(header("NAA", 3)) + "; comment line\n60Co ;rest ignored 24Na\n60Co 99Mo 65Zn\n";
  // The text after a semicolon is dropped up to the line end, so 24Na is no token. The three
  // counted are 60Co, 60Co and 99Mo; the unknown one only raises a warning and the load still
  // succeeds.
  ASSERT_EQ(load_settings_text(text, s, lib), SettingsLoad::loaded);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Illegal nuclide in setting file!"});
  EXPECT_EQ(messages.messages()[0].kind, platform::message_warning);
  EXPECT_EQ(count_selected(lib), 1);  // 65Zn is the fourth token: not read
  EXPECT_TRUE(selected("60Co"));
}

TEST_F(SettingsFileTest, RefusedFiles) {
  struct Case {
    const char* name;
    std::string text;
    bool pgaa_loaded;
    SettingsLoad status;
    const char* message;
  } cases[] = {
      {"NAA file, PGAA loaded", std::string(header("NAA", 1)) + "60Co\n", true, SettingsLoad::wrong_method,
       "Please set NAA method manually!"},
      {"PGAA file, NAA loaded", std::string(header("PGAA", 1)) + "60Co\n", false, SettingsLoad::wrong_method,
       "Please set PGAA method manually!"},
      {"other method", header("FISS", 1), false, SettingsLoad::illegal, "Illegal Nuclide ID setting file!"},
      {"wrong type", "Type  : Something_Else 0.0\n", false, SettingsLoad::illegal, "Illegal Nuclide ID setting file!"},
      {"wrong version", "Type  : Korvalin-PC_NuclideID_Settings_File 0.1\n", false, SettingsLoad::illegal,
       "Illegal Nuclide ID setting file!"},
      {"header cut short", "Type  : Korvalin-PC_NuclideID_Settings_File 0.0\nMethod: NAA\n", false,
       SettingsLoad::end_of_header, "I/O error reading Nuclide ID setting file!"},
      {"too few names", std::string(header("NAA", 3)) + "60Co\n", false, SettingsLoad::illegal,
       "Illegal Nuclide ID setting file!"},
      {"unparsable name", std::string(header("NAA", 1)) + "Qq\n", false, SettingsLoad::illegal,
       "Illegal Nuclide ID setting file!"},
      {"sample data short", std::string("Type  : Korvalin-PC_NuclideID_Settings_File 0.0\nMethod: NAA\nItems : 1\n"
                                        "Desc  : x\nSample code: s\nSample data: 1 2 3\n"),
       false, SettingsLoad::illegal, "Illegal Nuclide ID setting file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unload_library(lib);
    load(c.pgaa_loaded);
    // Drops whatever reading the library may have reported, so that the one expected message is
    // from the settings file.
    messages.clear();
    // Leaves seven selected, so the count of 8 below can only come from the load, even for a file
    // refused at its first line.
    deselect("60Co");
    EXPECT_EQ(load_settings_text(c.text, s, lib), c.status);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(count_selected(lib), 8);  // every nuclide was marked selected first
  }
  EXPECT_EQ(load_settings_file(temp.file("none.nus"), s, lib), SettingsLoad::cannot_open);
}

}  // namespace
