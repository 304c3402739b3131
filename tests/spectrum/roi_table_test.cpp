/*
 * Exercises the table of channel regions through insertion, removal and clearing, and checks after
 * most changes that its ordering rules still hold. Cases are written as plain pairs of first and
 * last channel, which table_of turns into a table and regions_of turns back for comparison. Both
 * ends of a region belong to it, and regions that overlap or touch become one. A full table must
 * refuse a change that needs another entry and stay exactly as it was.
 */
#include "model/roi_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using model::RoiTable;
using Regions = std::vector<std::pair<unsigned, unsigned>>;

// Inserts into a freshly constructed table without clearing it, so it relies on a new table being
// empty.
RoiTable table_of(const Regions& regions) {
  RoiTable t;
  for (auto [s, e] : regions) EXPECT_TRUE(model::roi_insert(t, s, e));
  return t;
}

Regions regions_of(const RoiTable& t) {
  Regions out;
  for (const auto& e : t.entries)
    if (e.used()) out.emplace_back(e.start, e.end);
  return out;
}

// Used entries first, ascending, start <= end, a gap of at least one channel.
void expect_valid(const RoiTable& t) {
  bool seen_empty = false;
  for (int i = 0; i < model::roi_capacity; ++i) {
    const auto& e = t.entries[i];
    if (!e.used()) {
      seen_empty = true;
      EXPECT_EQ(e.end, model::roi_empty);
      continue;
    }
    EXPECT_FALSE(seen_empty) << "used entry after an empty one at " << i;
    EXPECT_LE(e.start, e.end);
    // Neighbours must leave at least one channel free: after 10-20 the next region may start at
    // 22, since one starting at 21 should have been merged.
    if (i > 0 && t.entries[i - 1].used()) {
      EXPECT_GT(e.start, t.entries[i - 1].end + 1u);
    }
  }
}

struct InsertCase {
  const char* name;
  Regions before;
  std::pair<unsigned, unsigned> insert;
  Regions after;
};

TEST(RoiTable, InsertMergesOverlappingAndTouchingRegions) {
  const InsertCase cases[] = {
      {"gap of one channel keeps two", {{22, 30}}, {10, 20}, {{10, 20}, {22, 30}}},
      {"touching merges", {{22, 30}}, {10, 21}, {{10, 30}}},
      {"covering swallows several", {{10, 20}, {30, 40}, {60, 70}}, {5, 50}, {{5, 50}, {60, 70}}},
      {"single channel ignored", {{10, 20}}, {7, 7}, {{10, 20}}},
      {"reversed ignored", {{10, 20}}, {30, 25}, {{10, 20}}},
      {"reaching the empty marker refused", {{10, 20}}, {100, 65534}, {{10, 20}}},
      {"inserted in front", {{10, 20}, {30, 40}}, {0, 5}, {{0, 5}, {10, 20}, {30, 40}}},
      {"from channel 0 merging", {{3, 10}}, {0, 5}, {{0, 10}}},
      {"bridging two", {{10, 20}, {30, 40}}, {21, 29}, {{10, 40}}},
      {"inside existing", {{10, 40}}, {15, 20}, {{10, 40}}},
      {"appended", {{10, 20}}, {100, 200}, {{10, 20}, {100, 200}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoiTable t = table_of(c.before);
    // The return value is not checked here because the table mixes accepted, ignored and refused
    // insertions; what counts is the content afterwards.
    model::roi_insert(t, c.insert.first, c.insert.second);
    EXPECT_EQ(regions_of(t), c.after);
    expect_valid(t);
  }
}

struct RemoveCase {
  const char* name;
  Regions before;
  std::pair<unsigned, unsigned> remove;
  Regions after;
};

TEST(RoiTable, RemoveCutsSplitsAndDeletes) {
  const RemoveCase cases[] = {
      {"split", {{10, 20}}, {15, 17}, {{10, 14}, {18, 20}}},
      {"everything", {{10, 20}, {30, 40}, {50, 60}}, {0, 100}, {}},
      {"left part kept", {{10, 20}}, {15, 30}, {{10, 14}}},
      {"right part kept", {{10, 20}}, {0, 12}, {{13, 20}}},
      {"middle region removed", {{10, 20}, {30, 40}, {50, 60}}, {25, 45}, {{10, 20}, {50, 60}}},
      {"split keeps following order", {{10, 20}, {30, 40}}, {12, 13}, {{10, 11}, {14, 20}, {30, 40}}},
      {"outside all", {{10, 20}}, {30, 40}, {{10, 20}}},
      {"trims both neighbours", {{10, 20}, {30, 40}}, {15, 35}, {{10, 14}, {36, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoiTable t = table_of(c.before);
    // Removal succeeds even where it meets no region, as in the case outside all; false is kept
    // for a split without room.
    EXPECT_TRUE(model::roi_remove(t, c.remove.first, c.remove.second));
    EXPECT_EQ(regions_of(t), c.after);
    expect_valid(t);
  }
}

RoiTable full_table() {
  RoiTable t;
  // Gives the regions 0-5, 10-15 and so on up to 990-995. The four free channels between
  // neighbours keep them from merging, so each one takes an entry of its own.
  for (unsigned i = 0; i < model::roi_capacity; ++i) EXPECT_TRUE(model::roi_insert(t, 10 * i, 10 * i + 5));
  EXPECT_EQ(t.used_count(), model::roi_capacity);
  return t;
}

TEST(RoiTable, FullTableRefusesWhatNeedsAHundredAndFirstEntry) {
  RoiTable t = full_table();
  const RoiTable before = t;

  // After the last region: no room.
  EXPECT_FALSE(model::roi_insert(t, 2000, 2010));
  EXPECT_EQ(t.entries, before.entries);
  // Between two regions, touching neither: no room.
  EXPECT_FALSE(model::roi_insert(t, 507, 508));
  // 507-508 leaves channel 506 free on one side and 509 on the other, so it can merge with neither
  // 500-505 nor 510-515.
  EXPECT_EQ(t.entries, before.entries);
  // Splitting a region: no room for its second part; nothing changes.
  EXPECT_FALSE(model::roi_remove(t, 502, 503));
  EXPECT_EQ(t.entries, before.entries);

  // Merging still works in a full table, and frees places.
  EXPECT_TRUE(model::roi_insert(t, 506, 509));
  // 506-509 closes the gap between 500-505 and 510-515, and the two become 500-515 in a single
  // entry.
  EXPECT_EQ(t.used_count(), model::roi_capacity - 1);
  expect_valid(t);
  // Cutting the end off a region needs no new place.
  EXPECT_TRUE(model::roi_remove(t, 995, 995));
  expect_valid(t);
}

TEST(RoiTable, ClearEmptiesEveryEntry) {
  RoiTable t = full_table();
  model::roi_clear(t);
  EXPECT_EQ(t.used_count(), 0);
  expect_valid(t);
}

}  // namespace
