// The evaluation's Report menu in the running program: nothing for an empty
// log, the screen viewer with the report and its temporary file removed, the
// printer port with the closing form feed.
#include "fit/commands/eval_fixture.h"
#include "platform/files.h"
#include "reports/commands/report_commands.h"

namespace {

using namespace eval_testing;

class ReportMenu : public EvalTest {};

TEST_F(ReportMenu, AnEmptyLogReportsNothing) {
  EVAL_REQUIRE_CALIB();
  queue_enter();
  keys({"alt+e", "c"});
  at([&] { EXPECT_EQ(top(), nullptr) << "no file dialog"; });
  run();
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ReportMenu, ScreenShowsTheShortListAndPrinterSendsThePeakList) {
  EVAL_REQUIRE_CALIB();
  config.printer_port = 3;
  ::setenv("KORVALIN_LPT3", dir.file("lpt3").c_str(), 1);
  queue_enter();
  queue_fit(1640, 1690);
  keys({"alt+e", "s", "s"});
  at([&] {
    // The viewer's title line is on the screen, and its temporary file exists.
    int temporary = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) temporary += f.path().extension() != ".log";
    EXPECT_EQ(temporary, 1);
    save_picture("report_screen");
  });
  keys({"esc"});
  keys({"alt+e", "p", "p"});
  run();
  ::unsetenv("KORVALIN_LPT3");
  EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    EXPECT_TRUE(f.path().extension() == ".log" || f.path().filename() == "lpt3") << f.path();
  const std::string printed = file_bytes(dir.file("lpt3"));
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), '\f');
  EXPECT_NE(printed.find("1659.6"), std::string::npos) << printed;
  // The same text as the file destination writes, before the form feed.
  reports::ReportInputs in = reports::program_report_inputs();
  std::string text;
  ASSERT_EQ(reports::format_text_report(reports::TextReport::peak_list, in, text), reports::ReportStatus::written);
  EXPECT_EQ(printed.substr(0, printed.size() - 1).size(), platform::to_crlf(text).size());
}

}  // namespace
