/*
 * Keeps the view's single state object and the operations that reset, save and restore it. Attach
 * a spectrum before resetting, because the reset takes the display range, channels per column and
 * expand box from it. Readers of counts go through shown_spectrum(), so they also work with
 * nothing attached.
 */
#include "view/view_state.h"

#include "config/configuration.h"

namespace view {

ViewState& state() {
  static ViewState s;
  return s;
}

void reset_view(const config::Configuration& config) {
  ViewState& g = state();
  model::Spectrum* s = g.spectrum;
  const model::EnergyCalibration* e = g.energy;
  // This assignment clears callbacks and module pointers too. The two attachments must be back in
  // place before shown_spectrum() is asked for its channels below.
  g = ViewState{};
  g.spectrum = s;
  g.energy = e;
  g.line_drawing = config.line_drawing;
  g.log_scale = config.log_drawing;
  g.upper_log_adj = config.upper_log_adj;
  const ChannelRange r = display_group_range(0, shown_spectrum().channels);
  g.first = r.first;
  g.end = r.end;
  g.k = channels_per_column(g.first, g.end);
  g.box = default_expand_box(g.k);
}

void attach_spectrum(model::Spectrum& s, const model::EnergyCalibration& energy) {
  state().spectrum = &s;
  state().energy = &energy;
}

const model::Spectrum& shown_spectrum() {
  static const model::Spectrum empty;
  return state().spectrum ? *state().spectrum : empty;
}

std::uint32_t count_at(int channel) { return model::channel_count(shown_spectrum(), channel); }

bool module_owns_view() {
  const int m = state().mode;
  return state().module && (m == mode_nonlinearity || m == mode_efficiency || m == mode_resolution);
}

bool evaluation_shows_region() { return state().evaluation && state().evaluation->shows_region(); }

void set_view_mode(int mode, ModuleView* module) {
  state().mode = mode;
  state().module = mode == mode_spectrum ? nullptr : module;
}

SavedView save_view() {
  const ViewState& g = state();
  return SavedView{g.mode, g.module, g.line_drawing, g.log_scale, g.expanded, g.pages};
}

void restore_view(const SavedView& saved) {
  ViewState& g = state();
  set_view_mode(saved.mode, saved.module);
  g.line_drawing = saved.line_drawing;
  g.log_scale = saved.log_scale;
  // Compare before the flag is overwritten on the next line. The box is rebuilt from the current
  // k, not from the saved view.
  if (g.expanded != saved.expanded) g.box = default_expand_box(g.k);
  g.expanded = saved.expanded;
  g.pages = saved.pages;
}

}  // namespace view
