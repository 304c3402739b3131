/*
 * Builds a complete picture in memory and, for write_bmp, hands it to an open file in one write.
 * encode_bmp sizes a zeroed buffer from bmp_row_size, fills headers and palette at fixed offsets,
 * then packs the pixels; the output vector changes only on success.
 */
#include "platform/bmp_writer.h"

#include "platform/byte_order.h"

namespace platform {

// Two pixels share a byte: width 9 needs 5 bytes and is padded to (5 + 3) / 4 * 4 = 8.
int bmp_row_size(int width) { return ((width + 1) / 2 + 3) / 4 * 4; }

bool encode_bmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, BmpPixels pixels, const Palette& palette,
                std::vector<std::uint8_t>& out) {
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  if (width < 1 || height < 1 || width > Framebuffer::width || height > Framebuffer::height) return false;
  const int row_size = bmp_row_size(width);
  const std::uint32_t image_size = static_cast<std::uint32_t>(row_size) * static_cast<std::uint32_t>(height);
  // The zero fill supplies the reserved fields, row padding and blank pictures, and lets the pixel
  // loop combine nibbles with |=.
  std::vector<std::uint8_t> bytes(bmp_header_size + image_size, 0);
  std::uint8_t* p = bytes.data();
  // File header.
  p[0] = 'B';
  p[1] = 'M';
  put_u32le(p, 2, image_size + bmp_header_size);  // file size
  put_u32le(p, 10, bmp_header_size);              // offset of the pixel rows
  // BITMAPINFOHEADER.
  put_u32le(p, 14, 40);
  put_i32le(p, 18, width);
  put_i32le(p, 22, height);
  put_u16le(p, 26, 1);   // planes
  put_u16le(p, 28, 4);   // bits per pixel
  put_u32le(p, 30, 0);   // no compression
  put_u32le(p, 34, image_size);
  put_u32le(p, 46, 16);  // colours used
  put_u32le(p, 50, 16);  // important colours
  // Colour table: blue, green, red, 0.
  for (int i = 0; i < 16; ++i) {
    p[54 + 4 * i] = palette[static_cast<std::size_t>(i)].blue;
    p[55 + 4 * i] = palette[static_cast<std::size_t>(i)].green;
    p[56 + 4 * i] = palette[static_cast<std::size_t>(i)].red;
  }
  // Rows from the bottom of the rectangle up.
  if (pixels == BmpPixels::screen) {
    std::uint8_t* row = p + bmp_header_size;
    for (int y = y2; y >= y1; --y, row += row_size) {
      for (int i = 0; i < width; ++i) {
        const std::uint8_t c = fb.at(x1 + i, y) & 15;
        // Colours 1 and 14 side by side give 0x1E.
        row[i / 2] |= static_cast<std::uint8_t>((i & 1) ? c : c << 4);
      }
    }
  }
  out.swap(bytes);
  return true;
}

bool write_bmp(std::FILE* file, const Framebuffer& fb, int x1, int y1, int x2, int y2, BmpPixels pixels,
               const Palette& palette) {
  std::vector<std::uint8_t> bytes;
  if (!encode_bmp(fb, x1, y1, x2, y2, pixels, palette, bytes)) return false;
  // The flush brings out errors that buffered writing would hide; the file stays open for the
  // caller.
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}

}  // namespace platform
