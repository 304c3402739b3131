/*
 * Converts nuclide and gamma-line records to and from their packed bytes and assembles complete
 * library files in memory. The encode and decode functions handle one record each at fixed
 * offsets, and the caller supplies a buffer of the full record size. write_library_bytes puts a
 * version line first and then one block per sublibrary, in which text markers enclose the encoded
 * records. Line counts and the codes of gamma lines are derived during writing, so the values the
 * caller left in those fields do not matter.
 */
#include "nuclide_id/library_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"

namespace nuclide_id {

const char* method_name(int method) {
  switch (method) {
    case method_naa_thermal: return "NAA (Thermal)";
    case method_naa_epithermal: return "NAA (Epithermal)";
    case method_naa_fast: return "NAA (Fast)";
    case method_pgaa: return "PGAA";
    case method_fiss: return "FISS";
    case method_cpaa: return "CPAA";
    case method_paa: return "PAA";
    case method_natr: return "NATR";
    default: return "(unknown)";
  }
}

bool is_short_lived_decay_code(std::uint8_t code) {
  return code == 0x01 || code == 0x4B || code == 0x06 || code == 0x7B;
}

std::string NuclideRecord::display_name() const {
  // Stops after 7 characters even without a NUL, so a field with all 8 bytes in use is still read
  // within its bounds.
  std::size_t n = 0;
  while (n < name_field_size - 1 && name[n] != '\0') ++n;
  return std::string(name.data(), n);
}

void NuclideRecord::set_name(const std::string& text) {
  // Clearing first removes the tail of a longer earlier name and keeps the eighth byte NUL.
  name.fill('\0');
  std::memcpy(name.data(), text.data(), std::min(text.size(), name_field_size - 1));
}

// Nuclide record: name 0..7, code 8, line count 12, decay code 14, reals at 15,
// 19, 23 and 27, mother code 31.
void encode_nuclide(const NuclideRecord& r, std::uint8_t* out) {
  // Fields are placed one at a time because the layout has no padding: the single byte at 14 puts
  // the reals at odd offsets, which a copy of the struct would not match.
  std::memcpy(out, r.name.data(), name_field_size);
  platform::put_u32le(out, 8, r.code);
  platform::put_i16le(out, 12, r.line_count);
  out[14] = r.decay_code;
  platform::put_f32le(out, 15, r.value15);
  platform::put_f32le(out, 19, r.value19);
  platform::put_f32le(out, 23, r.value23);
  platform::put_f32le(out, 27, r.value27);
  platform::put_u32le(out, 31, r.mother);
}

// Mirrors encode_nuclide offset by offset, so both must change together. Values are taken as they
// stand, without a plausibility check.
NuclideRecord decode_nuclide(const std::uint8_t* in) {
  NuclideRecord r;
  std::memcpy(r.name.data(), in, name_field_size);
  r.code = platform::u32le(in, 8);
  r.line_count = platform::i16le(in, 12);
  r.decay_code = in[14];
  r.value15 = platform::f32le(in, 15);
  r.value19 = platform::f32le(in, 19);
  r.value23 = platform::f32le(in, 23);
  r.value27 = platform::f32le(in, 27);
  r.mother = platform::u32le(in, 31);
  return r;
}

// Gamma record: code 0, energy 4, its uncertainty 8, intensity 12, its
// uncertainty 16, user flags 20.
void encode_gamma(const GammaRecord& r, std::uint8_t* out) {
  platform::put_u32le(out, 0, r.code);
  platform::put_f32le(out, 4, r.energy);
  platform::put_f32le(out, 8, r.energy_unc);
  platform::put_f32le(out, 12, r.intensity);
  platform::put_f32le(out, 16, r.intensity_unc);
  // Both user flags travel in this one byte: 0x21 is flag E 2 and flag I 1.
  out[20] = r.user_flags;
}

GammaRecord decode_gamma(const std::uint8_t* in) {
  GammaRecord r;
  r.code = platform::u32le(in, 0);
  r.energy = platform::f32le(in, 4);
  r.energy_unc = platform::f32le(in, 8);
  r.intensity = platform::f32le(in, 12);
  r.intensity_unc = platform::f32le(in, 16);
  r.user_flags = in[20];
  return r;
}

namespace {

void put_text(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
// The CR LF is added explicitly because the result is raw bytes; a text-mode write would alter the
// binary records.
void put_line(std::vector<std::uint8_t>& out, const std::string& text) { put_text(out, text + "\r\n"); }

void put_sublibrary(std::vector<std::uint8_t>& out, const Sublibrary& lib) {
  const char* kind = lib.pgaa ? "PGAA" : "NAA";
  std::vector<const SourceNuclide*> order;
  std::size_t lines = 0;
  for (const SourceNuclide& n : lib.nuclides) {
    order.push_back(&n);
    lines += n.lines.size();
  }
  // Sorts pointers, leaving the caller's list in its order; nuclides with equal codes keep their
  // relative order.
  std::stable_sort(order.begin(), order.end(),
                   [](const SourceNuclide* a, const SourceNuclide* b) { return a->record.code < b->record.code; });
  put_line(out, std::string("BEGIN SUBLIBRARY: ") + kind);
  put_line(out, "Candidates:" + std::to_string(order.size()));
  put_line(out, "Gamma lines:" + std::to_string(lines));
  put_line(out, "BEGIN COMMENT");
  for (const std::string& c : lib.comments) put_line(out, c);
  put_line(out, "END COMMENT");
  put_line(out, "BEGIN NUCLIDES");
  std::uint8_t buffer[nuclide_record_size];
  for (const SourceNuclide* n : order) {
    NuclideRecord r = n->record;
    // Set on a copy of the record. The field is a signed 16-bit number, so one nuclide can have at
    // most 32767 lines.
    r.line_count = static_cast<std::int16_t>(n->lines.size());
    encode_nuclide(r, buffer);
    out.insert(out.end(), buffer, buffer + nuclide_record_size);
  }
  // The records carry no line end, so this CR LF makes the end marker start on its own line.
  // Record bytes can themselves look like line ends; the block's length follows from the count, 3
  // nuclides being 105 bytes.
  put_line(out, "");
  put_line(out, "END OF NUCLIDES");
  put_line(out, "BEGIN GAMMAS");
  std::uint8_t line[gamma_record_size];
  // Same order as the nuclide block, so the line counts divide the gamma block: with counts 2 and
  // 3, the first two records belong to the first nuclide and the next three to the second.
  for (const SourceNuclide* n : order) {
    for (GammaRecord g : n->lines) {
      g.code = n->record.code;
      encode_gamma(g, line);
      out.insert(out.end(), line, line + gamma_record_size);
    }
  }
  put_line(out, "");
  put_line(out, "END OF GAMMAS");
  put_line(out, std::string("END OF SUBLIBRARY: ") + kind);
}

}  // namespace

std::vector<std::uint8_t> write_library_bytes(const Sublibrary* naa, const Sublibrary* pgaa) {
  std::vector<std::uint8_t> out;
  char version[64];
  // The version is printed in hexadecimal: 1 and 6 give "1.6", but a minor version of 10 would
  // appear as "a".
  std::snprintf(version, sizeof version, "Binary Korvalin Library - Version %x.%x", library_version_major,
                library_version_minor);
  put_line(out, version);
  // A null pointer leaves its sublibrary out; with both null the result is the version line alone.
  if (naa) put_sublibrary(out, *naa);
  if (pgaa) put_sublibrary(out, *pgaa);
  return out;
}

}  // namespace nuclide_id
