// Where the parts of the spectrum view sit on the 640 x 480 screen. X and Y are
// the largest screen coordinates; every position is in screen pixels.
//
//   menu bar          y 0..11, full width
//   spectrum area     x 1..X-127 (512 columns), y 12..Y-12; a white line at x 0
//   expanded window   y 12..Y/2-1 (expanded mode only), white separator at y Y/2
//   full view         y 12..Y-12, or Y/2+1..Y-12 in expanded mode
//   status line       x 0..X-127, y Y-11..Y, light grey
//   information panel x X-126..X, y 12..Y, brown with a white frame
#pragma once

#include "platform/framebuffer.h"

namespace view::layout {

constexpr int X = platform::max_x;  // 639
constexpr int Y = platform::max_y;  // 479

constexpr int columns = 512;             // pixel columns of the spectrum area
constexpr int area_left = 1;
constexpr int area_right = X - 127;      // 512
constexpr int area_top = 12;             // first row below the menu bar
constexpr int area_bottom = Y - 12;      // 467

constexpr int expanded_top = area_top;
constexpr int expanded_bottom = Y / 2 - 1;  // 238
constexpr int separator_y = Y / 2;          // 239
constexpr int lower_full_top = Y / 2 + 1;   // 240: full view in expanded mode

constexpr int single_height = Y - 32;    // h of the single view, 447
constexpr int expanded_height = Y / 2 - 20;  // h of both views in expanded mode, 219

constexpr int status_top = Y - 11;       // 468
constexpr int status_right = X - 127;    // 512
constexpr int readout_x = 8;
constexpr int readout_y = Y - 10;
constexpr int readout_clear_right = 422;       // without the dual option
constexpr int readout_clear_right_dual = 367;  // with the dual option
constexpr int region_field_left = 423, region_field_right = 471;  // cleared unless a region is shown
constexpr int dual_box_left = 368, dual_box_right = 421, dual_line_x = 422;
constexpr int dual_corr_x = 380, dual_uncorr_x = 372;
constexpr int scale_box_left = 472, scale_box_right = 512;
constexpr int scale_text_x = X - 160;    // 479

constexpr int panel_left = X - 126;      // 513
constexpr int panel_line_y = Y - 54;     // 425
constexpr int panel_display_x = X - 96, panel_display_y = Y - 36;
constexpr int group_name_x = X - 124, group_name_y = Y - 18;
constexpr int group_strip_right = X - 1, group_strip_bottom = Y - 10;
constexpr int page_name_centre_x = X - 63;
constexpr int page_name_left_x = X - 110;  // pages that put the name at the left
constexpr int page_name_top = 24;
constexpr int page_text_x = X - 124;

// Expand box limits, in full-view coordinates of the expanded mode.
constexpr float box_top_limit = 5.0f;
constexpr float box_bottom_limit = Y / 2 - 15;  // 224
constexpr float box_right_limit = 511.0f;
constexpr float box_min_height = 4.0f;

}  // namespace view::layout
