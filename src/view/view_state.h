// The program-wide state of the spectrum view: drawing options, display group,
// vertical scale, expand box, cursor, the ROI marking in progress, the pending
// redraw, the information pages and the module that is active. One instance,
// reached through state(); the shell attaches the program's spectrum and energy
// calibration, tests attach their own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/calibration.h"
#include "model/spectrum.h"
#include "view/layout.h"
#include "view/scaling.h"
#include "view/view_module.h"

namespace config {
struct Configuration;
}

namespace view {

enum class MarkingKind {
  add,     // drawn light red; committed with roi_insert
  remove,  // drawn yellow; committed with roi_remove
};

// A region being marked with the right mouse button or the marking keys.
struct RoiMarking {
  bool active = false;
  int anchor = 0;        // channel where the marking began
  int last = 0;          // channel it was last extended to
  MarkingKind kind = MarkingKind::add;
  int start() const { return anchor < last ? anchor : last; }
  int end() const { return anchor < last ? last : anchor; }
};

// One page of the information panel: its number (0 the plain display panel;
// header pages 1..4, 7, 8, 14, 15, 19..21; module pages 5, 6, 9..13, 16..18)
// and, for module pages, what draws it.
struct InfoPage {
  int number = 0;
  std::function<void()> draw;
};

constexpr int max_info_pages = 30;

struct PageList {
  std::vector<InfoPage> pages{InfoPage{}};  // page 0 holds the loaded spectrum's header
  int current = 0;
};

// An XOR mark on the screen and where it was drawn, so that drawing it again
// removes it.
struct XorMark {
  bool shown = false;
  int x = 0, y = 0;
};

struct ViewState {
  // Drawing options.
  bool line_drawing = false;
  bool log_scale = false;
  bool expanded = false;

  // Display group and its channels.
  int group = 0;
  int first = 0, end = model::default_channels;  // end exclusive
  int k = 8;                                        // channels per pixel column

  // Vertical scale.
  std::uint32_t full_scale = 256;        // F, a power of two
  std::uint32_t saved_full_scale = 256;  // F as last computed for the group
  int h = layout::single_height;         // view height

  ExpandBox box = default_expand_box(8);
  double upper_log_adj = 5.0;            // U of the expanded log scale

  // Cursor.
  int cursor_column = 0;                 // 0..511
  int last_requested_column = 0;         // column last asked for, before limiting
  int cursor_channel = 0;
  std::uint32_t cursor_count = 0;
  int expanded_cursor_channel = 0;
  XorMark full_tick, expanded_tick;
  XorMark box_mark;  // the expand box as drawn: (x, y) and (x2, y2)
  int box_mark_x2 = 0, box_mark_y2 = 0;

  // Read-out energy: E = gain*(channel + 1) + offset, from the two calibration points.
  double readout_gain = 0.0, readout_offset = 0.0;

  RoiMarking marking;
  bool commit_marking = false;  // commit at the start of the next main-loop pass
  bool redraw_pending = false;  // expanded window redrawn once no Shift/Ctrl/Alt is held

  PageList pages;

  int mode = mode_spectrum;
  ModuleView* module = nullptr;          // modes 1, 2, 4, 8
  EvaluationView* evaluation = nullptr;  // while the evaluation module is entered
  bool fit_display_request = false;      // the fit display keeps the expanded window

  // Called after the dual option changed, with whether it is now on (enables the
  // "Off" entry of the dual-option menu).
  std::function<void(bool)> dual_option_changed;

  // What the view shows.
  model::Spectrum* spectrum = nullptr;
  const model::EnergyCalibration* energy = nullptr;
};

ViewState& state();

// Makes the view state that of a fresh start: options from the configuration
// (expanded mode off), group 0 over the spectrum's channels, one information
// page. The spectrum and calibration stay attached.
void reset_view(const config::Configuration& config);

// The spectrum and energy calibration the view shows (both must outlive it).
void attach_spectrum(model::Spectrum& s, const model::EnergyCalibration& energy);

// The attached spectrum; a static empty one when none is attached.
const model::Spectrum& shown_spectrum();

// Count of a channel of the shown spectrum.
std::uint32_t count_at(int channel);

// True in the modes of the quality-assurance modules that take over the view.
bool module_owns_view();

// True while the evaluation module shows a region.
bool evaluation_shows_region();

// Sets the view mode and its module (nullptr for mode 0).
void set_view_mode(int mode, ModuleView* module);

// What a module saves on entry and restores on "Return": the view mode, the
// drawing options and the information pages.
struct SavedView {
  int mode = mode_spectrum;
  ModuleView* module = nullptr;
  bool line_drawing = false, log_scale = false, expanded = false;
  PageList pages;
};
SavedView save_view();
// Puts the saved state back (nothing is drawn; the module redraws the screen).
void restore_view(const SavedView& saved);

}  // namespace view
