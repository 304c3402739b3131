// The menu commands of the spectrum view, in the shape the menu tables call
// them (one integer argument): the Display pull-down, the Display Group
// pull-down, Roi/Clear and the Dual LFC pull-down.
#pragma once

namespace view {

// Display: 0 "Line/Dots", 1 "Lin/Log", 2 "Expand Off/On".
void display_option_command(int option);
// Display Group: 0 full, 1 first half, 2 second half, 3..6 the quarters.
void display_group_command(int group);
// Roi/Clear (the argument is not used).
void roi_clear_command(int unused);
// Dual LFC: 1 "Corrected", 2 "Uncorrected", 0 "Off".
void dual_option_command(int mode);

}  // namespace view
