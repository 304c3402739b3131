// Reading text files the way the program's fixed-buffer readers do: at most
// `width` characters per read, a longer line continuing as a line of its own.
// LF and CR LF line ends are both accepted; the line end is not returned.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Next piece of at most `width` characters; false at the end of the file.
bool read_text_line(std::FILE* f, std::size_t width, std::string& line);

// printf into a string (at most 511 characters).
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ASCII lower case of `s` (C locale).
std::string to_lower(std::string s);

// `s` without blanks (space, tab, CR, LF) at its start and end.
std::string trim(const std::string& s);
std::string trim_right(const std::string& s);

}  // namespace platform
