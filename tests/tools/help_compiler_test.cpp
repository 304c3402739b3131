// The help compiler: the markup of the help source, its errors, the binary file
// it builds, and the command-line program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "help_source.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;

// Builds the expected bytes of a link: the text between two 3 bytes, then the topic number in two
// bytes, low byte first. Topic 9 ends in 9 and 0; the zero is appended as a char, so it stays in
// the string.
std::string link(const std::string& text, int target) {
  return std::string("\x03") + text + "\x03" + static_cast<char>(target & 0xFF) + static_cast<char>(target >> 8);
}

// Turns each diagnostic into a test failure with its line, so a broken source explains itself. It
// uses EXPECT because the ASSERT macros cannot be used in a function that returns a value; the
// caller therefore gets the result even after a failure.
helpc::HelpSource parse_ok(const std::string& source) {
  helpc::HelpSource out;
  std::vector<helpc::Diagnostic> errors;
  EXPECT_TRUE(helpc::parse_help_source(source, out, errors));
  for (const auto& e : errors) ADD_FAILURE() << "line " << e.line << ": " << e.message;
  return out;
}

TEST(HelpCompiler, MarkupBecomesTheTopicTextOfTheHelpFile) {
  const helpc::HelpSource s = parse_ok(
      "; comment\r\n"
      "@topic 7 Seven ± one\r\n"
      "First line of a\r\n"
      "paragraph with **bold** and a [[link|9]].\r\n"
      "\r\n"
      "- item one\r\n"
      "  goes on\r\n"
      "- item two\r\n"
      "| kept   as is\r\n"
      "@indent 4\r\n"
      "Escaped \\*\\* and \\[\\[ and 0.5 µs.\r\n"
      "@topic 9 Nine\n"
      "Back to [[seven|7]]\n");
  ASSERT_EQ(s.topics.size(), 2u);
  const helpc::Topic& t = s.topics[0];
  EXPECT_EQ(t.number, 7);
  // The UTF-8 source comes out in one byte per character, as in code page 437: the plus-minus sign
  // is F1, the micro sign below E6.
  EXPECT_EQ(t.title, "Seven \xF1 one");
  EXPECT_EQ(t.links, 1);
  EXPECT_EQ(t.highlights, 1);
  // Byte 4 and a digit stand where the indent changes: 2 before the first item but not before the
  // second, 0 before the kept line, 4 after the directive. The literals are split because a hex
  // escape would swallow a following hex digit, such as the b of "bold".
  EXPECT_EQ(t.text, "First line of a paragraph with \x02" "bold\x02 and a " + link("link", 9) +
                        ".\n"
                        "\n"
                        "\x04" "2- item one goes on\n"
                        "- item two\n"
                        "\x04" "0kept   as is\n"
                        "\x04" "4Escaped ** and [[ and 0.5 \xE6s.\n");
  EXPECT_EQ(s.topics[1].text, "Back to " + link("seven", 7) + "\n");
}

TEST(HelpCompiler, ErrorsNameTheLine) {
  const struct {
    const char* source;
    int line;
    const char* message;
  } cases[] = {
      {"text first\n@topic 1 A\n", 1, "text before the first @topic"},
      {"@topic 0 Zero\n", 1, "@topic needs a topic number from 1 to 1000"},
      {"@topic 1001 Big\n", 1, "@topic needs a topic number from 1 to 1000"},
      {"@topic 1\n", 1, "topic 1 has no title"},
      {"@topic 1 A\n@topic 1 B\n", 2, "topic 1 is defined twice"},
      {"@topic 1 A\nSee [[nowhere|5]].\n", 2, "link to topic 5, which the source does not define"},
      {"@topic 1 A\nSee [[broken|1.\n", 2, "a link needs the form [[text|topic]]"},
      {"@topic 1 A\nOpen **bold\n", 2, "a highlight '**' is not closed on its line"},
      {"@topic 1 A\nx \xE2\x82\xAC y\n", 2, "a character the program cannot show"},
      {"@topic 1 A\n@indent 12\n", 2, "@indent needs a number from 0 to 9"},
      {"@topic 1 A\n@include x\n", 2, "unknown directive @include"},
      {"; nothing\n", 0, "the source defines no topic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    helpc::HelpSource out;
    std::vector<helpc::Diagnostic> errors;
    EXPECT_FALSE(helpc::parse_help_source(c.source, out, errors));
    // Guards errors[0] below. A failure here ends the whole test, so the remaining cases do not
    // run. Messages are compared as substrings, and only the first diagnostic counts.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].line, c.line);
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  }
}

TEST(HelpCompiler, LinksMayLeadFromOneSourceFileToAnother) {
  helpc::HelpSource out;
  std::vector<helpc::Diagnostic> errors;
  EXPECT_TRUE(helpc::parse_help_sources({{"a.txt", "@topic 1 A\nSee [[b|2]].\n"}, {"b.txt", "@topic 2 B\nText\n"}},
                                        out, errors));
  EXPECT_TRUE(errors.empty());
  // Topic numbers must be unique across files too, and the later file is the one blamed. The error
  // list is the one used above, so back() picks the newest entry.
  EXPECT_FALSE(helpc::parse_help_sources({{"a.txt", "@topic 3 A\n"}, {"b.txt", "@topic 3 B\n"}}, out, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().file, "b.txt");
}

// The layout of the file, field by field (the viewer's tests read the built file
// with the viewer's own reader).
struct Entry {
  // The length includes the closing NUL, and the offset counts from the start of the file.
  int number, length, links, highlights;
  std::uint32_t offset;
  std::string title;
};
int get16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
Entry entry(const std::vector<std::uint8_t>& b, int k) {
  // Entries of 93 bytes follow a head of 12, and k counts from 1, so entry 4 starts at 12 + 3 * 93
  // = 291. The title begins 12 bytes into the entry and must end in a NUL, which is what stops the
  // loop below.
  const std::size_t e = 12 + static_cast<std::size_t>(k - 1) * 93;
  Entry out{get16(b, e), get16(b, e + 2), get16(b, e + 8), get16(b, e + 10), 0, ""};
  // Low byte first: 80 01 00 00 gives 0x180 = 384, the first byte after a table of four entries.
  for (int i = 0; i < 4; ++i) out.offset |= static_cast<std::uint32_t>(b[e + 4 + static_cast<std::size_t>(i)]) << (8 * i);
  for (std::size_t i = e + 12; b[i] != 0; ++i) out.title += static_cast<char>(b[i]);
  return out;
}
std::string text_of(const std::vector<std::uint8_t>& b, const Entry& e) {
  return std::string(b.begin() + e.offset, b.begin() + e.offset + static_cast<std::uint32_t>(e.length));
}

TEST(HelpCompiler, TheFileHoldsEveryNumberUpToTheHighest) {
  const helpc::HelpSource s =
      parse_ok("@topic 1 Contents\nSee [[four|4]].\n@topic 4 Four\nText of **four**.\n");
  const std::vector<std::uint8_t> b = helpc::build_help_file(s);
  // Makes sure the reads of four entries below stay inside the buffer.
  ASSERT_GE(b.size(), 12u + 4 * 93);
  // The explicit length 10 keeps the zero byte inside the literal; without it the string would end
  // there.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 10), std::string("\x99JHF\x01\x00" "1997", 10));
  // The count is the highest topic number, 4, although the source defines just two topics.
  ASSERT_EQ(get16(b, 10), 4);
  const Entry one = entry(b, 1), two = entry(b, 2), three = entry(b, 3), four = entry(b, 4);
  EXPECT_EQ(one.number, 1);
  EXPECT_EQ(one.title, "Contents");
  EXPECT_EQ(one.links, 1);
  EXPECT_EQ(text_of(b, one), "See " + link("four", 4) + std::string(".\n\0", 3));
  EXPECT_EQ(four.highlights, 1);
  // 17 bytes: 8 of plain text, the marker, 4 letters, the marker, full stop, newline and NUL.
  EXPECT_EQ(text_of(b, four), std::string("Text of \x02" "four\x02.\n\0", 17));
  // Numbers the source leaves out share one page that leads to the contents.
  EXPECT_EQ(two.title, "Topic 2");
  EXPECT_EQ(three.title, "Topic 3");
  EXPECT_EQ(two.offset, three.offset);
  EXPECT_EQ(two.links, 1);
  EXPECT_NE(text_of(b, two).find(link("Contents", 1)), std::string::npos);
  // Every text ends with its NUL inside the file.
  for (const Entry& e : {one, two, three, four}) {
    ASSERT_LE(e.offset + static_cast<std::uint32_t>(e.length), b.size());
    EXPECT_EQ(b[e.offset + static_cast<std::uint32_t>(e.length) - 1], 0);
  }
}

TEST(HelpCompiler, TheProgramWritesTheFileOnlyWhenTheSourceIsSound) {
  testing_support::TempDir dir;
  const std::string program = testing_support::built_program("korvalin-helpc");
  const std::string good = dir.write("good.txt", "@topic 1 A\nText\n");
  const std::string bad = dir.write("bad.txt", "@topic 1 A\nSee [[x|2]]\n");
  const std::string out = dir.file("out.hhf");

  // The bad source goes first, while the output does not exist yet. read_file gives an empty
  // string for a missing file as well as for an empty one.
  auto r = testing_support::run_program({program, bad, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.txt:2: link to topic 2"), std::string::npos) << r.err;
  EXPECT_TRUE(testing_support::read_file(out).empty());

  r = testing_support::run_program({program, good, out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::read_file(out).substr(0, 4), "\x99JHF");
  EXPECT_TRUE(testing_support::read_file(out + ".tmp").empty());

  // Status 2 answers a call with too few arguments, 1 a source that is faulty or cannot be read.
  EXPECT_EQ(testing_support::run_program({program, out}).status, 2);
  EXPECT_EQ(testing_support::run_program({program, dir.file("none.txt"), out}).status, 1);
}

}  // namespace
