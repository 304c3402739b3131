// Fuzz target: ROI files; a loaded table keeps the table's invariants.
#include "fuzz_common.h"
#include "spectrum/roi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  model::RoiTable t;
  model::roi_clear(t);
  if (spectrum::parse_roi_file(spectrum::Bytes(data, size), t) != spectrum::RoiFileStatus::done) return 0;
  // Used entries must fill the table from the front, so a used one after a gap aborts.
  bool empty_seen = false;
  for (int i = 0; i < model::roi_capacity; ++i) {
    const model::RoiEntry& e = t.entries[i];
    if (!e.used()) {
      empty_seen = true;
      continue;
    }
    fuzzing::check(!empty_seen && e.start <= e.end);
    // At least one channel must separate neighbours: after an end of 10, a start of 11 aborts and
    // 12 passes.
    if (i > 0 && t.entries[i - 1].used()) fuzzing::check(t.entries[i - 1].end + 1 < e.start);
  }
  return 0;
}
