// The state of the evaluation module while the program runs: whether it is
// entered, its open log book, the region driver's flags and working values, the
// current region (the working copy of the region being shown), the peak
// selected in it, the count-rate switch and live time, the residual plot, and
// what the module saved of the view on entry. One instance for the whole run;
// app::reset_run_state() puts it back to a fresh start.
#pragma once

#include <cstdint>
#include <string>

#include "fit/log_book.h"
#include "fit/log_records.h"
#include "fit/region_driver.h"
#include "view/view_state.h"

namespace fit {

struct EvalState {
  bool active = false;  // the module is entered (its menu set is installed)

  LogBook log;
  DriverState driver;

  // The current region: its index in the region index (counted within the
  // selected half with the dual option), the working copy and its offset.
  bool showing_region = false;  // the region display replaces the expanded window
  int current = -1;
  RegionBlock block;
  std::int32_t block_offset = no_link;
  int selected_peak = 0;  // index into block.peaks

  // The region offered by the cursor marks (expand box), channels counted from 1.
  bool marks = false;
  int mark_first = 0, mark_last = 0;

  // The REGION TO FIT dialog's last values (channels counted from 1).
  int dialog_il = 1, dialog_ir = 0;
  int tries = 1;
  bool auto_box = false, fix_box = false, roi_box = false;

  // Count rates ("cnt/cps"): live time in seconds, 0 when the spectrum has none.
  bool rates = false;
  double live_time = 0.0;

  bool residual = false;          // the residual plot below the region display
  double peak_add_error = 0.5;    // default position uncertainty of added peaks, channels
  std::string log_path;

  // What the module saved on entry and puts back on "Return".
  view::SavedView saved_view;
  bool saved_expanded = false;
};

EvalState& eval();

// Back to a freshly started program: the module not entered, no log book open
// (an open one is closed, its file kept).
void reset_eval_state();

}  // namespace fit
