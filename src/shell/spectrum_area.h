// What the main loop offers to the spectrum area between the menu bar and the
// status line: clicks, the view's character and extended keys, the region
// marking to commit and the pending redraw. The spectrum view (or the plot of an
// active module) installs its own; until then the empty screen's area takes
// nothing. Screen layout (X = 639, Y = 479): spectrum area x 1..X-127 and
// y 12..Y-12, its left axis line at x 0, status line x 0..X-127 and y Y-11..Y,
// information panel x X-126..X and y 12..Y.
#pragma once

#include <cstdint>

#include "config/configuration.h"
#include "model/spectrum.h"

namespace shell {

class SpectrumArea {
 public:
  virtual ~SpectrumArea() = default;

  // Start-up, once the configuration is read: the information-page list, the
  // empty screen (status line, cleared area with its axis line, the panel), the
  // channel count and the vertical scale of the empty spectrum.
  virtual void start(model::Spectrum& spectrum, const config::Configuration& config);

  // A press at (x, y) in the spectrum area; true when taken.
  virtual bool handle_spectrum_click(int /*x*/, int /*y*/) { return false; }
  // A click on the status line; true when taken.
  virtual bool handle_status_click(int /*x*/, int /*y*/) { return false; }
  // A key with a character: 0 not handled, 1 handled, 2 handled and a region
  // marking was extended.
  virtual int handle_character_key(unsigned char /*c*/) { return 0; }
  // A key without a character (cursor and zoom keys); true when taken.
  virtual bool handle_extended_key(std::uint8_t /*scan*/) { return false; }

  // The region marking: waiting to be committed, in progress, and committing it.
  virtual bool marking_to_commit() { return false; }
  virtual bool marking_in_progress() { return false; }
  virtual void commit_roi_marking() {}

  // A redraw left for the main loop to do when no Shift, Ctrl or Alt is held.
  virtual bool redraw_pending() { return false; }
  virtual void redraw() {}

  // The expanded view asked for by the configuration, switched on at the first event.
  virtual void switch_expanded_on() {}
  // The first event cleared the start screen from the spectrum area (marks drawn
  // there in exclusive-or are gone with it).
  virtual void start_screen_cleared() {}
  // A spectrum was read (or its file could not be opened): the view goes back to
  // display group 0 and redraws. The empty screen's area clears the start screen.
  virtual void spectrum_read();
  // The dual-option half changed (`channels_changed`: the channel count too).
  virtual void dual_mode_changed(bool /*channels_changed*/) {}
  // The Exit command: the blocks of all information pages are freed.
  virtual void release_pages() {}
};

// The installed spectrum area (the empty screen's when none was installed).
SpectrumArea& spectrum_area();
// Installs `area` (nullptr: the empty screen's again). The caller keeps it alive.
void set_spectrum_area(SpectrumArea* area);

}  // namespace shell
