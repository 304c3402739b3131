#include "view/scaling.h"

#include <algorithm>
#include <cmath>

#include "view/layout.h"

namespace view {

ChannelRange display_group_range(int group, int n) {
  const int q = n / 4;
  switch (group) {
    case 1: return {0, n / 2};
    case 2: return {n / 2, n};
    case 3: return {0, q};
    case 4: return {q, n / 2};
    case 5: return {n / 2, 3 * q};
    case 6: return {3 * q, n};
    default: return {0, n};
  }
}

const char* display_group_name(int group) {
  static const char* const names[display_group_count] = {
      " FULL SPECTRUM", "  FIRST HALF", "  SECOND HALF", " FIRST QUARTER",
      "SECOND QUARTER", " THIRD QUARTER", "FOURTH QUARTER",
  };
  return names[(group >= 0 && group < display_group_count) ? group : 0];
}

int channels_per_column(int first, int end) { return std::max(1, (end - first) / layout::columns); }

std::uint32_t full_scale_for(const model::Spectrum& s, int first, int end) {
  std::uint32_t f = 256;
  for (int c = first; c < end && f < max_full_scale; ++c) {
    const std::uint32_t v = model::channel_count(s, c);
    while (f < v && f < max_full_scale) f *= 2;
  }
  return f;
}

namespace {

// Rows that are whole numbers in exact arithmetic may come out a hair below;
// this keeps them on their row when truncated.
constexpr double row_epsilon = 1e-7;

// A computed row as the screen takes it: truncated, at least 1.
int clamp_top(double v, int h) {
  if (std::isnan(v) || v >= h + 6) return h + 6;
  // Far above the scale v can lie below any int: compared before it is converted.
  if (v + row_epsilon < 1.0) return 1;
  return static_cast<int>(v + row_epsilon);
}

}  // namespace

int full_view_row(std::uint32_t count, int h, std::uint32_t full_scale, bool log_scale) {
  if (log_scale) {
    if (count == 0) return h + 6;
    return clamp_top(h + 5 - h * std::log(static_cast<double>(count)) / std::log(static_cast<double>(full_scale)), h);
  }
  return clamp_top(h + 5 - h * static_cast<double>(count) / full_scale, h);
}

ExpandBox default_expand_box(int k) {
  ExpandBox b;
  b.x1 = 0.0f;
  b.x2 = static_cast<float>(511 / std::max(1, k));
  b.y1 = layout::box_top_limit;
  b.y2 = layout::box_bottom_limit;
  return b;
}

ExpandedWindow expanded_window_of(const ExpandBox& box, int group_first, int k) {
  ExpandedWindow w;
  w.first = group_first + static_cast<int>(k * box.x1);
  w.width = std::max(1, static_cast<int>(k * (box.x2 - box.x1) + 0.5));
  return w;
}

int expanded_column(const ExpandedWindow& w, int channel) {
  return static_cast<int>(static_cast<double>(channel - w.first) * 511.0 / w.width + 0.5);
}

int expanded_channel_at(const ExpandedWindow& w, int column) {
  return w.first + static_cast<int>(std::lround(static_cast<double>(column) * w.width / 511.0));
}

ExpandedMapping::ExpandedMapping(int h, std::uint32_t full_scale, float y1, float y2, bool log_scale,
                                 double upper_log_adj)
    : h_(h), log_(log_scale) {
  const double hh = h;
  const double f = full_scale;
  const double dy = static_cast<double>(y1) - y2;  // negative: y1 is the box's top
  if (!log_) {
    a_ = hh * hh / (f * dy);
    b_ = (hh * hh - hh * (y1 - 5.0)) / dy - 5.0;
    return;
  }
  const double c_bottom = std::pow(f, (hh + 5.0 - y2) / hh);
  const double c_top = std::pow(f, (hh + 5.0 - y1) / hh);
  k_ = std::exp(upper_log_adj) - c_bottom;
  l_ = std::log(c_top + k_);
  s_ = hh / (l_ - upper_log_adj);
}

int ExpandedMapping::row(std::uint32_t count) const {
  double v;
  if (log_) {
    const double arg = count + k_;
    if (!(arg > 0.0)) return h_ + 6;
    v = (l_ - std::log(arg)) * s_ + 5.0;
  } else {
    v = count * a_ - b_;
  }
  if (std::isnan(v) || v > h_ + 5 + row_epsilon) return h_ + 6;
  if (v + row_epsilon < 1.0) return 1;  // above the box's top, however far: before any conversion
  return static_cast<int>(v + row_epsilon);
}

ExpandBox convert_box_scale(const ExpandBox& box, int h, std::uint32_t full_scale, bool to_log) {
  const double base = h + 5.0;
  const double lin_factor = -h / static_cast<double>(full_scale);
  const double log_factor = -h / std::log(static_cast<double>(full_scale));
  ExpandBox b = box;
  auto to_linear_row = [&](double y) { return std::exp((y - base) / log_factor) * lin_factor + base; };
  auto to_log_row = [&](double y) { return std::log((y - base) / lin_factor) * log_factor + base; };
  if (to_log) {
    b.y1 = static_cast<float>(to_log_row(box.y1));
    if (box.y2 < base) b.y2 = static_cast<float>(to_log_row(box.y2));
  } else {
    b.y1 = static_cast<float>(to_linear_row(box.y1));
    b.y2 = static_cast<float>(to_linear_row(box.y2));
  }
  // A box at the very bottom converts to infinite rows; keep it on the view and
  // keep it tall enough that its two edges never meet.
  const float bottom = static_cast<float>(base);
  if (std::isnan(b.y1) || b.y1 < layout::box_top_limit) b.y1 = layout::box_top_limit;
  if (std::isnan(b.y2) || b.y2 > bottom) b.y2 = bottom;
  if (b.y1 > bottom - layout::box_min_height) b.y1 = bottom - layout::box_min_height;
  if (b.y2 - b.y1 < layout::box_min_height) b.y2 = std::min(bottom, b.y1 + layout::box_min_height);
  return b;
}

}  // namespace view
