/*
 * Converts fitted regions and their peaks between structs in memory and the fixed little-endian
 * layout of the log book. Each encoder has a decoder that uses the same offsets, so an offset or
 * type changed on one side must change on the other, and books already written follow the old
 * layout. The block encoder builds on the two record encoders to lay out a region and its peaks in
 * one buffer. Nothing here checks values or touches a file, and the functions share no state.
 */
#include "fit/log_records.h"

#include "platform/byte_order.h"

namespace fit {

using namespace platform;

// The fields adjoin without gaps from byte 0 to 555, so the whole record is overwritten and the
// buffer needs no clearing first. The peak count goes out as it stands in the struct;
// encode_region_block is what matches it to the real number of peaks.
void encode_fit_region(const FitRegion& r, std::uint8_t* out) {
  put_i16le(out, 0, r.il);
  put_i16le(out, 2, r.ir);
  put_i16le(out, 4, r.attempts);
  put_u16le(out, 6, r.peak_count);
  put_i16le(out, 8, r.free_parameters);
  put_i16le(out, 10, r.curvature_index);
  put_i16le(out, 12, r.width_parameters);
  put_i16le(out, 14, r.q_plus_p);
  put_i16le(out, 16, r.step_index);
  put_i16le(out, 18, r.reserved_18);
  put_i16le(out, 20, r.tail_index);
  put_i16le(out, 22, r.variable_width);
  put_f32le(out, 24, r.chi2_sigma);
  put_f32le(out, 28, r.da_dq);
  put_f32le(out, 32, r.sigma_a);
  put_f32le(out, 36, r.db_dq);
  put_f32le(out, 40, r.sigma_b);
  put_f32le(out, 44, r.edge_factor);
  put_f32le(out, 48, r.sigma_edge);
  put_f32le(out, 52, r.bkg);
  put_f32le(out, 56, r.sigma_bkg);
  put_f32le(out, 60, r.slope);
  put_f32le(out, 64, r.sigma_slope);
  put_f32le(out, 68, r.sigma_curv);
  put_f32le(out, 72, r.sigma_step);
  put_f32le(out, 76, r.sigma_tail);
  put_f32le(out, 80, r.sigma_v);
  put_f32le(out, 84, r.display_min);
  put_f32le(out, 88, r.display_max);
  // Slot k starts at 92 + 8*k: q[0] at 92, q[40] at 412, ending at 420 where the next field
  // begins. The unused q[0] is stored too, and another slot count would run into or leave a gap
  // before the fields after it.
  for (int k = 0; k < fit_parameter_slots; ++k) put_f64le(out, 92 + 8 * k, r.q[k]);
  put_f64le(out, 420, r.reserved_420);
  put_f64le(out, 428, r.w_min);
  put_f64le(out, 436, r.w_half_range);
  put_f64le(out, 444, r.width);
  put_f64le(out, 452, r.skew_a);
  put_f64le(out, 460, r.skew_b);
  put_f64le(out, 468, r.skew_edge);
  put_f64le(out, 476, r.step_edge);
  put_f64le(out, 484, r.tail_edge);
  put_f64le(out, 492, r.channel_offset);
  put_f64le(out, 500, r.chi2r);
  put_f64le(out, 508, r.chi2_limit);
  put_f64le(out, 516, r.curv);
  put_f64le(out, 524, r.step);
  put_f64le(out, 532, r.tail);
  put_f64le(out, 540, r.v);
  // The links fill the last eight bytes, 548 to 555. The named offsets let code that rewrites a
  // single link in place address the same bytes.
  put_i32le(out, previous_link_at, r.previous);
  put_i32le(out, next_link_at, r.next);
}

// Takes the bytes as they are, with no range checks, so the caller must judge whether the
// channels, count and links make sense.
FitRegion decode_fit_region(const std::uint8_t* in) {
  FitRegion r;
  r.il = i16le(in, 0);
  r.ir = i16le(in, 2);
  r.attempts = i16le(in, 4);
  // Read unsigned: a stored count of 40000 would turn negative as a signed 16-bit value.
  r.peak_count = u16le(in, 6);
  r.free_parameters = i16le(in, 8);
  r.curvature_index = i16le(in, 10);
  r.width_parameters = i16le(in, 12);
  r.q_plus_p = i16le(in, 14);
  r.step_index = i16le(in, 16);
  r.reserved_18 = i16le(in, 18);
  r.tail_index = i16le(in, 20);
  r.variable_width = i16le(in, 22);
  r.chi2_sigma = f32le(in, 24);
  r.da_dq = f32le(in, 28);
  r.sigma_a = f32le(in, 32);
  r.db_dq = f32le(in, 36);
  r.sigma_b = f32le(in, 40);
  r.edge_factor = f32le(in, 44);
  r.sigma_edge = f32le(in, 48);
  r.bkg = f32le(in, 52);
  r.sigma_bkg = f32le(in, 56);
  r.slope = f32le(in, 60);
  r.sigma_slope = f32le(in, 64);
  r.sigma_curv = f32le(in, 68);
  r.sigma_step = f32le(in, 72);
  r.sigma_tail = f32le(in, 76);
  r.sigma_v = f32le(in, 80);
  r.display_min = f32le(in, 84);
  r.display_max = f32le(in, 88);
  for (int k = 0; k < fit_parameter_slots; ++k) r.q[k] = f64le(in, 92 + 8 * k);
  // Reserved values are carried through, so decoding and encoding a record again keeps them.
  r.reserved_420 = f64le(in, 420);
  r.w_min = f64le(in, 428);
  r.w_half_range = f64le(in, 436);
  r.width = f64le(in, 444);
  r.skew_a = f64le(in, 452);
  r.skew_b = f64le(in, 460);
  r.skew_edge = f64le(in, 468);
  r.step_edge = f64le(in, 476);
  r.tail_edge = f64le(in, 484);
  r.channel_offset = f64le(in, 492);
  r.chi2r = f64le(in, 500);
  r.chi2_limit = f64le(in, 508);
  r.curv = f64le(in, 516);
  r.step = f64le(in, 524);
  r.tail = f64le(in, 532);
  r.v = f64le(in, 540);
  r.previous = i32le(in, previous_link_at);
  // The sign is kept because is_active() depends on it: 1296 decodes as active, -1296 as inactive.
  r.next = i32le(in, next_link_at);
  return r;
}

void encode_peak_result(const PeakResult& p, std::uint8_t* out) {
  put_f32le(out, 0, p.energy);
  put_f32le(out, 4, p.sigma_energy);
  put_f32le(out, 8, p.position);
  put_f32le(out, 12, p.sigma_position);
  put_f32le(out, 16, p.fwhm);
  put_f32le(out, 20, p.sigma_fwhm);
  put_f32le(out, 24, p.amplitude);
  put_f32le(out, 28, p.sigma_amplitude);
  put_f32le(out, 32, p.maximum);
  put_f32le(out, 36, p.sigma_maximum);
  put_f32le(out, 40, p.fwidth);
  put_f32le(out, 44, p.sigma_fwidth);
  put_f32le(out, 48, p.fwidth_kev);
  put_f32le(out, 52, p.sigma_fwidth_kev);
  put_f32le(out, 56, p.area);
  put_f32le(out, 60, p.sigma_area);
  put_f32le(out, 64, p.relative_position);
  // Seventeen 4-byte reals end at 68, which is not a multiple of 8. A struct in memory may be
  // padded here, but the record has no gap.
  put_f64le(out, 68, p.reference_width);
  put_f64le(out, 76, p.window_start);
  put_f64le(out, 84, p.window_half_length);
}

PeakResult decode_peak_result(const std::uint8_t* in) {
  PeakResult p;
  p.energy = f32le(in, 0);
  p.sigma_energy = f32le(in, 4);
  p.position = f32le(in, 8);
  p.sigma_position = f32le(in, 12);
  p.fwhm = f32le(in, 16);
  p.sigma_fwhm = f32le(in, 20);
  p.amplitude = f32le(in, 24);
  p.sigma_amplitude = f32le(in, 28);
  p.maximum = f32le(in, 32);
  p.sigma_maximum = f32le(in, 36);
  p.fwidth = f32le(in, 40);
  p.sigma_fwidth = f32le(in, 44);
  p.fwidth_kev = f32le(in, 48);
  p.sigma_fwidth_kev = f32le(in, 52);
  p.area = f32le(in, 56);
  p.sigma_area = f32le(in, 60);
  p.relative_position = f32le(in, 64);
  p.reference_width = f64le(in, 68);
  p.window_start = f64le(in, 76);
  p.window_half_length = f64le(in, 84);
  return p;
}

// A block with two peaks takes 556 + 2*92 = 740 bytes; one without peaks is just the region
// record.
std::vector<std::uint8_t> encode_region_block(const RegionBlock& block) {
  std::vector<std::uint8_t> bytes(region_block_size(block.peaks.size()));
  FitRegion r = block.region;
  // Set on a copy, leaving the caller's block unchanged. The count must fit 16 bits, since 65536
  // peaks would be stored as 0.
  r.peak_count = static_cast<std::uint16_t>(block.peaks.size());
  encode_fit_region(r, bytes.data());
  // Peak k starts at 556 + 92*k, so the first two lie at 556 and 648, in the order of the vector.
  for (std::size_t k = 0; k < block.peaks.size(); ++k)
    encode_peak_result(block.peaks[k], bytes.data() + fit_region_size + k * peak_result_size);
  return bytes;
}

}  // namespace fit
