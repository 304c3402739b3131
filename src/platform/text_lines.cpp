/*
 * Provides bounded printf formatting, a line reader that cuts long lines into pieces, and
 * lower-casing and trimming of strings.
 */
#include "platform/text_lines.h"

#include <cstdarg>

#include <cctype>

namespace platform {

std::string formatted(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

bool read_text_line(std::FILE* f, std::size_t width, std::string& line) {
  line.clear();
  int c = 0;
  // The width is tested before reading, so a full piece does not consume the character after it.
  while (line.size() < width && (c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line end is still returned; only a read that finds nothing reports the
  // end.
  if (line.empty() && c == EOF) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() == width) {
    // A line of exactly `width` characters is followed by its own line end.
    const int next = std::fgetc(f);
    // With width 3, "abc" and its LF are taken together; otherwise the next call would return an
    // empty line. In "abcd" the 'd' is put back and starts the next piece.
    if (next == '\r') {
      const int after = std::fgetc(f);
      if (after != '\n' && after != EOF) std::ungetc(after, f);
    } else if (next != '\n' && next != EOF) {
      std::ungetc(next, f);
    }
  }
  return true;
}

std::string to_lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim_right(const std::string& s) {
  std::size_t end = s.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(0, end);
}

std::string trim(const std::string& s) {
  std::size_t begin = 0;
  while (begin < s.size() && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  return trim_right(s.substr(begin));
}

}  // namespace platform
