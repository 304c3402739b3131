// What the spectrum view hands to the module that is active. The evaluation
// module works inside the spectrum mode and takes over the expanded window when
// it shows a region; the quality-assurance modules set a view mode of their own:
//   0 spectrum, 1 nonlinearity, 2 efficiency, 4 ADC test, 8 resolution.
// In modes 1, 2 and 8 the module receives the clicks in the spectrum area and in
// the status line and the extended keys (Del among them) and draws its own plot;
// mode 4 receives the clicks in the spectrum area and the extended keys, and
// supplies the vertical mapping of the full view, its reference marks and the
// cursor read-out, while the view draws the spectrum.
#pragma once

#include <cstdint>
#include <string>

#include "view/scaling.h"

namespace view {

enum ViewMode : int {
  mode_spectrum = 0,
  mode_nonlinearity = 1,
  mode_efficiency = 2,
  mode_adc_test = 4,
  mode_resolution = 8,
};

// A quality-assurance module's side of the view (modes 1, 2, 4 and 8).
class ModuleView {
 public:
  virtual ~ModuleView() = default;

  // A button press at (x, y) in the spectrum area; true when taken.
  virtual bool spectrum_click(int x, int y) = 0;
  // A click on the status line (modes 1, 2, 8); true when taken.
  virtual bool status_click(int /*x*/, int /*y*/) { return false; }
  // An extended key (scan code, Del included); true when taken. Keys not taken
  // fall back to the view's paging keys (PgUp, PgDn).
  virtual bool extended_key(std::uint8_t scan) = 0;
  // Modes 1, 2, 8: draws the module's plot where the spectrum would be drawn.
  virtual void draw_plot() {}

  // Mode 4 only.
  // Row of a count in the full view (counted from the top of the full view).
  virtual int count_row(std::uint32_t count) const { return static_cast<int>(count == 0); }
  // Drawn before the spectrum of the full view (bands the points lie on).
  virtual void draw_background_marks() {}
  // Drawn after the full view: reference lines and marks.
  virtual void draw_reference_marks() {}
  // The cursor read-out for a channel (counted from 0) and its count.
  virtual std::string readout(int channel, std::uint32_t count) const = 0;
  // The expanded window the module places (channels and the box rows); false
  // to use the expand box.
  virtual bool expanded_window(ExpandedWindow& /*window*/, ExpandBox& /*rows*/) const { return false; }
};

// The evaluation module's side of the view (spectrum mode, while it is entered).
class EvaluationView {
 public:
  virtual ~EvaluationView() = default;

  // The region display replaces the expanded window.
  virtual bool shows_region() const = 0;
  // The region display shows the peaks of a fit (the dual-option redraw asks it
  // to redraw itself then as well).
  virtual bool shows_peaks() const { return shows_region(); }

  // The channel range and the rows of the region display (the expanded window's
  // scales are used with these in place of the expand box).
  virtual void region_window(ExpandedWindow& window, ExpandBox& rows) const = 0;
  // Colour of a channel in the region display: light blue inside the selected
  // peak range, white elsewhere.
  virtual std::uint8_t region_colour(int channel) const = 0;
  // Drawn over the expanded window after its points: fitted curve, background,
  // peak marks, residuals.
  virtual void draw_region_overlay() {}
  // Redraws the region display as a whole (after a dual-option change).
  virtual void redraw_region_display() {}

  // The region to fit, from the expand box: channels counted from 1.
  virtual void set_region(int first, int last) = 0;
  // "+", "-", "[", "]", "d", "i" while a region is shown; true when taken.
  virtual bool character_key(unsigned char c) = 0;
  // Status-line clicks while a region is shown: x 423..470 (residual plot) and
  // right of X - 105 (region buttons); true when taken.
  virtual bool status_click(int x, int y) = 0;
  // The fit display: a press in the lower half outside its fit area ends it.
  virtual bool fit_area_contains(int /*x*/, int /*y*/) const { return false; }
};

}  // namespace view
