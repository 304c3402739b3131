/*
 * Checks what the shell does before its main loop: reading the command line, choosing a temporary
 * directory, creating the swap file and clearing the spectrum store, plus the wording of its
 * messages. The functions are called directly, with temporary directories for files. Where a
 * message is expected, a recorder on the stack collects it and supplies the button pressed.
 * Environment variables are process-wide, so the test that changes them runs in a fixture that
 * restores them.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/paths.h"
#include "qa/reference_database.h"
#include "shell/printer_status.h"
#include "platform/report_message.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// The file is created first because a name counts as legal only if it exists in the start-up
// directory. The type number is the position in the list of allowed names: /Ortec is third and
// gives 2, /SEIKO is eighth and gives 7, in either letter case.
TEST(CommandLine, TypesNamesAndIgnoredForms) {
  TempDir dir;
  dir.write("co60.chn", "x");
  const std::string startup = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    int type;
    bool illegal_name, illegal_type;
  };
  // A type of -1 has two meanings here: alone it marks arguments that were ignored, with
  // illegal_type it marks a switch that names no type, such as /CHN.
  const Case cases[] = {
      {{}, -1, false, false},
      {{"/Ortec"}, -1, false, false},                     // one argument: ignored
      {{"co60.chn", "/Ortec"}, -1, false, false},         // no slash or minus: ignored
      {{"/ortec", "co60.chn"}, 2, false, false},
      {{"-SEIKO", "co60.chn"}, 7, false, false},
      {{"/Ortec", "missing.chn"}, 2, true, false},
      {{"/CHN", "co60.chn"}, -1, false, true},
      {{"/ortec", dir.file("co60.chn")}, 2, false, false},  // full path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    // The bare name is looked up in the directory passed as second argument, not in the current
    // one.
    const auto r = shell::parse_command_line(c.args, startup);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.illegal_name, c.illegal_name);
    EXPECT_EQ(r.illegal_type, c.illegal_type);
  }
  const auto ok = shell::parse_command_line({"/ortec", "co60.chn"}, startup);
  EXPECT_EQ(ok.display_name, "co60.chn");
  EXPECT_EQ(ok.path, dir.file("co60.chn"));

  // An illegal name still leaves the full path in the result, since the message quotes it.
  const auto bad = shell::parse_command_line({"/ortec", "missing.chn"}, startup);
  const auto msgs = shell::command_line_messages(bad);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0], "Illegal spectrum name on the command line!\n(" + dir.file("missing.chn") + ")");
}

TEST(CommandLine, IllegalTypeListsEveryName) {
  EXPECT_EQ(shell::illegal_type_message(),
            "Illegal spectrum type on the command line!\nAllowed types: "
            "/S100, /AccuSpec, /Ortec, /Sampo90, /GeniePC,\n"
            "/Nucleus, /Silena, /SEIKO, /ASCII,\n"
            "/TRELM, /MultiADCM2D,\n"
            "/SPE, /N42, /CSV ");
}

// Runs its tests with the three variables unset and puts the caller's values back afterwards, so
// the result does not depend on the machine.
class TempEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : names_) {
      const char* v = std::getenv(n);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. An
      // empty optional keeps "not set" apart from "set to nothing".
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
  }
  void TearDown() override {
    for (auto& [n, v] : saved_) {
      if (v) setenv(n, v->c_str(), 1);
      else unsetenv(n);
    }
  }
  const char* names_[3] = {"TEMP", "TMP", "TMPDIR"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(TempEnv, TemporaryDirectoryFromTheEnvironment) {
  platform::MessageRecorder rec;
  EXPECT_EQ(shell::choose_temp_directory(), "/tmp");
  EXPECT_TRUE(rec.messages().empty());  // nothing set: the normal case here

  TempDir dir;
  // The trailing slash is there to be dropped: the chosen directory comes back without it.
  setenv("TMP", (dir.path().string() + "/").c_str(), 1);
  EXPECT_EQ(shell::choose_temp_directory(), dir.path().string());
  setenv("TMPDIR", "/no/such/dir", 1);  // only the first variable set counts
  EXPECT_EQ(shell::choose_temp_directory(), dir.path().string());
  // TEMP outranks TMP, so its bad value is not skipped in favour of the good TMP; the choice falls
  // back to /tmp with a warning. The count of one also shows that the earlier calls reported
  // nothing.
  setenv("TEMP", "/no/such/dir", 1);
  EXPECT_EQ(shell::choose_temp_directory(), "/tmp");
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].text, "Bad 'TEMP' or 'TMP' setting in AUTOEXEC.BAT!");
  EXPECT_EQ(rec.messages()[0].kind, platform::message_warning);
  EXPECT_EQ(rec.messages()[0].topic, 272);
}

TEST(Startup, DivisionTestAndSwapFile) {
  EXPECT_EQ(shell::division_test_remainder(), 0.0);
  TempDir dir;
  // Takes the place of the console, so that the warning of the failing call below can be read
  // back.
  std::FILE* out = std::tmpfile();
  shell::SwapFile swap = shell::set_up_swap_file(dir.path().string(), out);
  EXPECT_EQ(swap.status, 0);
  EXPECT_EQ(swap.name, dir.file("tmp00001.SWP"));
  EXPECT_TRUE(platform::file_exists(swap.name));
  shell::close_swap_file(swap);
  EXPECT_FALSE(platform::file_exists(dir.file("tmp00001.SWP")));

  // The directory does not exist, so the file cannot be created.
  shell::SwapFile failed = shell::set_up_swap_file(dir.file("missing"), out);
  EXPECT_EQ(failed.status, 34);
  // A stream that was written must be repositioned before it is read.
  std::rewind(out);
  char buf[512] = {};
  // Reading one byte less than the zeroed buffer holds keeps the text terminated.
  std::fread(buf, 1, sizeof buf - 1, out);
  std::fclose(out);
  EXPECT_NE(std::string(buf).find("WARNING: Cannot create/expand swap file! (Disk is full?)\nAttempted to create: '"),
            std::string::npos);
}

// A count and a region are put in first, so that finding none afterwards proves the clearing.
TEST(Startup, RunBeforeGraphicsClearsTheStore) {
  model::Spectrum s;
  s.counts[7] = 9;
  model::roi_insert(s.rois, 10, 20);
  shell::StartupState state;
  std::FILE* saved = stderr;
  (void)saved;
  ASSERT_TRUE(shell::run_startup_before_graphics({}, nullptr, state, s));
  EXPECT_EQ(s.counts[7], 0u);
  EXPECT_EQ(s.rois.used_count(), 0);
  EXPECT_EQ(state.startup_directory, platform::current_directory());
  EXPECT_FALSE(state.program_directory.empty());
  // The database is loaded before the main loop; the test programs sit beside
  // the built Nuclid.std.
  EXPECT_TRUE(qa::reference_database().loaded) << qa::reference_database().status;
  // A Nuclid.std in the start-up directory could be the one loaded, so the location is checked
  // only when there is none.
  if (!platform::file_exists(platform::append_slash(state.startup_directory) + "Nuclid.std")) {
    EXPECT_EQ(qa::reference_database().location, state.program_directory);
  }
  shell::close_swap_file(state.swap);
}

// Retry makes the callback return 1 and cancel 0. The recorder keeps adding to its list, so the
// second message is at index 1.
TEST(Messages, ConsoleFormRetryAnswerAndPrinterCallback) {
  platform::MessageRecorder rec(platform::button_retry);
  EXPECT_EQ(shell::printer_status_callback(1, 2), 1);
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].kind, platform::message_retry);
  EXPECT_EQ(rec.messages()[0].text, "Printer out of paper");
  rec.set_answer(platform::button_cancel);
  EXPECT_EQ(shell::printer_status_callback(1, 4), 0);
  EXPECT_EQ(rec.messages()[1].text, "Specified parallel port not exists");
  EXPECT_STREQ(platform::message_caption(-2), "Error");
  EXPECT_STREQ(platform::message_caption(-1), "Information");
  EXPECT_STREQ(platform::message_caption(0), "WARNING");
  EXPECT_STREQ(platform::message_caption(7), "ERROR");
}

TEST(Messages, ConsoleHandlerPrintsTheTextForm) {
  // Standard input is not a terminal under the test runner: no key is awaited.
  testing::internal::CaptureStderr();
  // Kind 0 supplies the caption WARNING, and the help topic 272 does not appear in the printed
  // text.
  EXPECT_EQ(platform::console_message_handler(0, "Disk full!", 272), platform::button_ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWARNING: Disk full!\nPress any key to continue...\n");
}

}  // namespace
