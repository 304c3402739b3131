// The menu commands of the spectrum view, in the shape the menu tables call
// them (one integer argument): the Display pull-down, the Display Group
// pull-down and Roi/Clear. (The Dual LFC entries run the shell's dual-mode
// command, which hands the change to the view's spectrum area.)
#pragma once

namespace view {

// Display: 0 "Line/Dots", 1 "Lin/Log", 2 "Expand Off/On".
void display_option_command(int option);
// Display Group: 0 full, 1 first half, 2 second half, 3..6 the quarters.
void display_group_command(int group);
// Roi/Clear (the argument is not used).
void roi_clear_command(int unused);

}  // namespace view
