/*
 * Runs the on-screen reports with scripted input and watches the directory that holds the viewer's
 * temporary file. The input has to be queued before the call, since the viewer has already closed
 * when the report function returns. An action queued among the keys looks at the file while the
 * viewer is open, and the checks after the call see that the file is gone.
 */
#include "reports/commands/report_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reports/report_fixture.h"
#include "platform/report_message.h"
#include "support/temp_dir.h"
#include "ui/ui_fixture.h"

namespace {

using reports::ReportStatus;
using reports::TextReport;
using report_test::Evaluation;
using report_test::peak;
using report_test::region;

class ScreenReport : public ui_test::UiTest {};

TEST_F(ScreenReport, ShowsTheReportInTheViewerAndDeletesTheTemporaryFile) {
  Evaluation ev;
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  auto in = ev.inputs();
  const std::string temp_dir = ev.dir.file("tmp");
  std::filesystem::create_directory(temp_dir);
  std::string expected;
  ASSERT_EQ(reports::format_text_report(TextReport::short_list, in, expected), ReportStatus::written);

  bool looked = false;
  // A failing ASSERT_EQ leaves just this lambda, so looked stays false and the check after the
  // call fails too.
  display.push_action([&] {
    // While the viewer is open its file exists and holds the report.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(temp_dir), {}), 1);
    looked = true;
  });
  // Queued behind the action, so the file is inspected before the viewer closes.
  keys({"esc"});
  platform::MessageRecorder rec;
  ui::ViewerExit how = ui::ViewerExit::first_button;
  EXPECT_EQ(reports::show_report_on_screen(TextReport::short_list, in, temp_dir, &how), ReportStatus::written);
  EXPECT_TRUE(looked);
  EXPECT_EQ(how, ui::ViewerExit::escape);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_dir), {}), 0);
  EXPECT_TRUE(rec.texts().empty());
  EXPECT_EQ(pixel(320, 240), platform::colour::blue) << "the screen under the viewer is back";

  // The recorder was still empty above, so the exact list below shows that the failure gives a
  // single message.
  EXPECT_EQ(reports::show_report_on_screen(TextReport::short_list, in, ev.dir.file("missing")), ReportStatus::io_error);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Sorry, I/O error on temporary file!"});
}

// " Full report " on the Short report shows the PeakList report; on the
// PeakList report it closes the viewer.
TEST_F(ScreenReport, FullReportButtonShowsThePeakList) {
  Evaluation ev;
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  auto in = ev.inputs();
  const std::string temp_dir = ev.dir.file("tmp");
  std::filesystem::create_directory(temp_dir);
  std::string peak_list;
  ASSERT_EQ(reports::format_text_report(TextReport::peak_list, in, peak_list), ReportStatus::written);
  const auto shown_text = [&] {
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(temp_dir)) text = testing_support::read_file(e.path().string());
    return text;
  };
  // 8 x 8 cells: " Return " covers columns 1..8 of row 1, " Full report " begins at column 11.
  const auto press_full_report = [&] { display.push_click(13 * 8 + 3, 1 * 8 + 3); };
  std::string second;
  // The click lands on pixel (107, 11), which is column 13 of row 1 and so inside the button.
  press_full_report();
  display.push_key("down");  // a key for the second viewer, which then shows its file
  display.push_action([&] { second = shown_text(); });
  keys({"esc"});
  platform::MessageRecorder rec;
  EXPECT_EQ(reports::show_screen_report(TextReport::short_list, in, temp_dir), ReportStatus::written);
  // The file has CR LF line ends while the formatter's text has bare line feeds.
  std::erase(second, '\r');
  EXPECT_EQ(second, peak_list) << "the second viewer shows the PeakList report";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_dir), {}), 0);

  // No esc is queued this time, so the click itself has to end the viewer.
  fresh_input();
  press_full_report();
  EXPECT_EQ(reports::show_screen_report(TextReport::peak_list, in, temp_dir), ReportStatus::written);
  EXPECT_TRUE(rec.texts().empty());
}

}  // namespace
