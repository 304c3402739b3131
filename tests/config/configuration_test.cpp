/*
 * Feeds small qelt.ini texts to the configuration reader within the test process and checks the
 * settings, the fit state and the read result that it fills. Most tests go through load(), which
 * starts from default values, so a field still at its default shows that a line was ignored. Where
 * messages matter, a MessageRecorder is set up before the read to catch them. Reading can also
 * change the current directory of the whole process, which the test concerned has to put back for
 * those that run after it.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/report_message.h"
#include "support/temp_dir.h"

namespace {

using config::Configuration;
using testing_support::TempDir;

// Restores the current directory, which `initialpath` changes.
struct KeepDirectory {
  // Taken when the object is made, so it must be declared before the first read that may change
  // the directory. The destructor then restores it however the test ends.
  std::string dir = platform::current_directory();
  ~KeepDirectory() { platform::change_directory(dir); }
};

// Everything one read produces. The read fills config and fit in place and returns the rest.
struct Loaded {
  Configuration config;
  fit::FitState fit;
  config::ConfigurationRead read;
};

// Writes the text as qelt.ini in the given directory and reads it into a new Loaded. Repeated
// calls on one directory replace the file but carry no values over from the call before.
Loaded load(const TempDir& dir, const std::string& text) {
  Loaded l;
  l.read = config::read_configuration_file(dir.write("qelt.ini", text), l.config, l.fit);
  return l;
}

// Words are looked for anywhere in the value and in any letter case: "off on" gives 1 because "on"
// is tried before "off", and "nope" gives 0 because it contains "no". Without such a word a number
// decides, so "0x10" is 1 and "0" is 0. A result of -1 means that the value settles nothing.
TEST(ParseSwitch, OnWinsThenOffThenIntegers) {
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"on", 1},   {"Yes", 1}, {"OFF", 0},  {"no", 0},    {"none", 1},  // contains "on"
               {"2", 1},    {"0", 0},   {"0x10", 1}, {"010", 1},   {"maybe", -1},
               {"", -1},    {"  1", 1}, {"off on", 1}, {"nope", 0}};
  for (const auto& c : cases) EXPECT_EQ(config::parse_switch(c.value), c.expected) << "value '" << c.value << "'";
}

TEST(Configuration, SectionsAndKeysAreMatchedInLowerCase) {
  TempDir dir;
  // The line "fix = off ; on" checks that the comment is cut off before the value is judged: with
  // its "on" still there, the switch would be turned on.
  const Loaded l = load(dir,
                        "LogDrawing = yes\n"  // before any section: ignored
                        "[QELT INITIAL]\n"
                        "LogDrawing = Yes\n"
                        "linedrawing=2\n"
                        "expanddrawing = none\n"
                        "dualoption = maybe\n"
                        "upperlogadj = 3.5\n"
                        "spectrumtype = ortec-chn files\n"
                        "[Eval Fit]\n"
                        "try = 0x3\n"
                        "auto = on ; comment\n"
                        "fix = off ; on\n"
                        "peakadderror = 0.75\n"
                        "weightline=1\n"
                        "[quality control]\n"
                        "degreeofpol = 9\n"
                        "residual = chi-difference\n"
                        "grid = yes\n"
                        "[printing]\n"
                        "PrinterPort = 7\n"
                        "[technical]\n"
                        "win3x = on\n");
  const Configuration& c = l.config;
  EXPECT_TRUE(c.log_drawing);
  EXPECT_TRUE(c.line_drawing);
  EXPECT_TRUE(c.expand_drawing);
  EXPECT_FALSE(c.dual_option);
  EXPECT_DOUBLE_EQ(c.upper_log_adj, 3.5);
  // The words after the type's name do not prevent the match.
  EXPECT_EQ(c.spectrum_type, 2);
  // Written as 0x3: the hexadecimal prefix is understood.
  EXPECT_EQ(c.fit_try, 3);
  EXPECT_TRUE(c.fit_auto);
  EXPECT_FALSE(c.fit_fix);
  EXPECT_FLOAT_EQ(c.peak_add_error, 0.75f);
  EXPECT_TRUE(c.weight_line);
  // The 9 in the file is not taken over; a degree of 3 is, as the next table of cases shows.
  EXPECT_EQ(c.degree_of_pol, 5);
  EXPECT_EQ(c.qa_residual, 2);  // the last match wins
  EXPECT_TRUE(c.qa_grid);
  // Ports are held to the range 1 to 4: 7 comes down to 4 here, and 0 goes up to 1 in the cases
  // below.
  EXPECT_EQ(c.printer_port, 4);
  EXPECT_TRUE(c.win3x);
  ASSERT_TRUE(l.read.config_path.has_value());
}

// A DOS end-of-file mark (Ctrl-Z) ends the configuration text: sections and
// keys after it are not read.
TEST(Configuration, CtrlZEndsTheText) {
  TempDir dir;
  const Loaded l = load(dir,
                        "[QELT INITIAL]\r\n"
                        "logdrawing = yes\r\n"
                        "linedrawing = yes\x1a\r\n"
                        "expanddrawing = yes\r\n"
                        "[printing]\r\n"
                        "printerport = 3\r\n");
  EXPECT_TRUE(l.config.log_drawing);
  // The line that holds the mark still counts up to the mark, so its "yes" is read.
  EXPECT_TRUE(l.config.line_drawing);
  EXPECT_FALSE(l.config.expand_drawing);
  // Compared with a fresh Configuration rather than a number, so the check follows the default if
  // that changes.
  EXPECT_EQ(l.config.printer_port, Configuration{}.printer_port);
}

TEST(Configuration, ValueRulesAtTheirLimits) {
  TempDir dir;
  // A plain function pointer holds the check, so the lambdas in the table cannot capture anything.
  struct Case {
    const char* text;
    void (*check)(const Configuration&);
  };
  // One rule for each row. Values that cannot be understood end at a fixed value instead of
  // failing the read: 5 for degreeofpol, 0 for residual and spectrumtype, 5.0 for upperlogadj.
  const Case cases[] = {
      {"[quality control]\ndegreeofpol = 3\n", [](const Configuration& c) { EXPECT_EQ(c.degree_of_pol, 3); }},
      {"[quality control]\ndegreeofpol = abc\n", [](const Configuration& c) { EXPECT_EQ(c.degree_of_pol, 5); }},
      {"[quality control]\nresidual = something\n", [](const Configuration& c) { EXPECT_EQ(c.qa_residual, 0); }},
      {"[printing]\nprinterport = 0\n", [](const Configuration& c) { EXPECT_EQ(c.printer_port, 1); }},
      {"", [](const Configuration& c) { EXPECT_EQ(c.printer_port, 1); }},
      {"[qelt initial]\nspectrumtype = xyz\n", [](const Configuration& c) { EXPECT_EQ(c.spectrum_type, 0); }},
      {"[qelt initial]\nspectrumtype = multiadcm2d\n", [](const Configuration& c) { EXPECT_EQ(c.spectrum_type, 10); }},
      {"[qelt initial]\nupperlogadj = x\n", [](const Configuration& c) { EXPECT_DOUBLE_EQ(c.upper_log_adj, 5.0); }},
      // A header without "]" leaves the section as it was.
      {"[eval fit]\n[broken\ntry = 4\n", [](const Configuration& c) { EXPECT_EQ(c.fit_try, 4); }},
      // An unknown section makes its keys ignored, also keys of other sections.
      {"[eval fit]\n[other]\ntry = 4\n", [](const Configuration& c) { EXPECT_EQ(c.fit_try, 1); }},
      // Blanks before the key belong to it: no match.
      {"[eval fit]\n  try = 4\n", [](const Configuration& c) { EXPECT_EQ(c.fit_try, 1); }},
      // Non-alphanumerics between key and "=" are dropped.
      {"[eval fit]\ntry:: = 4\n", [](const Configuration& c) { EXPECT_EQ(c.fit_try, 4); }},
      {"[eval fit]\ntry 4\n", [](const Configuration& c) { EXPECT_EQ(c.fit_try, 1); }},
      {"[EVAL FIT]\r\nTRY = 6\r\n", [](const Configuration& c) { EXPECT_EQ(c.fit_try, 6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary Loaded lives until the end of this statement, so the reference handed to the
    // check stays valid.
    c.check(load(dir, c.text).config);
  }
}

TEST(Configuration, PaletteEntriesNeedAllThreeNumbers) {
  TempDir dir;
  const Loaded l = load(dir,
                        "[bmp colors]\n"
                        "YELLOW = 255, 255, 0\n"
                        "blue = 1 2\n"
                        "LightGray = 300,-1,7\n");
  const auto defaults = config::default_palette();
  // The file gives red, green, blue; an entry stores blue, green, red and a zero.
  EXPECT_EQ(l.config.palette[14], (config::PaletteEntry{0, 255, 255, 0}));
  // Only two numbers were given, so the entry is left alone as a whole rather than changed in
  // part.
  EXPECT_EQ(l.config.palette[1], defaults[1]);
  // Each number keeps its low byte: 300 becomes 44 and -1 becomes 255.
  EXPECT_EQ(l.config.palette[7], (config::PaletteEntry{7, 255, 300 & 0xFF, 0}));
  // Default palette in BMP order blue, green, red.
  EXPECT_EQ(defaults[1], (config::PaletteEntry{168, 0, 0, 0}));
  // Blue 0 and red 168 differ here, so a mix-up of the byte order would show.
  EXPECT_EQ(defaults[6], (config::PaletteEntry{0, 84, 168, 0}));
}

TEST(Configuration, InitialPathIsEnteredOrReportedOnceAfterwards) {
  KeepDirectory keep;
  TempDir dir;
  const std::string sub = dir.file("work");
  std::filesystem::create_directory(sub);
  Loaded good = load(dir, "[qelt initial]\ninitialpath = " + sub + "\n");
  // Compared in canonical form, because the temporary path may contain symbolic links while the
  // current directory is reported with them resolved.
  EXPECT_EQ(platform::current_directory(), std::filesystem::canonical(sub).string());
  EXPECT_TRUE(good.read.deferred_message.empty());

  // Back to the start: otherwise the last check of this test would already hold from the first
  // read.
  platform::change_directory(keep.dir);
  platform::MessageRecorder rec;
  // A usable path stands between two bad ones, to show that a bad line does not stop later ones
  // and that two failures leave a single message.
  Loaded bad = load(dir, "[qelt initial]\ninitialpath = /no/such/dir1\ninitialpath = " + sub +
                             "\ninitialpath = /no/such/dir2\n");
  EXPECT_TRUE(rec.messages().empty());  // deferred, not shown now
  EXPECT_EQ(bad.read.deferred_message, "Bad 'InitialPath' in QELT.INI\n(No such file or directory)");
  // The usable line in between still changed the directory.
  EXPECT_EQ(platform::current_directory(), std::filesystem::canonical(sub).string());
}

TEST(Configuration, SettingFileIsReadInsteadOfTheOwnSections) {
  TempDir dir;
  const std::string set = dir.write("lab.set",
                                    "[SETTING EXPERTS]\nSigma = 5.0,3.0,6.0,3.0,3.0,2.5\n"
                                    "[SETTING CALIBRATION]\nFwhm1 = 100,2\nFwhm2 = 4000,4\n");
  {
    // Each block has a recorder of its own, so messages from one read are not counted in the next.
    platform::MessageRecorder rec;
    // The blanks after the file name must be trimmed, or the file would not be found. The sigma of
    // 9 in qelt.ini itself must lose against the 5 in lab.set.
    const Loaded l = load(dir, "[eval fit]\nsettingfile = " + set +
                                   "   \n[setting experts]\nsigma = 9,9,9,9,9,9\n");
    EXPECT_TRUE(rec.messages().empty());
    // Only the file name is kept, although the path was given in full.
    EXPECT_EQ(l.read.setting_file_name, "lab.set");
    EXPECT_FLOAT_EQ(l.fit.settings.sigma_peak_search, 5.0f);
    EXPECT_FLOAT_EQ(l.fit.settings.sigma_convergence, 2.5f);
    EXPECT_EQ(l.fit.width.source, "lab.set");
    // Channel 100 is the first calibration point, so the width there must give back its 2.
    EXPECT_DOUBLE_EQ(model::fwhm_at(l.fit.width, 100), 2.0);
  }
  {
    platform::MessageRecorder rec;
    const Loaded l = load(dir, "[eval fit]\nsettingfile = /no/such.set\n[setting experts]\nsigma = 9,9,9,9,9,9\n");
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "/no/such.set is not found!");
    EXPECT_EQ(rec.messages()[0].kind, platform::message_warning);
    EXPECT_EQ(l.read.setting_file_name, "qelt.ini");
    EXPECT_FLOAT_EQ(l.fit.settings.sigma_peak_search, 9.0f);  // from qelt.ini itself
  }
  {
    // A value of one character is ignored without a message.
    platform::MessageRecorder rec;
    const Loaded l = load(dir, "[eval fit]\nsettingfile = x\n");
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(l.read.setting_file_name, "qelt.ini");
  }
}

TEST(Configuration, FoundInStartupDirectoryThenProgramDirectory) {
  TempDir startup, program;
  // An empty string, not an error, says that neither directory has the file.
  EXPECT_EQ(config::find_configuration_file(startup.path().string(), program.path().string()), "");
  // Upper case on purpose: the name is matched in either case, and the path comes back as the file
  // is spelled on disk.
  program.write("QELT.INI", "[printing]\nprinterport=2\n");
  EXPECT_EQ(config::find_configuration_file(startup.path().string(), program.path().string()),
            program.file("QELT.INI"));
  startup.write("qelt.ini", "[printing]\nprinterport=3\n");
  Configuration c;
  fit::FitState fit;
  const auto read = config::read_configuration(startup.path().string(), program.path().string(), c, fit);
  // 3 and not 2: the startup directory goes before the program's directory.
  EXPECT_EQ(c.printer_port, 3);
  EXPECT_EQ(*read.config_path, startup.file("qelt.ini"));
}

TEST(Configuration, JunkChangesOnlyWhatParses) {
  TempDir dir;
  std::string junk = "[eval fit]\n";
  junk += std::string(1000, 'x') + "try = 5\n";  // the tail of an overlong line is a line of its own
  for (int i = 0; i < 256; ++i) junk.push_back(static_cast<char>(i));
  junk += "\n[eval fit]\n=\n= = =\nroi = \n\xff\xfe=\x01\n[technical]\nwin3x=no\n";
  const Loaded l = load(dir, junk);
  EXPECT_FALSE(l.config.fit_roi);
  EXPECT_FALSE(l.config.win3x);
  EXPECT_EQ(l.config.fit_try, 1);  // 1000 characters are 249 + 249 + 249 + 249 + 4: the key "xxxxtry" is not "try"
  // 747 is 3 x 249, so the pieces end exactly at the line break. The line after it must still be
  // seen as a new line with the key "try".
  const Loaded l2 = load(dir, "[eval fit]\n" + std::string(747, 'x') + "\ntry = 5\n");
  EXPECT_EQ(l2.config.fit_try, 5);
}

}  // namespace
