// The spectrum view: the display group compressed into 512 pixel columns, the
// optional expanded window that magnifies the expand box of the full view, the
// cursor with its read-out in the status line, the marking of regions of
// interest and the information panel. The state is in view_state.h; the entry
// points the main loop calls are in view_input.h.
#pragma once

#include <cstdint>
#include <string>

#include "spectrum/header_text.h"
#include "view/view_state.h"

namespace view {

// --- scale and drawing ---------------------------------------------------------

// F for the display group (kept as the saved full scale); with `redraw` the
// fit-display request is cleared and the full view drawn.
void recompute_scale(bool redraw);
// Clears the spectrum area and draws the full view, its cursor and, in expanded
// mode, the separator, the expand box and the expanded window.
void draw_full_view();
// Draws the expanded window (expanded mode) with its points and cursor tick.
void draw_expanded_view();
// The screen before any spectrum: status line, empty spectrum area with its left
// edge line, information panel with the display-group name.
void draw_empty_screen();
// The dual-option box and the LIN/LOG box of the status line.
void draw_status_boxes();

// --- expand box -----------------------------------------------------------------

// Draws the box (exclusive-or, dashed white) in the full view, or removes it
// when it is shown.
void toggle_expand_box();
void reset_expand_box();

// --- cursor ---------------------------------------------------------------------

// Cursor to column c - 1 (limited to 0..511) at the channel with the largest count
// of that column; nothing happens when c - 1 is the column last asked for.
void move_cursor_to_column(int c);
// Cursor to a column (limited to 0..511) in any case.
void set_cursor_column(int column);
// Expanded cursor to a channel, kept within the expanded window and the display
// group; the full-view cursor follows to the channel's column.
void move_expanded_cursor(int channel);
// Writes the read-out of the cursor channel in the status line.
void update_cursor_readout();
// The read-out text for a channel (counted from 0) and its count.
std::string cursor_readout_text(int channel, std::uint32_t count);
// The channel with the largest count of a full-view column (the first of equal maxima).
int column_cursor_channel(int column);

// --- ROI marking ------------------------------------------------------------------

// Starts a marking at the channel, or extends the marking in progress to it.
void extend_roi_marking(int channel);
// Enters the marking into the ROI table (add or remove), clears it and redraws.
// A region the full table (100 regions) has no room for, or a cut that would
// need a 101st entry, changes nothing and is reported with a warning.
void commit_roi_marking();
// Del: marks the region that holds the channel for removal, committed at the next
// main-loop pass (between regions nothing is removed, but the view is redrawn).
void start_roi_deletion(int channel);
// Roi/Clear: empties the ROI table and redraws.
void clear_rois_command();

// --- display commands -------------------------------------------------------------

// Display Group pull-down: group 0..6.
void set_display_group(int group);
// Display commands: 0 line/dots, 1 lin/log, 2 expanded view off/on.
void toggle_view_option(int option);
// Dual LFC pull-down and the dual-option box: 1 corrected half, 2 uncorrected
// half, 0 off.
void set_dual_mode_command(int mode);
// The view after the dual option changed (the channel count too when
// `channels_changed`): the whole (half) spectrum when the count changed, the
// redraws, and the "Off" entry told whether the option is on.
void after_dual_mode_change(bool channels_changed);
// Switches the expanded view on (first-event work when the configuration asks for it).
void switch_expanded_view_on();
// After a spectrum has been read: page 0 becomes its header page and is drawn,
// then the full spectrum is shown.
void show_read_spectrum();

// --- information panel ------------------------------------------------------------

// The brown panel with its frame, line, "DISPLAY" and the display-group name.
void draw_display_panel();
// Only the display-group name on its strip.
void draw_group_name();
// A header page: the empty panel, the display name, the lines below it.
void draw_header_page(const spectrum::HeaderPage& page, const std::string& display_name);
void draw_current_page();
void page_up();
void page_down();
// Adds a page to the list (false when it holds 30 already).
bool add_info_page(int number, std::function<void()> draw = {});
// Exit: drops every page but the display page.
void free_info_pages();

}  // namespace view
