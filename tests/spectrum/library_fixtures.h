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
  f.u32(18, 360000).u32(22, 365000).u16(26, 2);  // hundredths: 3600 s and 3650 s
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

// One TRELM record: header and data, padded to whole blocks of 2044 bytes whose
// last two bytes are not data.
inline void add_trelm_record(FileBytes& f, std::size_t at, std::uint16_t irun, const std::string& title,
                      const std::string& energy, const std::string& angle, const std::string& monitor,
                      const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> stored;
  for (std::size_t i = 0; i < data.size(); ++i) {
    stored.push_back(data[i]);
    if (stored.size() % 2044 == 2042) stored.insert(stored.end(), {0xFF, 0xFF});  // filler
  }
  const std::size_t bytes = 68 + stored.size() + (stored.size() % 2 ? 1 : 0);
  f.u16(at + 2, static_cast<std::uint16_t>(bytes / 2)).u16(at + 4, irun).text(at + 6, title);
  f.text(at + 46, energy).text(at + 52, angle).text(at + 58, monitor).u16(at + 64, static_cast<std::uint16_t>(data.size()));
  for (std::size_t i = 0; i < stored.size(); ++i) f.byte(at + 68 + i, stored[i]);
  f.at(at + bytes, 0);
}

// A TRELM library of two records (3 and 2100 channels) and its end mark.
inline FileBytes trelm_library() {
  FileBytes f;
  add_trelm_record(f, 0, 101, "Fe target, first run", "14.1  ", "30.0  ", "12.5  ", {0x09, 0x00, 0x07});
  const std::size_t second = f.size();
  std::vector<std::uint8_t> long_data(2100, 0x00);  // 2100 channels of 0 across two blocks
  add_trelm_record(f, second, 102, "Fe target, second run", "2.5   ", "90    ", "3     ", long_data);
  f.u16(f.size() + 2, 0);  // end of the library
  return f;
}

}  // namespace fixture
