// The arithmetic of the spectrum view, free of any drawing: display groups,
// channels per pixel column, the full scale F, the rows at which counts are drawn
// in the full view and in the expanded window, and the expand box that links them.
//
// Rows are counted from the top of the view they belong to; h is the view height
// (Y - 32 in the single view, Y/2 - 20 in expanded mode); the baseline of a view
// is row h + 5 and a count of F reaches row 5.
#pragma once

#include <cstdint>

#include "model/spectrum.h"

namespace view {

constexpr int display_group_count = 7;

// Channels first .. end - 1 of a display group of a spectrum with n channels.
struct ChannelRange {
  int first = 0;
  int end = 0;  // exclusive
};
ChannelRange display_group_range(int group, int n);
// The name the information panel shows for a group (" FULL SPECTRUM", ...).
const char* display_group_name(int group);

// Channels per pixel column: (end - first) div 512, at least 1 so that a spectrum
// of fewer than 512 channels is drawn one channel per column.
int channels_per_column(int first, int end);

// Full scale: the smallest power of two from 256 up that no count of the channels
// first .. end - 1 exceeds; at most 2^31.
std::uint32_t full_scale_for(const model::Spectrum& s, int first, int end);
constexpr std::uint32_t max_full_scale = 0x80000000u;  // 2^31

// Row of a count in the full view: linear h + 5 - h*c/F; logarithmic
// h + 5 - h*ln(c)/ln(F) and h + 6 for c = 0; rows above 1 are drawn at 1.
int full_view_row(std::uint32_t count, int h, std::uint32_t full_scale, bool log_scale);

// The box of the full view whose channels and counts the expanded window shows:
// x in pixel columns, y in rows of the full view (expanded mode).
struct ExpandBox {
  float x1 = 0.0f, y1 = 5.0f, x2 = 31.0f, y2 = 224.0f;
  bool operator==(const ExpandBox&) const = default;
};
// The box after "Expand Off/On", a group change and Home: x1 = 0, x2 = 511 div k,
// y1 = 5, y2 = Y/2 - 15.
ExpandBox default_expand_box(int k);

// The channels the expanded window shows: first .. first + width.
struct ExpandedWindow {
  int first = 0;
  int width = 1;
};
// first = group first + trunc(k*x1), width = trunc(k*(x2 - x1) + 0.5) (at least 1).
ExpandedWindow expanded_window_of(const ExpandBox& box, int group_first, int k);
// Column 0..511 of a channel: trunc((channel - first)*511/width + 0.5).
int expanded_column(const ExpandedWindow& w, int channel);
// The channel drawn nearest to a column 0..511.
int expanded_channel_at(const ExpandedWindow& w, int column);
// Windows narrower than this draw each channel as a 2 x 2 block.
constexpr int block_drawing_below = 183;

// Rows of counts in the expanded window, made from the box so that the counts at
// the box's top and bottom in the full view land at rows 5 and h + 5.
//   linear: y = c*A - B, A = h^2/(F*(y1 - y2)), B = (h^2 - h*(y1 - 5))/(y1 - y2) - 5
//   log:    c_b = F^((h+5-y2)/h), c_t = F^((h+5-y1)/h), K = e^U - c_b,
//           L = ln(c_t + K), S = h/(L - U), y = (L - ln(c + K))*S + 5
// Rows at or above 0 are drawn at 1, rows below h + 5 at h + 6 (also counts
// below -K on the log scale).
class ExpandedMapping {
 public:
  ExpandedMapping(int h, std::uint32_t full_scale, float y1, float y2, bool log_scale, double upper_log_adj);
  int row(std::uint32_t count) const;

 private:
  int h_;
  bool log_;
  double a_ = 0, b_ = 0;          // linear
  double k_ = 0, l_ = 0, s_ = 0;  // logarithmic
};

// The box's y1 and y2 after switching between the scales, so that the box keeps
// the counts it spans; y1 is then at least 5, y2 at most h + 5, and the box at
// least 4 rows tall.
ExpandBox convert_box_scale(const ExpandBox& box, int h, std::uint32_t full_scale, bool to_log);

}  // namespace view
