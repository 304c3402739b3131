/*
 * Checks the log of fitted regions at two levels: the list and peak entries a log book shows, and
 * the link fields of the records it leaves in the file. Versions of a region form a chain through
 * previous and next links, and the sign of the next link tells whether a version is active. Most
 * tests run on bytes in memory, which can be copied, damaged or cut and then opened again by a
 * fresh book. The last tests scramble links and stop writes at every byte, then require that
 * opening restores consistent chains and that a second opening changes nothing.
 */
#include "fit/log_book.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>

#include "support/log_test_support.h"
#include "support/temp_dir.h"

namespace {

using fit::LogStatus;
using fit::VersionStep;
using log_test::Bytes;
using log_test::disk_records;
using log_test::make_block;
using log_test::MemoryLogFile;

constexpr int half = 2048;  // channels of one half with the dual option

// A log book over bytes in memory, with the program-wide peak list beside it.
struct Book {
  // Shared with the file object, so a test can read the stored bytes while the log is open.
  // Assigning through the pointer copies the content, which keeps two books independent.
  std::shared_ptr<Bytes> bytes = std::make_shared<Bytes>();
  fit::LogBook log;
  model::PeakList peaks;
  // Borrowed pointer: the log owns the file once open() has moved it in. It serves to read how
  // many bytes were written.
  MemoryLogFile* file = nullptr;

  // The budget is the number of bytes the file accepts before writing stops; the default of -1
  // sets no limit. Writes made by the opening itself count against it as well.
  LogStatus open(int dual_half = 0, long budget = -1) {
    auto f = std::make_unique<MemoryLogFile>(bytes, budget);
    file = f.get();
    return log.open(std::move(f), "test.log", dual_half, peaks);
  }
  // Looks the region up by its first channel, because list positions change as regions are added
  // or removed. Returns -1 when no listed region starts there.
  int index_of(int il) const {
    for (std::size_t i = 0; i < log.regions().size(); ++i)
      if (log.regions()[i].il == il) return static_cast<int>(i);
    return -1;
  }
  std::int32_t append(int il, int ir, std::vector<float> positions) {
    std::int32_t at = -1;
    EXPECT_EQ(log.append_region(make_block(il, ir, std::move(positions)), peaks, &at), LogStatus::ok);
    return at;
  }
  // The second block is the first moved up by 2048 channels, peak position included: 100 to 150
  // with a peak at 120 is paired with 2148 to 2198 and a peak at 2168.
  void append_pair(int il, int ir, float position) {
    EXPECT_EQ(log.append_region_pair(make_block(il, ir, {position}),
                                     make_block(il + half, ir + half, {position + half}), peaks),
              LogStatus::ok);
  }
  LogStatus step(int il, VersionStep s) { return log.show_version(index_of(il), s, peaks); }
  LogStatus remove(int il) { return log.delete_region(index_of(il), peaks); }
};

// Reads the active versions from the bytes rather than from a log book, so that the two can be
// compared with each other.
std::set<std::int32_t> active_offsets(const Bytes& bytes) {
  std::set<std::int32_t> out;
  for (const auto& r : disk_records(bytes))
    if (r.active()) out.insert(r.offset);
  return out;
}

// Links agree in both directions and every chain of two or more versions has
// exactly one active version (at most one when `at_most_one`: a damaged file
// whose pairs disagree with its chains may leave a second-half chain unlisted).
testing::AssertionResult consistent(const Bytes& bytes, bool at_most_one = false) {
  const auto recs = disk_records(bytes);
  auto find = [&](std::int32_t off) -> const log_test::DiskRecord* {
    for (const auto& r : recs)
      if (r.offset == off) return &r;
    return nullptr;
  };
  for (const auto& a : recs) {
    // The target ignores the active sign of the link, so chains are followed through active and
    // inactive versions alike.
    const std::int32_t t = log_test::target(a.next);
    if (t != fit::no_link) {
      const auto* b = find(t);
      if (!b || b->previous != a.offset)
        return testing::AssertionFailure() << "forward link of " << a.offset << " to " << t << " not confirmed";
    }
    if (a.previous != fit::no_link) {
      const auto* p = find(a.previous);
      if (!p || log_test::target(p->next) != a.offset)
        return testing::AssertionFailure() << "back link of " << a.offset << " to " << a.previous << " not confirmed";
    }
  }
  // Each walk starts at a record without a previous link, so a chain is counted once, from its
  // oldest version.
  for (const auto& head : recs) {
    if (head.previous != fit::no_link) continue;
    int members = 0, actives = 0;
    for (const auto* r = &head; r; r = log_test::target(r->next) == fit::no_link ? nullptr : find(log_test::target(r->next))) {
      // A chain cannot hold more versions than the file has records, so passing that count means
      // the walk is going round in circles, and it ends here.
      if (++members > static_cast<int>(recs.size())) return testing::AssertionFailure() << "cycle from " << head.offset;
      actives += r->active() ? 1 : 0;
    }
    // A record standing alone may be inactive, which is how a deleted region looks, so the count
    // of active versions matters from two members on.
    if (members >= 2 && (actives > 1 || (actives == 0 && !at_most_one)))
      return testing::AssertionFailure() << "chain from " << head.offset << " has " << actives << " active versions";
  }
  return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------

TEST(LogBook, RefitOfTheSameRegionLeavesTwoBlocksAndListsTheSecond) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  const std::int32_t first = b.append(100, 150, {120.0f});
  // The refit is one channel narrower on both sides and still counts as the same region, because
  // the boundaries need to agree only within a tolerance.
  const std::int32_t second = b.append(101, 149, {120.5f});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, static_cast<std::int32_t>(fit::region_block_size(1)));

  const auto recs = disk_records(*b.bytes);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].previous, fit::no_link);
  EXPECT_EQ(recs[0].next, -second);  // inactive, pointing at the refit
  EXPECT_EQ(recs[1].previous, first);
  EXPECT_EQ(recs[1].next, fit::no_link);

  ASSERT_EQ(b.log.regions().size(), 1u);
  EXPECT_EQ(b.log.regions()[0].offset, second);
  ASSERT_EQ(b.peaks.count(), 1);
  EXPECT_EQ(b.peaks.entry(0).log_offset, second);
  EXPECT_FLOAT_EQ(b.peaks.entry(0).position, 120.5f);

  // The left mark shows arrows when the listed version has an older one, the right mark when it
  // has a newer one. The newest of two versions therefore has arrows on the left alone.
  auto marks = fit::refits_marks(b.log.regions()[0].previous, b.log.regions()[0].next);
  EXPECT_STREQ(marks.left, "<<REFITS");
  EXPECT_STREQ(marks.right, "");

  // "<<" shows the first and makes it the listed one.
  std::int32_t active = 0;
  ASSERT_EQ(b.log.show_version(0, VersionStep::older, b.peaks, &active), LogStatus::ok);
  EXPECT_EQ(active, first);
  ASSERT_EQ(b.log.regions().size(), 1u);
  EXPECT_EQ(b.log.regions()[0].offset, first);
  EXPECT_EQ(b.peaks.entry(0).log_offset, first);
  marks = fit::refits_marks(b.log.regions()[0].previous, b.log.regions()[0].next);
  EXPECT_STREQ(marks.left, "  REFITS");
  EXPECT_STREQ(marks.right, ">>");
  EXPECT_EQ(b.log.show_version(0, VersionStep::older, b.peaks), LogStatus::no_version);
  EXPECT_TRUE(consistent(*b.bytes));

  // The same state comes back from the file.
  Book again;
  *again.bytes = *b.bytes;
  // The older version is listed again after opening, which shows that the active sign in the file
  // decides and not the order in which versions were stored. A consistent file needs no repair.
  ASSERT_EQ(again.open(), LogStatus::ok);
  ASSERT_EQ(again.log.regions().size(), 1u);
  EXPECT_EQ(again.log.regions()[0].offset, first);
  EXPECT_EQ(again.log.open_summary().repaired_records, 0);
}

TEST(LogBook, DeletingTheOnlyVersionRemovesItFromTheListButNotFromTheFile) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  b.append(100, 150, {120.0f});
  // Deleting rewrites links within the record; the block itself stays, so the file must keep its
  // length.
  const std::size_t size = b.bytes->size();
  std::int32_t reactivated = 0;
  ASSERT_EQ(b.log.delete_region(0, b.peaks, &reactivated), LogStatus::ok);
  EXPECT_EQ(reactivated, fit::no_link);
  EXPECT_TRUE(b.log.regions().empty());
  EXPECT_EQ(b.peaks.count(), 0);
  EXPECT_EQ(b.bytes->size(), size);
  const auto recs = disk_records(*b.bytes);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].previous, fit::no_link);
  // Read as a signed number this is -2147483647, a negative next link that leads to no other
  // record.
  EXPECT_EQ(static_cast<std::uint32_t>(recs[0].next), 0x80000001u);
  EXPECT_EQ(b.log.delete_region(0, b.peaks), LogStatus::no_such_region);
}

TEST(LogBook, RefitFromAnOlderVersionIsInsertedBetweenItAndItsNewerVersion) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  const std::int32_t a = b.append(100, 150, {120.0f});
  const std::int32_t c = b.append(100, 150, {121.0f});
  // The new fit attaches to the active version, so the older one must be shown first for the refit
  // to land in the middle of the chain.
  ASSERT_EQ(b.step(100, VersionStep::older), LogStatus::ok);
  const std::int32_t m = b.append(100, 151, {120.2f});

  const auto recs = disk_records(*b.bytes);
  // Records are in file order, not in chain order: index 0 is a, index 1 is c and index 2 is m,
  // which was appended last but stands between them.
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].next, -m);  // a -> m
  EXPECT_EQ(recs[2].previous, a);
  EXPECT_EQ(recs[2].next, c);  // m (active) -> c
  EXPECT_EQ(recs[1].previous, m);
  EXPECT_FALSE(recs[1].active());
  EXPECT_TRUE(consistent(*b.bytes));

  ASSERT_EQ(b.log.regions().size(), 1u);
  EXPECT_EQ(b.log.regions()[0].offset, m);
  const auto marks = fit::refits_marks(b.log.regions()[0].previous, b.log.regions()[0].next);
  EXPECT_STREQ(marks.left, "<<REFITS");
  EXPECT_STREQ(marks.right, ">>");
  std::int32_t active = 0;
  ASSERT_EQ(b.log.show_version(0, VersionStep::newer, b.peaks, &active), LogStatus::ok);
  EXPECT_EQ(active, c);
}

TEST(LogBook, DeletingAVersionPrefersItsNewerVersionOverItsOlderOne) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  const std::int32_t a = b.append(100, 150, {120.0f});
  const std::int32_t c = b.append(100, 150, {121.0f});
  ASSERT_EQ(b.step(100, VersionStep::older), LogStatus::ok);
  const std::int32_t m = b.append(100, 150, {120.5f});  // a -> m -> c, m active
  std::int32_t reactivated = 0;
  ASSERT_EQ(b.log.delete_region(0, b.peaks, &reactivated), LogStatus::ok);
  EXPECT_EQ(reactivated, c);
  EXPECT_TRUE(consistent(*b.bytes));
  const auto recs = disk_records(*b.bytes);
  // The link of a now skips m but stays negative, because c and not a has become the active
  // version.
  EXPECT_EQ(recs[0].next, -c);  // a -> c
  EXPECT_EQ(recs[1].previous, a);
  EXPECT_TRUE(recs[1].active());
  EXPECT_EQ(recs[2].previous, fit::no_link);  // m marked deleted
  EXPECT_EQ(recs[2].next, fit::deleted_mark);
  ASSERT_EQ(b.peaks.count(), 1);
  EXPECT_EQ(b.peaks.entry(0).log_offset, c);

  // Deleting c now reactivates a, the last version left.
  ASSERT_EQ(b.log.delete_region(0, b.peaks, &reactivated), LogStatus::ok);
  EXPECT_EQ(reactivated, a);
  EXPECT_EQ(b.log.regions()[0].offset, a);
  // With c gone, a has neither an older nor a newer version, and the positive end mark makes it
  // active again.
  EXPECT_EQ(disk_records(*b.bytes)[0].next, fit::no_link);
  (void)m;
}

TEST(LogBook, RegionIndexIsOrderedByChannelWithToleranceAndMark) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  b.append(500, 560, {530.0f});
  // Stored second but expected first, so the order must come from the channels. Its width of 3
  // also gives a tolerance of 3.33022 * 3 = 9.99 channels.
  ASSERT_EQ(b.log.append_region(make_block(100, 150, {120.0f}, 3.0, 5.0, 1.5), b.peaks), LogStatus::ok);
  b.append(300, 330, {310.0f});
  const auto& idx = b.log.regions();
  ASSERT_EQ(idx.size(), 3u);
  EXPECT_EQ(idx[0].il, 100);
  EXPECT_EQ(idx[1].il, 300);
  EXPECT_EQ(idx[2].il, 500);
  EXPECT_NEAR(idx[0].tolerance, 3.33022 * 3.0, 1e-9);
  EXPECT_EQ(idx[0].mark, '*');
  EXPECT_EQ(idx[1].mark, ' ');
  // The peak list is sorted as well: the peak at 120 precedes those at 310 and 530 although 530
  // was stored first.
  ASSERT_EQ(b.peaks.count(), 3);
  EXPECT_FLOAT_EQ(b.peaks.entry(0).position, 120.0f);
}

TEST(LogBook, SupersedeMatchesTheClosestCoveredRegionWithinItsTolerance) {
  // W = 2: F = 6.66 channels.
  struct Case {
    const char* name;
    int il, ir;
    int superseded_il;  // -1: stored as a new region
  };
  // Against the region from 100 to 150, a start at 106 or an end at 144 is 6 channels inside and
  // still matches, while 107 or 143 is 7 inside and does not. Reaching beyond the old boundaries
  // is allowed, as 150 to 205 does around 152 to 200.
  const Case cases[] = {
      {"same boundaries", 100, 150, 100},
      {"slightly inside", 106, 144, 100},
      {"starts too far right", 107, 150, -1},
      {"ends too far left", 100, 143, -1},
      {"covers both, closer to the second", 150, 205, 152},
      {"far away", 400, 450, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Book b;
    ASSERT_EQ(b.open(), LogStatus::ok);
    const std::int32_t first = b.append(100, 150, {120.0f});
    const std::int32_t second = b.append(152, 200, {170.0f});
    const std::int32_t added = b.append(c.il, c.ir, {static_cast<float>(c.il + 10)});
    std::int32_t previous = 0, next = 0;
    ASSERT_TRUE(b.log.links_of(added, previous, next));
    // A new region has no previous link and makes the list three long. A refit points back to the
    // version it replaces and the list stays at two.
    if (c.superseded_il < 0) {
      EXPECT_EQ(previous, fit::no_link);
      EXPECT_EQ(b.log.regions().size(), 3u);
    } else {
      EXPECT_EQ(previous, c.superseded_il == 100 ? first : second);
      EXPECT_EQ(b.log.regions().size(), 2u);
    }
  }
}

TEST(LogBook, DualHalvesNeverSupersedeEachOther) {
  Book b;
  ASSERT_EQ(b.open(half), LogStatus::ok);
  b.append_pair(100, 150, 120.0f);
  b.append_pair(100, 150, 121.0f);
  ASSERT_EQ(b.log.regions().size(), 2u);
  EXPECT_EQ(b.log.regions()[0].il, 100);
  EXPECT_EQ(b.log.regions()[1].il, 100 + half);
  const auto recs = disk_records(*b.bytes);
  // Each pair is stored as first half, then second half, so the refit of record 0 is record 2 and
  // that of record 1 is record 3.
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[2].previous, recs[0].offset);
  EXPECT_EQ(recs[3].previous, recs[1].offset);
}

TEST(LogBook, DualPairWhoseActiveMarksDisagreeIsRepairedOnOpen) {
  // A pair stored, then the second half alone marked deleted (as an interrupted
  // delete of the pair leaves it): the second half takes the first's mark.
  Book b;
  ASSERT_EQ(b.open(half), LogStatus::ok);
  b.append_pair(100, 150, 120.0f);
  Bytes image = *b.bytes;
  const std::int32_t second = disk_records(image)[1].offset;
  // Writes the mark straight into the link field of the copied bytes, so the damage does not pass
  // through the log book.
  platform::put_i32le(image.data(), static_cast<std::size_t>(second) + fit::next_link_at, fit::deleted_mark);

  Book without_dual;
  *without_dual.bytes = image;
  // Without the dual option the two records are unrelated regions, and a deleted one beside an
  // active one is a valid state. Nothing may be rewritten.
  ASSERT_EQ(without_dual.open(0), LogStatus::ok);
  EXPECT_EQ(without_dual.log.regions().size(), 1u);
  EXPECT_EQ(*without_dual.bytes, image);

  Book dual;
  *dual.bytes = image;
  ASSERT_EQ(dual.open(half), LogStatus::ok);
  EXPECT_EQ(dual.log.open_summary().repaired_records, 1);
  ASSERT_EQ(dual.log.regions().size(), 2u);
  EXPECT_EQ(disk_records(*dual.bytes)[1].next, fit::no_link);  // rewritten in place
  EXPECT_EQ(dual.peaks.count(), 2);

  // The other way round: the first half inactive makes the second inactive.
  Bytes image2 = *b.bytes;
  // The first half stands at offset 0, so the field offset alone addresses its next link.
  platform::put_i32le(image2.data(), fit::next_link_at, fit::deleted_mark);
  Book dual2;
  *dual2.bytes = image2;
  ASSERT_EQ(dual2.open(half), LogStatus::ok);
  // The first half's mark decides in both directions: here its deletion takes the second half off
  // the list too.
  EXPECT_TRUE(dual2.log.regions().empty());
}

TEST(LogBook, TruncatedLastBlockIsCutAndEveryEarlierBlockKept) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  b.append(100, 150, {120.0f, 130.0f});
  b.append(300, 350, {320.0f});
  const Bytes full = *b.bytes;
  const std::size_t first_block = fit::region_block_size(2);
  // Runs from nothing of the second block, where no bytes are discarded, up to all but its last
  // byte.
  for (std::size_t cut = first_block; cut < full.size(); ++cut) {
    Book t;
    t.bytes->assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    ASSERT_EQ(t.open(), LogStatus::ok) << cut;
    ASSERT_EQ(t.log.regions().size(), 1u) << cut;
    EXPECT_EQ(t.log.open_summary().discarded_bytes, static_cast<std::int64_t>(cut - first_block));
    EXPECT_EQ(t.bytes->size(), first_block);
    EXPECT_EQ(t.peaks.count(), 2);
    // The next fit goes where the cut block stood.
    EXPECT_EQ(t.append(300, 350, {320.0f}), static_cast<std::int32_t>(first_block));
  }
}

TEST(LogBook, FileThatIsNotALogIsRefusedAndLeftAsItWas) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"text", Bytes{'P', 'e', 'a', 'k', ' ', 'l', 'i', 's', 't', '\n'}},
      {"IR before IL", [] {
         Bytes b(fit::fit_region_size, 0);
         platform::put_i16le(b.data(), 0, 200);
         platform::put_i16le(b.data(), 2, 100);
         return b;
       }()},
      {"too many peaks", [] {
         Bytes b(fit::fit_region_size, 0);
         // A last channel of 100 with a first channel of 0 keeps the boundaries in order, which
         // leaves the peak count of 5000 as the reason for refusal.
         platform::put_i16le(b.data(), 2, 100);
         platform::put_u16le(b.data(), 6, 5000);
         return b;
       }()},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    Book b;
    *b.bytes = content;
    EXPECT_EQ(b.open(), LogStatus::not_a_log);
    EXPECT_FALSE(b.log.is_open());
    // Unlike the remainder of a cut block, content that is no log must not be shortened or
    // altered.
    EXPECT_EQ(*b.bytes, content);
  }
}

TEST(LogBook, PeaksOfActiveVersionsEnterThePeakListAndNegativeAreasStayOut) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  model::PeakEntry preset;
  preset.position = 400.0f;
  preset.sigma = 1.0f;
  b.peaks.insert(preset);
  fit::RegionBlock block = make_block(100, 150, {110.0f, 130.0f});
  // The second peak stays in the stored block but not in the peak list, so the list holds the peak
  // at 110 and the preset one at 400.
  block.peaks[1].area = -1.0f;
  ASSERT_EQ(b.log.append_region(block, b.peaks), LogStatus::ok);
  ASSERT_EQ(b.peaks.count(), 2);
  EXPECT_FLOAT_EQ(b.peaks.entry(0).position, 110.0f);
  EXPECT_TRUE(b.peaks.entry(1).is_preset());

  // Opening replaces the fitted entries and keeps the preset one.
  Book again;
  *again.bytes = *b.bytes;
  again.peaks.insert(preset);
  ASSERT_EQ(again.open(), LogStatus::ok);
  EXPECT_EQ(again.peaks.count(), 2);

  ASSERT_EQ(b.log.close(false, b.peaks), LogStatus::ok);
  // Closing empties the whole list, the preset entry included, whereas opening keeps preset
  // entries.
  EXPECT_EQ(b.peaks.count(), 0);
  EXPECT_TRUE(b.log.regions().empty());
  EXPECT_EQ(b.log.append_region(block, b.peaks), LogStatus::not_open);
}

TEST(LogBook, StoresEveryFieldOfTheBlock) {
  Book b;
  ASSERT_EQ(b.open(), LogStatus::ok);
  fit::RegionBlock block = make_block(100, 150, {120.0f});
  block.region.q[1] = 0.25;
  block.region.q[40] = -7.5;
  block.region.step_index = 9;
  block.region.step = -0.02;
  block.peaks[0].window_half_length = 3.5;
  // Stored first to move the block under test away from offset 0, so that reading it back depends
  // on its offset.
  const std::int32_t at = b.append(200, 240, {220.0f});
  ASSERT_EQ(b.log.append_region(block, b.peaks), LogStatus::ok);
  fit::RegionBlock back;
  ASSERT_EQ(b.log.read_region(static_cast<std::int32_t>(fit::region_block_size(1)), back), LogStatus::ok);
  EXPECT_EQ(back.region.il, 100);
  EXPECT_EQ(back.region.q[1], 0.25);
  EXPECT_EQ(back.region.q[40], -7.5);
  EXPECT_EQ(back.region.step, -0.02);
  EXPECT_EQ(back.region.peak_count, 1);
  ASSERT_EQ(back.peaks.size(), 1u);
  EXPECT_EQ(back.peaks[0].window_half_length, 3.5);
  // An offset that does not fall on the start of a record is refused, even though it lies inside
  // the file.
  EXPECT_EQ(b.log.read_region(at + 1, back), LogStatus::no_such_region);
}

TEST(LogBook, OpensRealFilesAndDeletesThemOnRequest) {
  testing_support::TempDir dir;
  const std::string path = dir.file("eval.log");
  model::PeakList peaks;
  {
    fit::LogBook log;
    ASSERT_EQ(log.open(path, false, 0, peaks), LogStatus::ok);
    ASSERT_EQ(log.append_region(make_block(100, 150, {120.0f}), peaks), LogStatus::ok);
    ASSERT_EQ(log.append_region(make_block(100, 150, {120.2f}), peaks), LogStatus::ok);
    ASSERT_EQ(log.close(false, peaks), LogStatus::ok);
  }
  // Both versions remain in the file after closing, while the list shows just the second when the
  // file is opened again.
  EXPECT_EQ(testing_support::read_file(path).size(), 2 * fit::region_block_size(1));
  {
    fit::LogBook log;
    ASSERT_EQ(log.open(path, false, 0, peaks), LogStatus::ok);
    EXPECT_EQ(log.regions().size(), 1u);
    EXPECT_EQ(log.regions()[0].offset, static_cast<std::int32_t>(fit::region_block_size(1)));
    // The first argument asks for the file to be deleted on closing.
    ASSERT_EQ(log.close(true, peaks), LogStatus::ok);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    // A new file replaces an old one of that name.
    testing_support::TempDir d2;
    // The old content has the length of a whole region block, so an empty file afterwards shows
    // that it was dropped and not read as a log.
    const std::string p2 = d2.write("old.log", std::string(fit::region_block_size(0), '\0'));
    fit::LogBook log;
    ASSERT_EQ(log.open(p2, true, 0, peaks), LogStatus::ok);
    EXPECT_TRUE(log.regions().empty());
    EXPECT_EQ(std::filesystem::file_size(p2), 0u);
  }
  fit::LogBook log;
  // A directory cannot be opened as a log file, which gives the failure without depending on
  // access rights.
  EXPECT_EQ(log.open(dir.path().string(), false, 0, peaks), LogStatus::cannot_open);
  EXPECT_EQ(fit::log_status_message(LogStatus::cannot_open, "x.log"), "Cannot open log file 'x.log'!");
}

TEST(LogBook, ScrambledLinksAlwaysOpenIntoConsistentChains) {
  // A log of three regions with several versions each, whose links are then
  // replaced by arbitrary values: offsets of records (either sign), none, the
  // deleted mark, 0, and offsets inside blocks.
  Book b;
  ASSERT_EQ(b.open(half), LogStatus::ok);
  // Each round adds four records, one for either single region and two for the pair, so the log
  // ends with twelve records in chains of three.
  for (int v = 0; v < 3; ++v) {
    b.append(100, 150, {120.0f + v});
    b.append(300, 350, {320.0f + v});
    b.append_pair(600, 650, 620.0f + v);
  }
  const Bytes good = *b.bytes;
  const auto recs = disk_records(good);
  std::vector<std::int32_t> values = {fit::no_link, fit::deleted_mark, 0, 17, -17, 999999};
  for (const auto& r : recs) {
    values.push_back(r.offset);
    values.push_back(-r.offset);
  }
  // The fixed seed repeats the same 2000 images in every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    Bytes image = good;
    for (const auto& r : recs) {
      // About one link in three is replaced, so most images mix intact and damaged links, and a
      // link may draw its own value again.
      if (random() % 3 == 0)
        platform::put_i32le(image.data(), static_cast<std::size_t>(r.offset) + fit::previous_link_at, values[random() % values.size()]);
      if (random() % 3 == 0)
        platform::put_i32le(image.data(), static_cast<std::size_t>(r.offset) + fit::next_link_at, values[random() % values.size()]);
    }
    Book scrambled;
    *scrambled.bytes = image;
    // Odd rounds open with the dual option, which adds the matching of pair marks to the chain
    // repair. This is why only those rounds accept a chain without an active version.
    ASSERT_EQ(scrambled.open(round % 2 ? half : 0), LogStatus::ok) << round;
    ASSERT_TRUE(consistent(*scrambled.bytes, round % 2 == 1)) << round;
    const Bytes repaired = *scrambled.bytes;
    Book again;
    *again.bytes = repaired;
    ASSERT_EQ(again.open(round % 2 ? half : 0), LogStatus::ok);
    ASSERT_EQ(*again.bytes, repaired) << round;
  }
}

// --- interruption at every byte ---------------------------------------------

struct Interrupted {
  const char* name;
  int dual_half;
  std::function<void(Book&)> setup;      // builds the starting log
  std::function<LogStatus(Book&)> op;    // the operation that is interrupted
};

// Runs `op` once to completion, then once for every byte it writes with the
// writing stopped after that byte, and opens what is left: it must open, be
// consistent, and list either the regions of before or those of after the
// operation; opening it again changes nothing. Each repair is itself
// interrupted at every byte it writes and must leave the same guarantees.
void sweep(const Interrupted& c) {
  SCOPED_TRACE(c.name);
  Book start;
  ASSERT_EQ(start.open(c.dual_half), LogStatus::ok);
  c.setup(start);
  const Bytes initial = *start.bytes;
  const auto before = active_offsets(initial);

  Book full;
  *full.bytes = initial;
  ASSERT_EQ(full.open(c.dual_half), LogStatus::ok);
  // Opening the starting log writes nothing, so the total below belongs to the operation alone. A
  // budget of k bytes then always runs out within the operation and never during the opening.
  ASSERT_EQ(full.file->written(), 0);
  ASSERT_EQ(c.op(full), LogStatus::ok);
  const long total = full.file->written();
  const auto after = active_offsets(*full.bytes);
  ASSERT_GT(total, 0);

  auto check_open = [&](const Bytes& image, const std::string& where, const Book* failed = nullptr) {
    Book reopened;
    *reopened.bytes = image;
    ASSERT_EQ(reopened.open(c.dual_half), LogStatus::ok) << where;
    const Bytes repaired = *reopened.bytes;
    EXPECT_TRUE(consistent(repaired)) << where;
    const auto now = active_offsets(repaired);
    // No mixture is accepted: a refit cut short must show the old version or the new one, not both
    // and not neither.
    EXPECT_TRUE(now == before || now == after) << where;
    std::set<std::int32_t> listed;
    for (const auto& e : reopened.log.regions()) listed.insert(e.offset);
    EXPECT_EQ(listed, now) << where;
    for (const auto& e : reopened.peaks.entries()) EXPECT_TRUE(now.count(e.log_offset)) << where;
    if (failed) {
      // The book that saw the failure either follows the file or has given up.
      if (failed->log.is_open()) {
        std::set<std::int32_t> kept;
        for (const auto& e : failed->log.regions()) kept.insert(e.offset);
        // The list kept in memory after the failed write is compared with what a fresh opening
        // finds, so a book that stays open must already agree with the repaired file.
        EXPECT_EQ(kept, now) << where;
      } else {
        EXPECT_EQ(failed->peaks.count(), 0) << where;
      }
    }
    Book again;
    *again.bytes = repaired;
    ASSERT_EQ(again.open(c.dual_half), LogStatus::ok) << where;
    EXPECT_EQ(*again.bytes, repaired) << where;
  };

  // Stops one short of the total, since a budget of all the bytes would let the operation finish.
  for (long k = 0; k < total; ++k) {
    Book cut;
    *cut.bytes = initial;
    ASSERT_EQ(cut.open(c.dual_half, k), LogStatus::ok);
    EXPECT_NE(c.op(cut), LogStatus::ok) << "stopped after " << k;
    const Bytes image = *cut.bytes;
    check_open(image, "stopped after " + std::to_string(k), &cut);

    // The repair of this image, itself stopped after each of its bytes.
    Book measure;
    *measure.bytes = image;
    // The unlimited opening measures how many bytes the repair writes. If it writes none, the
    // inner loop has nothing to interrupt.
    ASSERT_EQ(measure.open(c.dual_half), LogStatus::ok);
    for (long j = 0; j < measure.file->written(); ++j) {
      Book partial;
      *partial.bytes = image;
      (void)partial.open(c.dual_half, j);
      // No failed book is passed here: the partial one was stopped while opening, and only the
      // bytes it left are judged.
      check_open(*partial.bytes, "stopped after " + std::to_string(k) + ", repair stopped after " + std::to_string(j));
    }
  }
}

TEST(LogBook, InterruptionAtAnyByteOfAnOperationLosesNoActiveRegion) {
  auto one = [](Book& b) { b.append(100, 150, {120.0f}); };
  // The region at 300 stands between the two versions in the file and must survive each
  // interruption of its neighbour.
  auto two_versions = [](Book& b) {
    b.append(100, 150, {120.0f});
    b.append(300, 350, {320.0f});
    b.append(100, 150, {121.0f});
  };
  // Captures the other setups by reference, which holds because the sweeps run before this test
  // body ends.
  auto older_shown = [&](Book& b) {
    two_versions(b);
    EXPECT_EQ(b.step(100, VersionStep::older), LogStatus::ok);
  };
  auto three_versions_middle_active = [&](Book& b) {
    older_shown(b);
    b.append(100, 150, {120.5f});
  };
  auto pair = [](Book& b) { b.append_pair(100, 150, 120.0f); };
  auto two_pairs = [](Book& b) {
    b.append_pair(100, 150, 120.0f);
    b.append_pair(100, 150, 121.0f);
  };
  // Steps each half back on its own before the third pair is stored, so both chains have their
  // active version in the middle, with an older and a newer one around it.
  auto three_pairs_middle_active = [&](Book& b) {
    two_pairs(b);
    EXPECT_EQ(b.step(100, VersionStep::older), LogStatus::ok);
    EXPECT_EQ(b.step(100 + half, VersionStep::older), LogStatus::ok);
    b.append_pair(100, 150, 120.5f);
  };
  auto append_new = [](Book& b) {
    return b.log.append_region(make_block(300, 350, {320.0f}), b.peaks);
  };
  // Two peaks make this block larger than the version it replaces, so versions of one chain need
  // not have equal size.
  auto refit = [](Book& b) {
    return b.log.append_region(make_block(100, 150, {120.2f, 140.0f}), b.peaks);
  };
  auto pair_refit = [](Book& b) {
    return b.log.append_region_pair(make_block(100, 150, {120.2f}), make_block(100 + half, 150 + half, {120.2f + half}),
                                    b.peaks);
  };
  // Runs the operation on the first half and then on the second, and stops at the first failure.
  // An interruption between the two leaves the halves in different states, which the opening with
  // the dual option has to bring together again.
  auto both_halves = [](std::function<LogStatus(Book&, int)> f) {
    return [f](Book& b) {
      const LogStatus s = f(b, 100);
      return s != LogStatus::ok ? s : f(b, 100 + half);
    };
  };

  const Interrupted cases[] = {
      {"new region", 0, one, append_new},
      {"refit of the only version", 0, one, refit},
      {"refit of an older version with a newer one", 0, older_shown, refit},
      {"step to the older version", 0, two_versions, [](Book& b) { return b.step(100, VersionStep::older); }},
      {"step to the newer version", 0, older_shown, [](Book& b) { return b.step(100, VersionStep::newer); }},
      // From the middle of a chain an interruption between the two link writes
      // leaves a state that the open's repair (the newest becomes active) cannot
      // hide: only activating the shown version first keeps a region active.
      {"step to the older version from the middle of three", 0, three_versions_middle_active,
       [](Book& b) { return b.step(100, VersionStep::older); }},
      {"step to the newer version from the middle of three", 0, three_versions_middle_active,
       [](Book& b) { return b.step(100, VersionStep::newer); }},
      {"delete the only version", 0, one, [](Book& b) { return b.remove(100); }},
      {"delete with an older version", 0, two_versions, [](Book& b) { return b.remove(100); }},
      {"delete with a newer version", 0, older_shown, [](Book& b) { return b.remove(100); }},
      {"delete between two versions", 0, three_versions_middle_active, [](Book& b) { return b.remove(100); }},
      {"new pair", half, pair, [](Book& b) {
         // Channels 300 to 350 match neither half of the stored pair, so both blocks start chains
         // of their own and an interruption must leave the existing pair untouched.
         return b.log.append_region_pair(make_block(300, 350, {320.0f}), make_block(300 + half, 350 + half, {320.0f + half}),
                                         b.peaks);
       }},
      {"refit of a pair", half, pair, pair_refit},
      {"refit of a pair between versions", half, three_pairs_middle_active, pair_refit},
      {"pair steps to the older version", half, two_pairs,
       [](Book& b) { return b.log.show_version_pair(b.index_of(100), VersionStep::older, b.peaks); }},
      {"pair steps to the newer version", half, three_pairs_middle_active,
       both_halves([](Book& b, int il) { return b.step(il, VersionStep::newer); })},
      {"pair steps to the older version from the middle of three", half, three_pairs_middle_active,
       [](Book& b) { return b.log.show_version_pair(b.index_of(100), VersionStep::older, b.peaks); }},
      {"pair deleted with an older version", half, two_pairs,
       [](Book& b) { return b.log.delete_region_pair(b.index_of(100), b.peaks); }},
      {"pair deleted between two versions", half, three_pairs_middle_active,
       [](Book& b) { return b.log.delete_region_pair(b.index_of(100), b.peaks); }},
      {"only pair deleted", half, pair, both_halves([](Book& b, int il) { return b.remove(il); })},
  };
  for (const Interrupted& c : cases) sweep(c);
}

}  // namespace
