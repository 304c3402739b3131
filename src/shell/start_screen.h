// The screen the program starts with: the empty layout around the spectrum area
// (status line, axis line, information panel) and the start screen's title in
// the stroked font. Coordinates are those of the 640 x 480 screen (X = 639, Y = 479).
#pragma once

#include <array>
#include <string>

namespace shell {

constexpr int screen_x = 639;  // largest x
constexpr int screen_y = 479;  // largest y
constexpr int spectrum_right = screen_x - 127;  // last column of the spectrum area (512)
constexpr int spectrum_top = 12;
constexpr int spectrum_bottom = screen_y - 12;  // 467
constexpr int panel_left = screen_x - 126;      // 513
constexpr int status_top = screen_y - 11;       // 468

// Panel names of the display groups 0..6 (" FULL SPECTRUM" ... "FOURTH QUARTER").
const std::array<const char*, 7>& display_group_names();

// The light-grey status line, with the LIN/LOG box (and with the dual option the
// CORR/UNCORR box of the shown half).
void draw_status_line(bool log_scale, bool dual_option, bool corrected_half);
// Clears the spectrum area (x 1..X-127, y 12..Y-12) and draws its white left axis line.
void clear_spectrum_area();
// The brown information panel with its white frame and line, "DISPLAY" and the group name.
void draw_display_panel(int display_group);
// All three: the empty screen.
void draw_empty_screen(bool log_scale, bool dual_option, bool corrected_half);

// The three lines of the maker's notice on the start screen.
const std::array<const char*, 3>& maker_lines();
// The start screen: product name (yellow, size 6, y 130), version (yellow, size 4,
// y 230) and the maker's lines (white, size 2, y 330, 355, 380), centred on x = 256
// with their bottoms at those heights; then the default font again.
void draw_start_screen();

}  // namespace shell
