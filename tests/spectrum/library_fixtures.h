// Library files built byte by byte for the tests of the readers and of the
// selection window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "spectrum/read_common.h"

namespace fixture {

// A Multi-ADC file of two records (4 and 2048 channels) with mode PHA+.
inline FileBytes multiadc_file() {
  FileBytes f(28);
  f.u32(2, 7).u16(6, 384).u32(8, static_cast<std::uint32_t>(spectrum::local_seconds(1998, 3, 4, 5, 6, 7)));
  f.u32(18, 100).u32(22, 120).u16(26, 2);
  std::size_t at = 28;
  struct Record {
    std::uint16_t mca;
    std::string title;
    std::uint16_t channels;
    std::vector<std::uint8_t> data;
  };
  const Record records[] = {{1, "Ge detector A", 4, {0x09, 0x00}}, {2, "Ge detector B", 2048, {0x0D, 0x00}}};
  for (const Record& r : records) {
    f.u16(at, r.mca).text(at + 2, r.title).u16(at + 68, r.channels);
    f.u16(at + 134, static_cast<std::uint16_t>(r.data.size()));
    for (std::size_t i = 0; i < r.data.size(); ++i) f.byte(at + 136 + i, r.data[i]);
    at += 136 + r.data.size();
  }
  return f;
}

}  // namespace fixture
