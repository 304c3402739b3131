// Reading text files the way the program's fixed-buffer readers do: at most
// `width` characters per read, a longer line continuing as a line of its own.
// LF and CR LF line ends are both accepted; the line end is not returned.
// A DOS end-of-file mark (Ctrl-Z) ends the text: nothing after it is read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The DOS end-of-file mark that editors and "copy /a" leave after a text.
constexpr char dos_end_of_file = '\x1a';

// Length of the text in `data[0..size)`: up to its first Ctrl-Z, all of it without one.
std::size_t text_length(const void* data, std::size_t size);

// Next piece of at most `width` characters; false at the end of the file or
// at a Ctrl-Z (and on every later call).
bool read_text_line(std::FILE* f, std::size_t width, std::string& line);

// printf into a string (at most 511 characters).
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ASCII lower case of `s` (C locale).
std::string to_lower(std::string s);

// `s` without blanks (space, tab, CR, LF) at its start and end.
std::string trim(const std::string& s);
std::string trim_right(const std::string& s);

}  // namespace platform
