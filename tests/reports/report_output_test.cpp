/*
 * Checks where finished reports go: a file, a printer port, the temporary file for the screen, and
 * the peak table with its spectrum. The tests store one peak, call the output function and compare
 * the bytes on disk with the formatter's text after to_crlf. A MessageRecorder is set up before
 * the output calls, so the tests can check both the message of a failure and the silence of a
 * success. Failures are provoked with paths that cannot be written, such as a missing directory.
 */
#include "reports/report_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "report_fixture.h"
#include "platform/report_message.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

using reports::ReportStatus;
using reports::TextReport;
using report_test::Evaluation;
using report_test::peak;
using report_test::region;
using testing_support::read_file;

void store_one(Evaluation& ev) { ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)})); }

TEST(ReportOutput, FileGetsCrLfLineEndsAndAFailedWriteKeepsNothingHalfDone) {
  Evaluation ev;
  store_one(ev);
  auto in = ev.inputs();
  platform::MessageRecorder rec;
  const std::string path = ev.dir.file("result.pkl");
  ASSERT_EQ(reports::write_report_file(TextReport::peak_list, in, path), ReportStatus::written);
  std::string text;
  ASSERT_EQ(reports::format_text_report(TextReport::peak_list, in, text), ReportStatus::written);
  const std::string content = read_file(path);
  EXPECT_EQ(content, platform::to_crlf(text));
  // The row starts right after a CR LF, and its 0.8 is the fixture's chi2r over its limit, 1.2 /
  // 1.5.
  EXPECT_NE(content.find("\r\n  1      0.8    1000.250     500.125"), std::string::npos);

  // A directory in the way: the message, and the directory is left alone.
  const std::string blocked = ev.dir.file("blocked.csv");
  // A directory under the report's own name makes the write fail although the folder around it is
  // writable.
  std::filesystem::create_directory(blocked);
  EXPECT_EQ(reports::write_report_file(TextReport::csv, in, blocked), ReportStatus::io_error);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Sorry, I/O error on report file!"});
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_EQ(reports::write_report_file(TextReport::csv, in, ev.dir.file("missing/dir/r.csv")), ReportStatus::io_error);
  // A partial or temporary file left by one of the failed writes would raise this count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ev.dir.path()), {}), 3);  // log, pkl, blocked
}

TEST(ReportOutput, EmptyLogWritesNoFileAndSaysNothing) {
  Evaluation ev;
  auto in = ev.inputs();
  platform::MessageRecorder rec;
  const std::string path = ev.dir.file("empty.sho");
  EXPECT_EQ(reports::write_report_file(TextReport::short_list, in, path), ReportStatus::nothing_to_report);
  EXPECT_EQ(reports::write_sampo_report(in, ev.dir.file("empty.ptf")), ReportStatus::nothing_to_report);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The spectrum's name comes from the .ptf path, so an empty log has to stop the call before the
  // spectrum is written too.
  EXPECT_FALSE(std::filesystem::exists(ev.dir.file("empty.spe")));
  EXPECT_TRUE(rec.texts().empty());
}

TEST(ReportOutput, PrinterGetsCrLfAndAFormFeed) {
  Evaluation ev;
  store_one(ev);
  auto in = ev.inputs();
  // The environment variable sends port 3 to an ordinary file, which can then be read back.
  const std::string device = ev.dir.file("lpt3.out");
  ::setenv("KORVALIN_LPT3", device.c_str(), 1);
  platform::MessageRecorder rec;
  ASSERT_EQ(reports::print_report(TextReport::short_list, in, 3), ReportStatus::written);
  ::unsetenv("KORVALIN_LPT3");
  std::string text;
  ASSERT_EQ(reports::format_text_report(TextReport::short_list, in, text), ReportStatus::written);
  // The form feed comes after the line end of the last line and is not part of the formatted text.
  EXPECT_EQ(read_file(device), platform::to_crlf(text) + "\f");
  EXPECT_TRUE(rec.texts().empty());

  ::setenv("KORVALIN_LPT4", ev.dir.file("no/such/dir/lpt4").c_str(), 1);
  // The parent directory does not exist, so the port cannot be opened and the printing message
  // appears.
  EXPECT_EQ(reports::print_report(TextReport::peak_list, in, 4), ReportStatus::io_error);
  ::unsetenv("KORVALIN_LPT4");
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Sorry, I/O error in printing process!"});
}

TEST(ReportOutput, ScreenReportGoesToATemporaryFile) {
  Evaluation ev;
  store_one(ev);
  auto in = ev.inputs();
  platform::MessageRecorder rec;
  std::string temp;
  ASSERT_EQ(reports::write_screen_report(TextReport::csv, in, ev.dir.path().string(), temp), ReportStatus::written);
  // The function hands back the name it chose through temp and leaves the file in place; removing
  // it is up to the caller.
  EXPECT_EQ(platform::directory_of(temp), ev.dir.path().string());
  EXPECT_NE(read_file(temp).find("\"Corrections:\",,\"none\",,\r\n"), std::string::npos);
  std::string none;
  EXPECT_EQ(reports::write_screen_report(TextReport::csv, in, ev.dir.file("missing"), none), ReportStatus::io_error);
  // After a failure the name stays empty, so a caller has no file to show or delete.
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Sorry, I/O error on temporary file!"});
}

TEST(ReportOutput, SampoReportWritesThePeakTableAndTheSpectrumBesideIt) {
  Evaluation ev;
  store_one(ev);
  // A pattern of 0 to 96 that repeats over the channels, so the spectrum is not all zeros.
  for (int c = 0; c < ev.spectrum.channels; ++c) ev.spectrum.counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(c % 97);
  auto in = ev.inputs();
  platform::MessageRecorder rec;
  const std::string path = ev.dir.file("result.ptf");
  ASSERT_EQ(reports::write_sampo_report(in, path), ReportStatus::written);
  EXPECT_EQ(std::filesystem::file_size(path), reports::ptf_size);
  const std::string spe = ev.dir.file("result.spe");
  // 780 bytes come before the counts, then four bytes for each of the 4096 channels: 17164 in
  // total.
  ASSERT_EQ(std::filesystem::file_size(spe), 780u + 4u * 4096u);
  EXPECT_TRUE(rec.texts().empty());
}

}  // namespace
