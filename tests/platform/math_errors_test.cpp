/*
 * Checks the report of mathematical errors, which has two sources: calls recorded by the hook and,
 * when none were recorded, the floating-point exception flags. Both outlive a single test, so the
 * fixture resets them before and after each one.
 */
#include "platform/math_errors.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace {

using platform::math_error_report_lines;

class MathErrors : public ::testing::Test {
 protected:
  void SetUp() override { platform::reset_math_errors(); }
  void TearDown() override { platform::reset_math_errors(); }
};

TEST_F(MathErrors, TheHookKeepsAHundredLinesAndClosesTheList) {
  // The hook returns 1 even for the 50 calls past the limit; those add no lines, only the single
  // closing one.
  for (int i = 0; i < 150; ++i) EXPECT_EQ(platform::math_error_hook(platform::math_domain, "log", -1.0, 0.0, 0.0), 1);
  const std::vector<std::string> lines = math_error_report_lines();
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "  Domain error      - log(-1,0) = 0");
  EXPECT_EQ(lines[99], lines[0]);
  EXPECT_EQ(lines[100], "<further errors not listed>");
}

TEST_F(MathErrors, EachKindHasItsTextAndAnUnknownKindSaysSo) {
  (void)platform::math_error_hook(platform::math_overflow, "exp", 1000.0, 0.0, HUGE_VAL);
  (void)platform::math_error_hook(9, "pow", 0.0, -1.0, 12345.678);
  const std::vector<std::string> lines = math_error_report_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  Overflow          - exp(1000,0) = inf");
  // The value is printed with four significant digits, so 12345.678 becomes 1.235e+04.
  EXPECT_EQ(lines[1], "  [unknown math error] - pow(0,-1) = 1.235e+04");
}

TEST_F(MathErrors, WithoutRecordedCallsTheProcessorFlagsAreReported) {
  EXPECT_TRUE(math_error_report_lines().empty()) << "nothing happened";
  std::feraiseexcept(FE_OVERFLOW);
  EXPECT_EQ(math_error_report_lines(),
            (std::vector<std::string>{"Error occured during computation:", "Overflow."}));
  // The reset must clear the processor flags too, or Overflow would turn up in the next report.
  platform::reset_math_errors();
  std::feraiseexcept(FE_DIVBYZERO | FE_INVALID);
  // Two flags switch the heading to the plural, and the lines follow a fixed order, not that of
  // the raised flags.
  EXPECT_EQ(math_error_report_lines(), (std::vector<std::string>{"Errors occured during computation:",
                                                                 "Invalid operation.", "Division by zero."}));
  platform::reset_math_errors();
  std::feraiseexcept(FE_INEXACT);
  EXPECT_TRUE(math_error_report_lines().empty()) << "inexact results are normal";
}

}  // namespace
