// Plausibility checks that a reader makes of a file before it takes anything
// from it: does the file hold what its layout needs, and are the values in the
// range the layout allows? A file of another format (or no spectrum at all)
// read with the wrong type fails one of them, so that it is refused with
// "File '%s' holds no %s spectrum!" instead of being loaded as garbage.
//
// The checks never refuse what the format's own writers produce: fields that
// are not recorded (zero dates and times, blank texts) pass, and a file that is
// merely cut short passes (its missing channels are reported and read as 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectrum/read_common.h"

namespace spectrum::checks {

// Files are written in blocks of this size by some acquisition systems (and
// padded by copies over old media), so a layout may be followed by up to one
// block's worth of padding.
constexpr std::size_t padding_block = 512;

// The file holds the `size` bytes of the format's fixed header.
bool holds_header(Bytes file, std::size_t size);

// The channel array of a layout: `stated` values of `width` bytes from file
// offset `at`, then at most `trailer` bytes. True when at least one channel is
// stated, the file holds at least one of them, and the file is no longer than
// the layout (its end rounded up to the next padding block). A file that ends
// inside the array passes: it is a spectrum cut short.
bool channels_fit(Bytes file, std::size_t at, long long stated, std::size_t width, std::size_t trailer = 0);

// Live and real time in seconds: finite, not negative, small enough for the
// header's hundredths of a second, and the live time not above the real time
// (by more than 1 % and 1 s of rounding) when a real time is recorded.
bool plausible_times(double live_s, double real_s);

// A calendar time as a format stores it: either nothing recorded (all fields
// 0) or a year 1900..2099, month 1..12, day 1..31, hour 0..23, minute and
// second 0..59 (a leap second 60 is taken).
bool plausible_calendar(int year, int month, int day, int hour, int minute, int second);

// A start time in seconds since 1970: not before 1970 (0 = not recorded).
bool plausible_start(std::int64_t seconds);

// A fixed-width text field: characters of code page 437 (no control codes; tab,
// CR and LF are taken) up to its end or its first zero byte (what follows the
// zero is whatever the writer's buffer held).
bool is_text_field(const std::uint8_t* p, std::size_t width);
bool is_text_field(Bytes file, std::size_t at, std::size_t width);

// A field of digits written as text ("  42", "05", "1998"), blanks allowed
// around them, or a field that is all blanks or zero bytes. With `sign` a
// leading minus or plus sign is taken, with `fraction` a decimal point.
bool is_number_field(const std::uint8_t* p, std::size_t width, bool sign = false, bool fraction = false);

// A text file: up to a DOS end-of-file byte (Ctrl-Z) when `dos_eof`, else to
// its end, no zero bytes and no control codes other than tab, CR, LF and form
// feed; at least one character.
bool is_text_file(Bytes file, bool dos_eof = true);

// A file of a binary format: not plain text throughout, a DOS end-of-file
// byte at its end aside (binary headers and counts always hold zero bytes or
// control codes, a text file none).
bool is_binary(Bytes file);

// A real that is a number (not NaN, not infinite).
bool finite(double v);

}  // namespace spectrum::checks
