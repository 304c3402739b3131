/*
 * Checks region-of-interest files in both directions, against bytes that are put together by hand.
 * The writer's output is compared byte for byte with such a file and then loaded again, while the
 * reader is given records that overlap, are out of order or break off. A load that succeeds
 * replaces the whole table, and one that is refused leaves it untouched, so most tables here start
 * with a region that must either vanish or survive.
 */
#include "spectrum/roi_file.h"

#include <gtest/gtest.h>

#include "fixture_bytes.h"
#include "support/temp_dir.h"

namespace {

using model::RoiEntry;
using spectrum::RoiFileStatus;

std::vector<RoiEntry> used(const model::RoiTable& t) {
  std::vector<RoiEntry> out;
  for (const RoiEntry& e : t.entries)
    if (e.used()) out.push_back(e);
  return out;
}

// Lays out a 36-byte header with the mark in its first word, then four bytes per region: record i
// has its start at 36 + 4 * i and its end two bytes later. Two regions therefore give 36 + 2 * 4 =
// 44 bytes.
fixture::FileBytes roi_file(const std::vector<RoiEntry>& records, std::uint16_t mark = 3) {
  fixture::FileBytes f(36);
  f.u16(0, mark);
  for (std::size_t i = 0; i < records.size(); ++i) f.u16(36 + 4 * i, records[i].start).u16(38 + 4 * i, records[i].end);
  return f;
}

TEST(RoiFile, SaveWritesTheMarkThenOneRecordPerRegion) {
  testing_support::TempDir dir;
  model::RoiTable t;
  model::roi_clear(t);
  const std::string empty_path = dir.file("EMPTY.roi");
  ASSERT_EQ(spectrum::save_roi_file(empty_path, t), RoiFileStatus::done);
  // An empty table still gives the full header. The length 2 is passed because the string
  // constructor would otherwise stop at the zero byte.
  EXPECT_EQ(testing_support::read_file(empty_path), std::string("\x03\0", 2) + std::string(34, '\0'));

  ASSERT_TRUE(model::roi_insert(t, 10, 20));
  ASSERT_TRUE(model::roi_insert(t, 300, 16383));
  const std::string path = dir.file("TWO.roi");
  ASSERT_EQ(spectrum::save_roi_file(path, t), RoiFileStatus::done);
  EXPECT_EQ(testing_support::read_file(path), std::string(reinterpret_cast<const char*>(roi_file({{10, 20}, {300, 16383}}).b.data()), 44));

  model::RoiTable back;
  ASSERT_EQ(spectrum::load_roi_file(path, back), RoiFileStatus::done);
  // Compares the complete tables, so the unused entries must come back in the same state as well.
  EXPECT_EQ(back.entries, t.entries);
}

TEST(RoiFile, LoadingMergesAndDropsLikeInsertion) {
  struct Case {
    const char* name;
    std::vector<RoiEntry> records;
    std::vector<RoiEntry> expected;
  };
  const Case cases[] = {
      {"empty file empties the table", {}, {}},
      {"overlapping records merge", {{10, 20}, {15, 30}}, {{10, 30}}},
      {"a one-channel record is dropped", {{7, 7}, {40, 50}}, {{40, 50}}},
      {"records out of order are sorted", {{40, 50}, {10, 20}}, {{10, 20}, {40, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::RoiTable t;
    model::roi_clear(t);
    // This region is in none of the files, so it shows that parsing replaces the table instead of
    // adding to it, even for a file without records.
    ASSERT_TRUE(model::roi_insert(t, 1000, 2000));
    ASSERT_EQ(spectrum::parse_roi_file(roi_file(c.records).b, t), RoiFileStatus::done);
    EXPECT_EQ(used(t), c.expected);
  }
}

TEST(RoiFile, FilesThatAreNotRoiFilesChangeNothing) {
  testing_support::TempDir dir;
  fixture::FileBytes partial = roi_file({{10, 20}});
  // One record ends at 36 + 4 = 40, so these two bytes are a start without an end.
  partial.u16(40, 5);  // a trailing half record is ignored
  // ROI files are binary: a DOS end-of-file byte that a copy left after the
  // records is a partial record, and ignored like one.
  fixture::FileBytes ctrl_z = roi_file({{10, 20}});
  ctrl_z.byte(40, 0x1A);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    RoiFileStatus status;
  };
  const Case cases[] = {
      {"wrong mark", roi_file({{10, 20}}, 2).b, RoiFileStatus::not_roi_file},
      {"shorter than the header", std::vector<std::uint8_t>{3, 0, 0}, RoiFileStatus::not_roi_file},
      {"trailing partial record", partial.b, RoiFileStatus::done},
      {"a Ctrl-Z after the records", ctrl_z.b, RoiFileStatus::done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::RoiTable t;
    model::roi_clear(t);
    ASSERT_TRUE(model::roi_insert(t, 1000, 2000));
    EXPECT_EQ(spectrum::load_roi_file(dir.write_bytes("X.roi", c.bytes), t), c.status);
    if (c.status == RoiFileStatus::done)
      EXPECT_EQ(used(t), (std::vector<RoiEntry>{{10, 20}}));
    else
      EXPECT_EQ(used(t), (std::vector<RoiEntry>{{1000, 2000}}));
  }
  model::RoiTable t;
  model::roi_clear(t);
  EXPECT_EQ(spectrum::load_roi_file(dir.file("missing.roi"), t), RoiFileStatus::cannot_open);
  // Saving does not create missing directories; it reports the same status as loading a missing
  // file.
  EXPECT_EQ(spectrum::save_roi_file(dir.file("no/dir/x.roi"), t), RoiFileStatus::cannot_open);
}

}  // namespace
