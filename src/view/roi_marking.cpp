// Marking regions of interest: a marking grows from its anchor channel with the
// right mouse button or the marking keys, is drawn in light red (a region to
// add, begun outside every region) or yellow (a range to remove, begun inside
// one), and is entered into the ROI table when the main loop commits it.
#include <algorithm>
#include <string>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/report_message.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace view {

using namespace platform;

namespace {

const char* const roi_table_full_add = "No room for another region!\n(The ROI table holds at most 100 regions.)";
const char* const roi_table_full_cut =
    "Cannot cut the region in two!\n(The ROI table holds at most 100 regions.)";

std::uint8_t marking_colour(MarkingKind kind) {
  return kind == MarkingKind::add ? colour::light_red : colour::yellow;
}

// The point of one channel in a colour: a dot in its column of the full view, or
// in expanded mode a small square in the expanded window.
void draw_marked_point(int channel, std::uint8_t colour) {
  const ViewState& g = state();
  if (g.expanded) {
    ExpandedWindow w;
    ExpandBox rows;
    current_expanded_window(w, rows);
    if (channel < w.first || channel > w.first + w.width) return;
    use_expanded_viewport();
    plot_expanded_point(expanded_column(w, channel), current_expanded_mapping(rows).row(count_at(channel)), true, colour);
  } else {
    if (channel < g.first || channel >= g.end) return;
    use_full_view_viewport();
    put_pixel(screen(), (channel - g.first) / g.k, full_row(count_at(channel)), colour);
  }
  use_screen_viewport();
}

}  // namespace

void extend_roi_marking(int channel) {
  ViewState& g = state();
  RoiMarking& m = g.marking;
  if (!m.active) {
    m.active = true;
    m.anchor = m.last = channel;
    m.kind = channel_in_roi(channel) ? MarkingKind::remove : MarkingKind::add;
    draw_marked_point(channel, marking_colour(m.kind));
    return;
  }
  const int from = m.last;
  m.last = channel;
  // Channels between the last mark and the new one: inside the marking (moving
  // away from the anchor) in the marking colour, outside it (moving back) in
  // their own colour again.
  const int lo = std::min(from, channel), hi = std::max(from, channel);
  for (int c = lo; c <= hi; ++c) {
    const bool marked = c >= m.start() && c <= m.end();
    draw_marked_point(c, marked ? marking_colour(m.kind) : roi_colour(channel_in_roi(c)));
  }
}

void commit_roi_marking() {
  ViewState& g = state();
  RoiMarking& m = g.marking;
  std::string refused;
  if (m.active && g.spectrum) {
    model::RoiTable& rois = g.spectrum->rois;
    const unsigned start = static_cast<unsigned>(m.start()), end = static_cast<unsigned>(m.end());
    // A marking of one channel is no region and is dropped without a word; one
    // the full table has no room for is reported, so that it does not vanish.
    if (m.kind == MarkingKind::add) {
      if (!model::roi_insert(rois, start, end) && start < end && rois.used_count() == model::roi_capacity)
        refused = roi_table_full_add;
    } else if (!model::roi_remove(rois, start, end)) {
      refused = roi_table_full_cut;
    }
  }
  m = RoiMarking{};
  g.commit_marking = false;
  draw_full_view();
  if (!refused.empty()) platform::report_message(platform::message_warning, refused, platform::message_help_topic);
}

void start_roi_deletion(int channel) {
  ViewState& g = state();
  if (evaluation_shows_region()) return;
  g.marking = RoiMarking{};
  for (const model::RoiEntry& e : shown_spectrum().rois.entries) {
    if (!e.used() || e.start > channel) break;
    if (channel <= e.end) {
      g.marking.active = true;
      g.marking.anchor = e.start;
      g.marking.last = e.end;
      g.marking.kind = MarkingKind::remove;
    }
  }
  g.commit_marking = true;
}

void clear_rois_command() {
  ViewState& g = state();
  if (g.spectrum) model::roi_clear(g.spectrum->rois);
  g.marking = RoiMarking{};
  draw_full_view();
}

}  // namespace view
