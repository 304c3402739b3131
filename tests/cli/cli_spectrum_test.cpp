// korvalin-cli info and convert, run as a user runs them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using CliRun = testing_support::ProgramResult;

// Runs korvalin-cli with `args` (no shell) and collects its output.
CliRun cli(const std::vector<std::string>& args) {
  // The arguments are passed as a list, so file names need no quoting.
  std::vector<std::string> argv = {testing_support::built_program("korvalin-cli")};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::run_program(argv);
}

std::string spectra(const std::string& name) { return testing_support::shared_data("spectra/" + name); }

nlohmann::json info_json(const std::string& path, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"info", path, "--json"};
  args.insert(args.end(), extra.begin(), extra.end());
  const CliRun r = cli(args);
  // EXPECT is used because ASSERT cannot appear in a function that returns a value. The parse
  // below is told not to throw, so bad output comes back as a discarded value, which callers test
  // with is_discarded() before they index into it.
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out, nullptr, false);
}

TEST(CliInfo, JsonSummaryOfAChnFile) {
  const nlohmann::json j = info_json(spectra("iaea2002/Cs137SMALL.Chn"));
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["type"], "Ortec");
  EXPECT_EQ(j["channels"], 4096);
  EXPECT_DOUBLE_EQ(j["live_time"].get<double>(), 1171.0);
  EXPECT_DOUBLE_EQ(j["true_time"].get<double>(), 1200.0);
  EXPECT_EQ(j["start"], "2002-09-19T14:34:26");
  // The title holds two lines joined by a newline, so the JSON must carry the line break inside
  // the string.
  EXPECT_EQ(j["title"], "Cs137SMALL\nsmall-10cm");
  EXPECT_DOUBLE_EQ(j["energy"]["e0"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(j["energy"]["e1"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(j["energy"]["e2"].get<double>(), 0.0);
  EXPECT_EQ(j["sum"], 523753);
  EXPECT_EQ(j["max"], 26162);
  EXPECT_EQ(j["min"], 0);
}

// The type name is given in lower case and printed as S100, so matching ignores case here. The
// searched strings include the padding after the labels, which makes the column layout part of
// what is tested.
TEST(CliInfo, TextSummaryAndGivenType) {
  const CliRun r = cli({"info", spectra("iaea1995/CALIB.MCA"), "--type", "s100"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Type:       S100\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Channels:   8192\n"), std::string::npos);
  EXPECT_NE(r.out.find("Live time:  2000.00 s\n"), std::string::npos);
  EXPECT_NE(r.out.find("Energy:     E = 3.0981 + 0.39704*ch - 1.411e-07*ch^2 keV\n"), std::string::npos);
  EXPECT_NE(r.out.find("Sum:        1397177\n"), std::string::npos);
  // A complete file of the stated type must produce no warning.
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// Every spectrum of the shared collection in a format read here, with the type
// guessed: a plausible summary.
TEST(CliInfo, EveryRealSpectrumOfOurFormats) {
  struct Case {
    const char* file;
    const char* type;
    int channels;
    bool has_start;
  };
  // The same extension can stand for different formats: .mca files appear as S100 and as AccuSpec,
  // so the extension alone does not settle the type. Channel counts need not be powers of two, as
  // the 1001 of nai_detector.spe shows.
  const Case cases[] = {
      {"becquerel/1110C_NAA_cave_pottery.CHN", "Ortec", 16384, true},
      {"becquerel/Alcatraz14.CHN", "Ortec", 8192, true},
      {"becquerel/Mendocino_07-10-13_Acq-10-10-13.CHN", "Ortec", 8192, true},
      {"becquerel/01122014152731-GT01122014182338-GA37.CHN", "Ortec", 4096, true},
      {"becquerel/01122014152731-GT01122014182338-GA37.4963000N-GO122.4633000W.cnf", "GeniePC", 4096, true},
      {"becquerel/2025-11-11_17-43-19-121196.cnf", "GeniePC", 4096, false},
      {"iaea1995/CALIB.CHN", "Ortec", 8192, true},
      {"iaea1995/CALIB.MCA", "S100", 8192, true},
      {"iaea2002/BGSMALLPOINT.Chn", "Ortec", 4096, true},
      {"iaea2002/Co57BIG.Chn", "Ortec", 4096, true},
      {"iaea2002/Cs137SMALL.Chn", "Ortec", 4096, true},
      {"iaea2002/Mn54BIG.Chn", "Ortec", 4096, true},
      {"naas-saani/MT4-B.CHN", "Ortec", 8192, true},
      {"naas-saani/fn100a-2.chn", "Ortec", 8192, true},
      {"naas-saani/c1gsn.mca", "S100", 8192, true},
      {"naas-saani/cau.mca", "S100", 8192, true},
      {"naas-saani/cfe.mca", "S100", 8192, true},
      {"naas-saani/eu152p1.mca", "S100", 8192, true},
      {"naas-saani/fn100a.mca", "S100", 8192, true},
      {"naas-saani/ls1-1.mca", "S100", 8192, true},
      {"naas-saani/zr.mca", "S100", 8192, true},
      {"xylib/03yag02.mca", "AccuSpec", 2048, true},
      {"xylib/04nacl02.mca", "AccuSpec", 2048, true},
      {"xylib/SMP00011.CNF", "GeniePC", 8192, true},
      {"xylib/background_8.CNF", "GeniePC", 8192, true},
      {"becquerel/1110C_NAA_cave_background_May_2017.spe", "SPE", 16384, true},
      {"becquerel/digibase_5min_30_1.spe", "SPE", 1024, true},
      {"becquerel/nai_detector.spe", "SPE", 1001, true},
      {"becquerel/Mendocino_07-10-13_Acq-10-10-13.Spe", "SPE", 8192, true},
      {"iaea2002/Am241small.spe", "SPE", 4096, true},
      {"iaea2002/Cs137SMALL.spe", "SPE", 4096, true},
      {"rid-delft/OA0413-OA03-0.spe", "SPE", 8192, true},
      {"naas-saani/cau.spe", "SPE", 8192, false},  // its year 2070 is no start the header can hold
      {"becquerel/Alcatraz14.n42", "N42", 8192, true},
      {"becquerel/Alcatraz14.csv", "CSV", 8192, false},
  };
  for (const Case& c : cases) {
    // Puts the file name into every failure message of this pass, since all entries share the same
    // checks.
    SCOPED_TRACE(c.file);
    const nlohmann::json j = info_json(spectra(c.file));
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["type"], c.type);
    EXPECT_EQ(j["channels"], c.channels);
    // The start is a string just when the file gives a usable one; the entries marked false must
    // still be read and summarised.
    EXPECT_EQ(j["start"].is_string(), c.has_start);
    EXPECT_GT(j["sum"].get<double>(), 0.0);
    EXPECT_GE(j["max"].get<double>(), j["min"].get<double>());
    // Live time cannot exceed true time. The small allowance keeps floating-point rounding of
    // equal times from failing the check.
    EXPECT_LE(j["live_time"].get<double>(), j["true_time"].get<double>() + 1e-9);
  }
}

TEST(CliInfo, UnusableArgumentsAndFiles) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of stderr
  };
  // The cases fail at different stages: opening the file, looking up the type name, guessing the
  // format, checking the signature, and matching options to the file type. The fake.chn case has
  // the right extension but a body of x characters, so the extension must not be enough.
  const Case cases[] = {
      {"missing file", {"info", dir.file("none.chn")}, "Cannot open"},
      {"unknown type name", {"info", spectra("iaea2002/Cs137SMALL.Chn"), "--type", "xml"}, "Unknown spectrum type 'xml'"},
      {"format not read here", {"info", spectra("rid-delft/13-010FinalCMP.txt")}, "Cannot tell the spectrum type"},
      {"CHN extension without signature", {"info", dir.write("fake.chn", std::string(37504, 'x'))}, "not a CHN file"},
      {"record of a non-library file", {"info", spectra("iaea2002/Cs137SMALL.Chn"), "--record", "2"}, "--record"},
      {"no file at all", {"info"}, "FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = cli(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A failed command leaves stdout empty for scripts that read it; the case without a file is
    // exempt from this check.
    EXPECT_TRUE(r.out.empty() || std::string(c.name) == "no file at all") << r.out;
  }
}

TEST(CliInfo, ExitStatusTellsMisuseFromAFileThatCannotBeRead) {
  // Misuse of the command line exits 2 with the reason and the usage; a file
  // that cannot be read, or is not of the type given, exits 1.
  testing_support::TempDir dir;
  const std::string chn = spectra("iaea2002/Cs137SMALL.Chn");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;  // part of stderr
    // True for mistakes found in the command line itself, such as an unknown option or a value out
    // of range. False when the arguments are well formed but name an unknown type, do not suit the
    // file's type, or lead to a file that cannot be read.
    bool usage;           // stderr shows the usage
  };
  const Case cases[] = {
      {"unknown option", {"info", chn, "--colour"}, 2, "--colour", true},
      {"no file", {"info"}, 2, "FILE is required", true},
      {"record out of range", {"info", chn, "--record", "0"}, 2, "--record", true},
      {"M2D data type out of range", {"info", chn, "--m2d-type", "11"}, 2, "--m2d-type", true},
      {"unknown subcommand", {"infos", chn}, 2, "subcommand", true},
      {"no subcommand", {}, 2, "subcommand", true},
      {"unknown type name", {"info", chn, "--type", "pdf"}, 2, "Unknown spectrum type 'pdf'", false},
      {"record of a non-library file", {"info", chn, "--record", "2"}, 2, "--record applies only", false},
      {"M2D options for another type", {"info", chn, "--channels", "4096"}, 2, "apply only to M2D files", false},
      {"missing file", {"info", dir.file("none.chn")}, 1, "Cannot open", false},
      {"S100 file read as ORTEC", {"info", spectra("naas-saani/cau.mca"), "--type", "Ortec"}, 1,
       "File 'cau.mca' holds no Ortec spectrum!", false},
      {"text SPE read as Sampo90", {"info", spectra("iaea2002/Cs137SMALL.spe"), "--type", "Sampo90"}, 1,
       "File 'Cs137SMALL.spe' holds no Sampo90 spectrum!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Compares in both directions: the usage must appear where expected and must be absent
    // otherwise, so that the one-line reason is not buried under it.
    EXPECT_EQ(r.err.find("Usage:") != std::string::npos, c.usage) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // Help is no misuse.
  const CliRun help = cli({"info", "--help"});
  // Requested help goes to stdout with status 0, whereas the usage shown for misuse goes to stderr
  // with status 2.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--m2d-type"), std::string::npos) << help.out;
}

TEST(CliInfo, ShortFileIsReadWithAWarning) {
  testing_support::TempDir dir;
  std::string bytes = testing_support::read_file(spectra("iaea2002/Cs137SMALL.Chn"));
  // The file keeps a header of 32 bytes and 4000 counts of 4 bytes each, 16032 bytes together.
  // With 4096 channels announced in the header, 96 are left without data, the number the warning
  // must name.
  bytes.resize(32 + 4 * 4000);  // 96 channels and the trailer cut off
  const CliRun r = cli({"info", dir.write("cut.chn", bytes), "--type", "Ortec", "--json"});
  // Reading a shortened file still succeeds: the loss is reported on stderr and the exit status
  // stays 0, unlike the conversion of a cut CNF file, which is refused.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("WARNING: File 'cut.chn' ends before its last 96 of 4096 channels; they read as 0!"),
            std::string::npos)
      << r.err;
}

TEST(CliInfo, M2dDataTypeAndChannelsFromTheCommandLine) {
  // A two-column text file: as a raw array of 4-byte integers it holds no M2D
  // spectrum; as ASCII pairs with 8,192 channels it gives the sum of MT4-B.CHN.
  const std::string dat = spectra("naas-saani/mt4-b.dat");
  // Without --m2d-type the file is taken as raw integers. The command must then fail with status 1
  // instead of reporting meaningless counts.
  const CliRun raw = cli({"info", dat, "--type", "M2D"});
  EXPECT_EQ(raw.status, 1);
  EXPECT_NE(raw.err.find("File 'mt4-b.dat' holds no M2D spectrum!"), std::string::npos) << raw.err;
  const nlohmann::json chn = info_json(spectra("naas-saani/MT4-B.CHN"));
  const nlohmann::json j = info_json(dat, {"--type", "M2D", "--m2d-type", "9", "--channels", "8192"});
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["channels"], 8192);
  // The CHN file of the same measurement serves as the reference, so no sum has to be written into
  // the test.
  EXPECT_EQ(j["sum"], chn["sum"]);
}

TEST(CliConvert, ChnToSampoAndAsciiKeepsCountsAndTimes) {
  testing_support::TempDir dir;
  const std::string in = spectra("iaea2002/Co57BIG.Chn");
  // The source is summarised first and each copy is compared with that summary, so the test checks
  // that the conversion keeps the data, not what the particular values are.
  const nlohmann::json original = info_json(in);
  const std::string spe = dir.file("co57.spe");
  const std::string asc = dir.file("co57.asc");
  CliRun r = cli({"convert", in, "--to", "spe", "-o", spe});
  ASSERT_EQ(r.status, 0) << r.err;
  r = cli({"convert", in, "--to", "asc", "-o", asc});
  ASSERT_EQ(r.status, 0) << r.err;

  const nlohmann::json sampo = info_json(spe);
  // The output format called spe is read back as Sampo90; the text format of the same extension is
  // requested as spe-text and read back as SPE.
  EXPECT_EQ(sampo["type"], "Sampo90");
  EXPECT_EQ(sampo["channels"], original["channels"]);
  EXPECT_EQ(sampo["sum"], original["sum"]);
  EXPECT_EQ(sampo["live_time"], original["live_time"]);
  EXPECT_EQ(sampo["true_time"], original["true_time"]);
  EXPECT_EQ(sampo["start"], original["start"]);
  EXPECT_EQ(sampo["title"], original["title"]);

  // For the ASCII copy just the type and the counts are compared: channels, sum and maximum.
  // Times, start and title are checked on the Sampo90 copy above.
  const nlohmann::json ascii = info_json(asc);
  EXPECT_EQ(ascii["type"], "ASCII");
  EXPECT_EQ(ascii["channels"], original["channels"]);
  EXPECT_EQ(ascii["sum"], original["sum"]);
  EXPECT_EQ(ascii["max"], original["max"]);
}

TEST(CliConvert, TheOutputFormatIsTakenInAnyCase) {
  testing_support::TempDir dir;
  const std::string in = spectra("iaea2002/Co57BIG.Chn");
  for (const char* to : {"Spe", "SPE", "spe"}) {
    SCOPED_TRACE(to);
    // The extension stays .spe in every pass, so the spelling of the --to value is the one thing
    // that can change the result.
    const std::string out = dir.file(std::string("co57-") + to + ".spe");
    ASSERT_EQ(cli({"convert", in, "--to", to, "-o", out}).status, 0);
    EXPECT_EQ(info_json(out)["type"], "Sampo90");
  }
}

TEST(CliConvert, RefusesAnOutputThatIsTheInput) {
  testing_support::TempDir dir;
  const std::string original = testing_support::read_file(spectra("iaea2002/Co57BIG.Chn"));
  // Works on a private copy, because a conversion that wrongly went ahead would overwrite its own
  // input.
  const std::string in = dir.write("co57.chn", original);
  std::filesystem::create_symlink(in, dir.file("link.chn"));
  std::filesystem::create_hard_link(in, dir.file("hard.chn"));
  // Four names for one file: the same path, a symbolic link, a hard link and a path with a
  // redundant /./ in it. Comparing the path strings would catch just the first, so the check has
  // to compare the files themselves.
  for (const std::string& out : {in, dir.file("link.chn"), dir.file("hard.chn"), dir.path().string() + "/./co57.chn"}) {
    SCOPED_TRACE(out);
    const CliRun r = cli({"convert", in, "--to", "asc", "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is the input file; choose another output!"), std::string::npos) << r.err;
    // Read again after each attempt: the refusal must come before the output is opened, since
    // opening it for writing would already empty the input.
    EXPECT_EQ(testing_support::read_file(in), original);
  }
}

// The exchange formats keep what the CHN holds; the CSV keeps counts and energies.
TEST(CliConvert, ChnToTextSpeN42AndCsv) {
  testing_support::TempDir dir;
  const std::string in = spectra("becquerel/Alcatraz14.CHN");
  const nlohmann::json original = info_json(in);
  for (const char* to : {"spe-text", "N42", "csv"}) {
    SCOPED_TRACE(to);
    const std::string out = dir.file(std::string("copy.") + to);
    const CliRun r = cli({"convert", in, "--to", to, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // No --type is given for the copy, so each written file must also be recognised by the type
    // guess.
    const nlohmann::json copy = info_json(out);
    EXPECT_EQ(copy["type"], std::string(to) == "spe-text" ? "SPE" : std::string(to) == "N42" ? "N42" : "CSV");
    for (const char* key : {"channels", "sum", "max"}) EXPECT_EQ(copy[key], original[key]) << key;
    EXPECT_NEAR(copy["energy"]["e0"].get<double>(), original["energy"]["e0"].get<double>(), 1e-6);
    // The slope needs a tighter tolerance than the offset because its error grows with the
    // channel: 1e-9 over 8192 channels is about 8e-6 keV.
    EXPECT_NEAR(copy["energy"]["e1"].get<double>(), original["energy"]["e1"].get<double>(), 1e-9);
    // The CSV holds neither times nor start, so these are compared for the other two formats.
    // Their energy calibration must also match exactly, the quadratic term included, where the CSV
    // is held to the tolerances above.
    if (std::string(to) != "csv") {
      for (const char* key : {"live_time", "true_time", "start"}) EXPECT_EQ(copy[key], original[key]) << key;
      EXPECT_EQ(copy["energy"], original["energy"]);
    }
  }
}

// Covers an unknown format, an unwritable output directory, a missing input and a cut input. The
// files are looked for at the end, after all the attempts, so a leftover from any of the checked
// names is caught.
TEST(CliConvert, FailuresLeaveNoOutput) {
  testing_support::TempDir dir;
  const std::string in = spectra("iaea2002/Co57BIG.Chn");
  CliRun r = cli({"convert", in, "--to", "pdf", "-o", dir.file("x.pdf")});
  EXPECT_NE(r.status, 0);
  r = cli({"convert", in, "--to", "spe", "-o", dir.file("no/dir/x.spe")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot write"), std::string::npos) << r.err;
  r = cli({"convert", dir.file("missing.chn"), "--to", "asc", "-o", dir.file("y.asc")});
  EXPECT_EQ(r.status, 1);
  // A CNF file cut inside its counts: the converter refuses it.
  std::string cnf = testing_support::read_file(spectra("xylib/SMP00011.CNF"));
  // Takes 32000 bytes off the end of the file. The info command may report a short file with a
  // warning, but a conversion would pass the missing counts on as data in a file that looks
  // complete.
  cnf.resize(cnf.size() - 4 * 8000);
  r = cli({"convert", dir.write("cut.cnf", cnf), "--to", "asc", "-o", dir.file("z.asc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("The CNF file is cut short: its spectrum is incomplete!"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("z.asc")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("y.asc")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

}  // namespace
