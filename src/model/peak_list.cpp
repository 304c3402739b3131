#include "model/peak_list.h"

#include <algorithm>
#include <cmath>

namespace model {

namespace {

constexpr std::size_t initial_capacity = 201;  // entries

// True when `challenger` is better than `holder` (the entry already in the list).
// A fitted peak beats a preset one; of two presets the smaller sigma wins; of two
// fitted peaks with areas above 0 (as integers) the smaller relative area
// uncertainty wins, otherwise the smaller area uncertainty. Equal merit: the
// holder stays.
bool is_better(const PeakEntry& challenger, const PeakEntry& holder) {
  const bool challenger_fitted = !challenger.is_preset();
  const bool holder_fitted = !holder.is_preset();
  if (challenger_fitted != holder_fitted) return challenger_fitted;
  if (!challenger_fitted) return challenger.sigma < holder.sigma;
  // "Above 0 as an integer": at least 1 count (compared, not converted, so that
  // any float is safe).
  if (challenger.area >= 1.0f && holder.area >= 1.0f)
    return challenger.area_sigma / challenger.area < holder.area_sigma / holder.area;
  return challenger.area_sigma < holder.area_sigma;
}

}  // namespace

double match_tolerance(const PeakEntry& a, const PeakEntry& b) {
  const double sa = a.sigma, sb = b.sigma;
  return std::min(4.0 * std::sqrt(sa * sa + sb * sb), match_cap);
}

bool same_peak(const PeakEntry& a, const PeakEntry& b) {
  return std::fabs(static_cast<double>(a.position) - b.position) <= match_tolerance(a, b);
}

bool comes_before(const PeakEntry& a, const PeakEntry& b) {
  return a.position < b.position - match_tolerance(a, b);
}

PeakList::PeakList() { entries_.reserve(initial_capacity); }

int PeakList::insert(const PeakEntry& e) {
  if (!(e.area >= 0.0f) || !std::isfinite(e.area) || !std::isfinite(e.position) || !std::isfinite(e.sigma)) return -1;
  // Every entry more than 4 channels below comes before (the tolerance never
  // exceeds 4), so the search for the first one that does not starts there.
  auto by_position = [](const PeakEntry& a, double p) { return a.position < p; };
  std::size_t at = static_cast<std::size_t>(
      std::lower_bound(entries_.begin(), entries_.end(), static_cast<double>(e.position) - match_cap, by_position) -
      entries_.begin());
  while (at < entries_.size() && comes_before(entries_[at], e)) ++at;
  if (at < entries_.size() && same_peak(entries_[at], e)) {
    if (!is_better(e, entries_[at])) return -1;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // The winner may sit a little to either side of the loser; keep the order.
    at = static_cast<std::size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), e,
                         [](const PeakEntry& a, const PeakEntry& b) { return a.position < b.position; }) -
        entries_.begin());
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), e);
  return static_cast<int>(at);
}

void PeakList::remove(int index) {
  if (index < 0 || index >= count()) return;
  entries_.erase(entries_.begin() + index);
}

int PeakList::remove_log_offset(std::int32_t offset) {
  const auto before = entries_.size();
  std::erase_if(entries_, [offset](const PeakEntry& e) { return e.log_offset == offset; });
  return static_cast<int>(before - entries_.size());
}

void PeakList::remove_fitted() {
  std::erase_if(entries_, [](const PeakEntry& e) { return !e.is_preset(); });
}

void PeakList::clear() { entries_.clear(); }

int PeakList::nearest(double x) const {
  int best = 0;
  double best_distance = 0.0;
  for (int i = 0; i < count(); ++i) {
    const double d = std::fabs(entries_[static_cast<std::size_t>(i)].position - x);
    if (i == 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace qa
