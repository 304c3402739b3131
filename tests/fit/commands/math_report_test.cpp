// The MATH ERRORS REPORT window: shown only when something happened, its list,
// and "Save" and "Print" with their failure warning.
#include <cfenv>

#include "eval_fixture.h"
#include "platform/math_errors.h"
#include "shell/math_error_report.h"

namespace {

using namespace eval_testing;

class MathReport : public EvalTest {};

TEST_F(MathReport, NoErrorsNoWindow) {
  shell::start_math_error_watch();
  EXPECT_FALSE(shell::show_math_error_report());
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MathReport, SaveWritesTheLinesToTheChosenFile) {
  shell::start_math_error_watch();
  // Raising the flag is enough: no hook is called, and the report still gets its heading and the
  // "Overflow." line.
  std::feraiseexcept(FE_OVERFLOW);
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "MATH ERRORS REPORT");
    const ui::Box r = top()->rect();
    // The corners are inclusive, hence the + 1: a left edge of 70 and a width of 500 put the right
    // edge at 569.
    EXPECT_EQ(r.x2 - r.x1 + 1, 500);
    EXPECT_EQ(r.y2 - r.y1 + 1, 160);
    EXPECT_EQ(r.x1, 70);
    save_picture("math_errors_report");
  });
  keys({"tab", "tab", "space"});  // the list, Close, Save
  at([&] {
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), "SPECIFY MATH ERROR REPORT FILE");
  });
  type(dir.file("fit.err"));
  keys({"enter"});
  // This call handles the keys and steps queued above, so they must all be queued before it; there
  // is no run() here.
  EXPECT_TRUE(shell::show_math_error_report());
  EXPECT_EQ(file_bytes(dir.file("fit.err")), "Error occured during computation:\r\nOverflow.\r\n");
  EXPECT_TRUE(platform::math_error_report_lines().empty()) << "emptied, flags cleared";
}

TEST_F(MathReport, PrintGoesToTheConfiguredPortAndAFailureWarns) {
  // Port 2 goes with the LPT2 variable set next, which sends the printout to a file the test can
  // read back.
  config.printer_port = 2;
  ::setenv("KORVALIN_LPT2", dir.file("lpt2").c_str(), 1);
  (void)platform::math_error_hook(platform::math_domain, "sqrt", -4.0, 0.0, 0.0);
  keys({"tab", "tab", "tab", "space"});  // Print
  EXPECT_TRUE(shell::show_math_error_report());
  // The line shows the hook's name, two arguments and result, without the heading that a raised
  // flag brings.
  EXPECT_EQ(file_bytes(dir.file("lpt2")), "  Domain error      - sqrt(-4,0) = 0\r\n");
  ::unsetenv("KORVALIN_LPT2");
  // The directory does not exist, so the write fails. The single message expected below also shows
  // that printing gave no warning.
  EXPECT_FALSE(shell::write_math_error_lines({"x"}, dir.file("no/such/dir/x.err")));
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error occured during saving report!"});
}

}  // namespace
