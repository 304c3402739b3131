// The spectrum view as the main loop's spectrum area: it takes the clicks, keys,
// region-marking commits and pending redraws the main loop offers, and wires the
// main menu's Display, Display Group and Roi/Clear entries to the view.
#pragma once

#include "shell/spectrum_area.h"

namespace view {

class ViewArea : public shell::SpectrumArea {
 public:
  // Start-up: the view state from the configuration, the menu entries, the empty
  // screen and the (empty) spectrum of 4096 channels, or 2048 with the dual option.
  void start(model::Spectrum& spectrum, const config::Configuration& config) override;

  bool handle_spectrum_click(int x, int y) override;
  bool handle_status_click(int x, int y) override;
  int handle_character_key(unsigned char c) override;
  bool handle_extended_key(std::uint8_t scan) override;

  bool marking_to_commit() override;
  bool marking_in_progress() override;
  void commit_roi_marking() override;

  bool redraw_pending() override;
  void redraw() override;

  void switch_expanded_on() override;
  void start_screen_cleared() override;
  // After a read: page 0 shows the spectrum's header page, then group 0 is drawn.
  void spectrum_read() override;
  void dual_mode_changed(bool channels_changed) override;
  void release_pages() override;
};

// Makes the view the program's spectrum area (once, before start-up draws the screen).
void install_view();

// Gives the main menu's Display, Display Group and Roi/Clear entries their commands.
void wire_view_menus();

}  // namespace view
