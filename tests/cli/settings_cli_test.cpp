/*
 * Runs the built korvalin-cli with its `settings` command and checks what it reports, mostly
 * through --json. The configuration comes from one of three places: the directory the program is
 * started in, files named by option, or the program's own folder, so each test makes a fresh
 * temporary directory to control which one applies. The exit status is asserted before the output
 * is parsed, because json::parse throws on text that is not JSON and would hide the program's own
 * error message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::built_program;
using testing_support::run_program;
using testing_support::TempDir;

TEST(CliSettings, ConfigurationWithSettingFileShowsWhatTheFilesSet) {
  TempDir dir;
  dir.write("lab.set",
            "; detector 2\r\n[SETTING CALIBRATION]\r\nFwhm1 = 200,1.8\r\nFwhm2 = 3000,2.6\r\n"
            "Energy1 = 150.5,121.78\r\nEnergy2 = 2900.25,1408.01\r\nEcalMode = 1\r\n"
            "[SETTING EXPERTS]\r\nSigma = 5.0,3.5,6.0,3.0,3.0,3.0\r\nMax = 1.0,2.0,1.5,0.1,3.0\r\n");
  // The setting file is named without a directory: lab.set lies beside qelt.ini, in the directory
  // the program is started in.
  dir.write("qelt.ini",
            "[Qelt Initial]\nlogdrawing = on\nspectrumtype = Sampo90\n[eval fit]\nsettingfile = lab.set\n"
            "try = 2\n[bmp colors]\nwhite = 1,2,3\n[printing]\nprinterport = 2\n");
  const auto r = run_program({built_program("korvalin-cli"), "settings", "--json"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["config_file"], dir.file("qelt.ini"));
  EXPECT_EQ(j["setting_file"], "lab.set");
  EXPECT_EQ(j["qelt initial"]["logdrawing"], 1);
  // The report gives the number of the spectrum type, not the name written in the file.
  EXPECT_EQ(j["qelt initial"]["spectrumtype"], 3);
  EXPECT_EQ(j["eval fit"]["try"], 2);
  EXPECT_EQ(j["printing"]["printerport"], 2);
  // White is entry 15. Its neighbour 14, not named in the file, must keep its default, which shows
  // that one colour line changes one entry.
  EXPECT_EQ(j["bmp colors"][15], json::array({1, 2, 3}));
  EXPECT_EQ(j["bmp colors"][14], json::array({252, 252, 84}));
  EXPECT_FLOAT_EQ(j["fit_settings"]["sigma"][0].get<float>(), 5.0f);
  EXPECT_FLOAT_EQ(j["fit_settings"]["max"][0].get<float>(), 1.1f);  // raised to the invariant
  EXPECT_EQ(j["width_calibration"]["fwhm1"], json::array({200.0, 1.8}));
  EXPECT_EQ(j["width_calibration"]["source"], "lab.set");
  EXPECT_EQ(j["energy_calibration"]["energy2"], json::array({2900.25, 1408.01}));
  EXPECT_EQ(j["energy_calibration"]["ecal_mode"], 1);
  EXPECT_EQ(j["energy_calibration"]["source"], "lab.set");
  // The straight line through the two points: 1286.23 / 2749.75, about 0.46776 energy units per
  // channel.
  EXPECT_NEAR(j["energy_calibration"]["gain"].get<double>(), (1408.01 - 121.78) / (2900.25 - 150.5), 1e-12);
  EXPECT_TRUE(j["messages"].empty());

  // The text form names the same values.
  const auto t = run_program({built_program("korvalin-cli"), "settings"}, dir.path().string());
  ASSERT_EQ(t.status, 0);
  EXPECT_NE(t.out.find("Setting file:       lab.set"), std::string::npos);
  EXPECT_NE(t.out.find("Sigma : 5.0,3.5,6.0,3.0,3.0,3.0"), std::string::npos);
}

TEST(CliSettings, ExplicitFilesAndTheirMessages) {
  TempDir dir;
  const std::string ini = dir.write("my.ini", "[eval fit]\nsettingfile = /no/such.set\n[qelt initial]\n"
                                              "initialpath = /no/such/dir\n");
  const std::string set = dir.write("hand.set", "[setting experts]\nn = 1,1,0,0,1,-3,1,1\n");
  // No working directory is passed here, so both files are given by their full paths.
  const auto r = run_program(
      {built_program("korvalin-cli"), "settings", "--config", ini, "--settings", set, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["config_file"], ini);
  EXPECT_EQ(j["setting_file"], "hand.set");
  EXPECT_EQ(j["fit_settings"]["n"], json::array({1, 1, 0, 0, 1, -3, 1, 1}));
  // Neither the setting file that is not there nor the bad initial path fails the run: the status
  // stays 0 and both end up in the message list, in this order.
  ASSERT_EQ(j["messages"].size(), 2u);
  EXPECT_EQ(j["messages"][0], "/no/such.set is not found!");
  // The text says QELT.INI whatever the file is called; here it is my.ini.
  EXPECT_EQ(j["messages"][1], "Bad 'InitialPath' in QELT.INI\n(No such file or directory)");

  // A setting file given on the command line is treated more strictly than one named in the
  // configuration: if it cannot be opened, the run fails.
  const auto missing = run_program({built_program("korvalin-cli"), "settings", "--settings", dir.file("x.set")});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("Cannot open the setting file"), std::string::npos);
}

TEST(CliSettings, NoConfigurationGivesTheDefaults) {
  // A copy of the program in a folder of its own: no qelt.ini beside it either.
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "bin");
  const std::filesystem::path program = dir.path() / "bin" / "korvalin-cli";
  std::filesystem::copy_file(built_program("korvalin-cli"), program);
  // The run starts in the parent of bin, so the startup directory and the program's folder are two
  // different places, both without a qelt.ini.
  const auto r = run_program({program.string(), "settings", "--json"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_TRUE(j["config_file"].is_null());
  // The name qelt.ini is reported even when no configuration file was found, so config_file being
  // null is what tells the two cases apart.
  EXPECT_EQ(j["setting_file"], "qelt.ini");
  EXPECT_EQ(j["width_calibration"]["source"], "Default");
  EXPECT_EQ(j["fit_settings"]["limit"][4], 150);
  EXPECT_EQ(j["quality control"]["degreeofpol"], 5);
}

TEST(CliSettings, TheShippedConfigurationBesideTheProgramSetsTheFitChoices) {
  // The build puts data/program/qelt.ini beside the programs: it is found
  // there and its fit choices (three attempts, search sigma 3.6, a step and a
  // long tail for every peak) apply.
  TempDir dir;
  // The startup directory is empty, so the search has to go on to the program's folder.
  const auto r = run_program({built_program("korvalin-cli"), "settings", "--json"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  // Asserted first, since get<std::string>() on a null value throws.
  ASSERT_TRUE(j["config_file"].is_string());
  EXPECT_EQ(std::filesystem::path(j["config_file"].get<std::string>()).filename(), "qelt.ini");
  EXPECT_EQ(j["eval fit"]["try"], 3);
  // The 32-bit value nearest to 3.6 is off by about 1e-7, which the tolerance lets through.
  EXPECT_NEAR(j["fit_settings"]["sigma"][0].get<double>(), 3.6, 1e-6);
  EXPECT_NEAR(j["fit_settings"]["min"][4].get<double>(), 0.0, 1e-6);
  EXPECT_EQ(j["fit_settings"]["n"][5], -4);
  EXPECT_NEAR(j["fit_settings"]["sigma"][1].get<double>(), 3.0, 1e-6);
  EXPECT_EQ(j["fit_settings"]["limit"][4], 150);
}

}  // namespace
