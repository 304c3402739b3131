// The help compiler: reads the plain-text help source and writes the binary
// help file the help viewer shows (velmdos.hhf).
//
// Help source (one or more UTF-8 text files, LF or CR LF line ends):
//
//   ; a comment (a ';' in the first column)
//   @topic 101 Open a spectrum file    starts topic 101 with its title (at most 80 bytes)
//   Text lines of a paragraph are joined with one blank; the viewer wraps them
//   to its window. An empty line ends the paragraph and leaves an empty line.
//   - A list item starts a new line; the lines of the item that follow start
//     with a blank, and the viewer indents them under the item's text.
//   | A verbatim line is kept as one display line (tables, examples).
//   @indent 4                          the viewer indents wrapped lines by 4 (0..9) from here on
//   [[link text|123]]                  a link to topic 123 (a topic of this source)
//   **text**                           highlighted text
//   \[ \* \| \\                        the character itself
//
// Characters outside ASCII must have a glyph in the program's font: ± ≤ ≥ ° µ ·
// (code page 437 characters 241, 243, 242, 248, 230, 250).
//
// Binary help file, little-endian: the 10-byte signature 0x99 "JHF" 0x01 0x00
// "1997"; the number of topics N (16-bit); N directory entries of 93 bytes
// (16-bit topic number, 16-bit text length, 32-bit text offset, 16-bit link and
// highlight maxima, 81-byte NUL-terminated title); then the topic texts, each
// ended by a NUL. In a text, 0x04 and a digit sets the indentation, 0x03 text
// 0x03 and a 16-bit topic number is a link, 0x02 text 0x02 a highlight.
// Numbers between 1 and N that the source does not define get a short page
// that points to the contents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helpc {

constexpr int max_topics = 1000;
constexpr int max_title_bytes = 80;
constexpr int directory_entry_bytes = 93;
constexpr int header_bytes = 12;
constexpr int max_indent = 9;
// Longest link or highlighted text: a line of the help window holds 46 characters.
constexpr int max_span_chars = 46;

struct Topic {
  int number = 0;
  std::string title;  // code page 437
  std::string text;   // encoded topic text, without the closing NUL
  int links = 0;
  int highlights = 0;
  std::string file;  // source file and line of the @topic directive
  int line = 0;
};

struct Diagnostic {
  std::string file;  // the source file, when several are compiled together
  int line = 0;      // 0: the whole source
  std::string message;
};

// One source file: its name (for messages) and its text.
struct SourceFile {
  std::string name;
  std::string text;
};

struct HelpSource {
  std::vector<Topic> topics;  // in the order of the source
};

// Parses the source. False when there were errors (each one is in `errors`,
// with its line); the topics parsed so far are kept for inspection.
bool parse_help_source(std::string_view source, HelpSource& out, std::vector<Diagnostic>& errors);
// Several source files make one help file; links may lead from one to another.
bool parse_help_sources(const std::vector<SourceFile>& sources, HelpSource& out, std::vector<Diagnostic>& errors);

// The bytes of the binary help file for the parsed source: N is the highest
// topic number; numbers without a topic get the page that points to topic 1.
std::vector<std::uint8_t> build_help_file(const HelpSource& source);

// Converts UTF-8 text to code page 437; false (and `bad` set to the offending
// character) when a character is not one the program can show.
bool to_cp437(std::string_view utf8, std::string& out, std::string* bad = nullptr);

}  // namespace helpc
