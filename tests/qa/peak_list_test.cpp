/*
 * Checks how a peak list merges, orders and searches its entries. Entries within the matching
 * tolerance count as one peak, of which the better one stays; others are placed by position.
 * insert answers with the index of the new entry, or a negative value when it is not taken, and
 * the tests compare that answer with the list afterwards. Each test or table case starts from an
 * empty list, so the order of inserts within it is part of the input.
 */
#include "model/peak_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using model::PeakEntry;
using model::PeakList;

// Leaves the area fields and log_offset at PeakEntry's defaults; the cases below treat such an
// entry as a preset.
PeakEntry preset(float position, float sigma) {
  PeakEntry e;
  e.position = position;
  e.sigma = sigma;
  return e;
}

PeakEntry fitted(float position, float sigma, float area, float area_sigma, std::int32_t offset = 0) {
  PeakEntry e;
  e.log_offset = offset;
  e.position = position;
  e.sigma = sigma;
  e.area = area;
  e.area_sigma = area_sigma;
  return e;
}

TEST(PeakList, InsertRuleKeepsTheBetterOfTwoEntriesForTheSamePeak) {
  struct Case {
    const char* name;
    PeakEntry first, second;
    float kept_position;  // position of the surviving entry
    bool second_taken;    // insert returned an index for the second entry
  };
  // Each pair lies within the matching tolerance, so one entry survives. Between fitted peaks
  // 100/1000 = 0.1 loses to 25/500 = 0.05. With an area of 0.5 the plain uncertainties decide, 10
  // against 20, although 10/0.5 = 20 would lose to 20/1000 = 0.02. In the 1e35 case a product such
  // as 1e35 * 1e33 would overflow a float, while the quotients 0.01 and 0.001 do not.
  const Case cases[] = {
      {"fitted beats an earlier preset", preset(100.0f, 0.5f), fitted(100.5f, 0.1f, 500, 50), 100.5f, true},
      {"preset never displaces a fitted peak", fitted(100.5f, 0.1f, 500, 50), preset(100.2f, 0.01f), 100.5f, false},
      {"smaller sigma wins between presets", preset(100.0f, 0.5f), preset(100.2f, 0.3f), 100.2f, true},
      {"larger sigma loses between presets", preset(100.0f, 0.3f), preset(100.2f, 0.5f), 100.0f, false},
      {"equal presets: the one in the list stays", preset(100.0f, 0.3f), preset(100.2f, 0.3f), 100.0f, false},
      {"smaller relative area uncertainty wins", fitted(100.0f, 0.1f, 1000, 100), fitted(100.1f, 0.1f, 500, 25), 100.1f, true},
      {"an area below 1 compares absolute uncertainties", fitted(100.0f, 0.1f, 0.5f, 10), fitted(100.1f, 0.1f, 1000, 20), 100.0f, false},
      {"huge areas compare by relative uncertainty", fitted(100.0f, 0.1f, 1e35f, 1e33f), fitted(100.1f, 0.1f, 1e35f, 1e32f), 100.1f, true},
      {"equal merit: the fitted peak in the list stays", fitted(100.0f, 0.1f, 1000, 100), fitted(100.1f, 0.1f, 1000, 100), 100.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeakList list;
    EXPECT_EQ(list.insert(c.first), 0);
    const int at = list.insert(c.second);
    ASSERT_EQ(list.count(), 1);
    EXPECT_FLOAT_EQ(list.entry(0).position, c.kept_position);
    EXPECT_EQ(at >= 0, c.second_taken);
  }
}

TEST(PeakList, MatchingToleranceIsCappedAtFourChannels) {
  struct Case {
    float a, sa, b, sb;
    bool same;
  };
  // The limits fit 4 * sqrt(sa^2 + sb^2): 4 * sqrt(0.02) = 0.566 admits 0.5 and refuses 0.6. With
  // sigma 10 this would give 56.6, so the cap decides, and a distance of exactly 4 still matches.
  const Case cases[] = {
      {100.0f, 0.1f, 100.5f, 0.1f, true},    // t = 0.566
      {100.0f, 0.1f, 100.6f, 0.1f, false},
      {100.0f, 10.0f, 104.0f, 10.0f, true},  // t capped at 4.0
      {100.0f, 10.0f, 105.0f, 10.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "+-" << c.sa << " vs " << c.b << "+-" << c.sb);
    EXPECT_EQ(model::same_peak(preset(c.a, c.sa), preset(c.b, c.sb)), c.same);
    PeakList list;
    list.insert(preset(c.a, c.sa));
    list.insert(preset(c.b, c.sb));
    EXPECT_EQ(list.count(), c.same ? 1 : 2);
  }
}

TEST(PeakList, KeepsEntriesInPositionOrderAndRejectsNegativeAreasAndNonNumbers) {
  PeakList list;
  for (float p : {500.0f, 100.0f, 300.0f, 200.0f}) list.insert(preset(p, 0.2f));
  EXPECT_EQ(list.insert(fitted(400.0f, 0.1f, -1.0f, 1.0f)), -1);
  EXPECT_EQ(list.insert(preset(std::nanf(""), 0.1f)), -1);
  EXPECT_EQ(list.insert(preset(400.0f, std::numeric_limits<float>::infinity())), -1);
  // Goes between 200 and 300, hence index 2; the three refused entries above took no place.
  EXPECT_EQ(list.insert(fitted(250.0f, 0.1f, 10.0f, 1.0f, 556)), 2);
  ASSERT_EQ(list.count(), 5);
  for (int i = 1; i < list.count(); ++i) EXPECT_LT(list.entry(i - 1).position, list.entry(i).position);

  // A winner a little to the left of the loser still lands in order.
  list.insert(fitted(199.7f, 0.1f, 10.0f, 1.0f, 556));
  // 199.7 matches the preset at 200 and replaces it, so the count stays at 5.
  ASSERT_EQ(list.count(), 5);
  EXPECT_FLOAT_EQ(list.entry(1).position, 199.7f);

  // The entries at 199.7 and 250 carry offset 556; 100, 300 and 500 remain.
  EXPECT_EQ(list.remove_log_offset(556), 2);
  EXPECT_EQ(list.count(), 3);
  list.remove(0);
  EXPECT_FLOAT_EQ(list.entry(0).position, 300.0f);
  list.remove(7);  // out of range: nothing
  EXPECT_EQ(list.count(), 2);
}

TEST(PeakList, NearestEntryPrefersTheEarlierOnATie) {
  PeakList list;
  // An empty list also answers 0, so the result alone does not prove that an entry exists.
  EXPECT_EQ(list.nearest(50.0), 0);
  list.insert(preset(100.0f, 0.1f));
  EXPECT_EQ(list.nearest(1000.0), 0);
  list.insert(preset(200.0f, 0.1f));
  list.insert(preset(300.0f, 0.1f));
  EXPECT_EQ(list.nearest(150.0), 0);
  EXPECT_EQ(list.nearest(151.0), 1);
  EXPECT_EQ(list.nearest(1e6), 2);
  EXPECT_EQ(list.nearest(-5.0), 0);
}

}  // namespace
