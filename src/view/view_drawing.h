// Drawing helpers shared by the parts of the spectrum view: the viewports of its
// areas, channel colours, the rows of counts in both views and the window the
// expanded view shows. Every function draws into platform::screen().
#pragma once

#include <cstdint>
#include <vector>

#include "platform/colours.h"
#include "view/scaling.h"

namespace view {

// Viewports (with clipping) of the full view, the expanded window, the whole
// spectrum area and the whole screen.
void use_full_view_viewport();
void use_expanded_viewport();
void use_screen_viewport();
int full_view_top();  // 12, or Y/2 + 1 in expanded mode

// True when a channel lies in a region of the ROI table.
bool channel_in_roi(int channel);
// One flag per channel of first .. end - 1: inside a region of the ROI table.
std::vector<bool> roi_flags(int first, int end);
// Normal colour of a channel: light red inside a region, yellow elsewhere.
inline std::uint8_t roi_colour(bool in_roi) { return in_roi ? platform::colour::light_red : platform::colour::yellow; }

// Row of a count in the full view with the current scale (the ADC test supplies its own).
int full_row(std::uint32_t count);

// The channels and rows the expanded window shows now: the region display's
// while the evaluation shows a region, the ADC test's in its mode, else the
// expand box.
void current_expanded_window(ExpandedWindow& window, ExpandBox& rows);
ExpandedMapping current_expanded_mapping(const ExpandBox& rows);

// The cursor ticks (exclusive-or, light blue): drawn where the cursor is, or
// removed where they were drawn.
void draw_full_tick();
void erase_full_tick();
void draw_expanded_tick(int x, int y);
void erase_expanded_tick();

// The point of one channel in the expanded window, as a dot or a 2 x 2 block.
void plot_expanded_point(int x, int y, bool block, std::uint8_t colour);

}  // namespace view
