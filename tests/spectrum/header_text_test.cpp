/*
 * Checks the text of the header page: wrapping long titles, the distance of each line from the one
 * above, and the printed time and date. No screen is involved; the functions return strings and
 * numbers that are compared directly.
 */
#include "spectrum/header_text.h"

#include <gtest/gtest.h>

#include "spectrum/read_common.h"

namespace {

TEST(HeaderText, WrapsLongTextsAtBlanksIntoLinesOf15) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max_chars;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"short text", "Cs-137", 26, {"Cs-137"}},
      {"break at the last blank within 15", "Sediment core from lake 4", 26, {"Sediment core", "from lake 4"}},
      {"blank right after 15 characters keeps all 15", "abcdefghijklmno pq", 26, {"abcdefghijklmno", "pq"}},
      {"word longer than 15 is cut", "abcdefghijklmnopqrstuvwxyz", 26, {"abcdefghijklmno", "pqrstuvwxyz"}},
      {"leading blanks skipped", "    Soil", 26, {"Soil"}},
      {"only max_chars characters used", "Created by NTS Ltd. from IAEA", 26, {"Created by NTS", "Ltd. from I"}},
      {"empty", "", 26, {}},
      {"only blanks", "      ", 26, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spectrum::wrap_text(c.text, c.max_chars), c.expected);
  }
}

TEST(HeaderText, LineSpacingFollowsThePanelRules) {
  model::Spectrum s;
  s.type = model::type_ascii;
  s.channels = 0;
  s.header = model::SpectrumHeader::for_reader();
  s.header.set_title("ASCII spectrum");
  const spectrum::HeaderPage page = spectrum::header_page(s);
  EXPECT_EQ(page.number, 7);
  // Each number is the step down from the line before. With no channels, no count lowers the
  // minimum, so it shows 4294967295, the largest 32-bit value.
  const std::vector<spectrum::PageLine> expected = {
      {"ASCII spectrum", 18},   // first line below the display name
      {"CALIBRATION:", 18 + 8}, // a heading, after the last line of a wrapped text
      {"NO ENERGY", 12},
      {"NO WIDTH", 12},
      {"LENGTH:    0 CH", 18},  // statistics start 18 lower
      {"SUM:          0", 12},
      {"MAX:          0", 12},
      {"MIN: 4294967295", 12},
  };
  EXPECT_EQ(page.lines, expected);
  EXPECT_EQ(page.title, "ASCII spectrum");
}

TEST(HeaderText, TimesAndDatesAreLocal) {
  // Conversion to seconds and back both use local time, so the expected texts do not depend on the
  // machine's time zone.
  const std::int32_t t = spectrum::local_seconds(2002, 9, 19, 14, 34, 26);
  EXPECT_EQ(spectrum::page_time(t), "14:34:26");
  EXPECT_EQ(spectrum::page_date(t), "09-19-2002");
}

}  // namespace
