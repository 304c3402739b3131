// Uncompressed Windows BMP pictures with 4 bits per pixel (BITMAPINFOHEADER, a
// 16-entry colour table) of a framebuffer rectangle: the screen dump's format.
//
// Layout (little-endian): "BM", file size, 0, 0, pixel offset 118; header size 40,
// width, height, 1 plane, 4 bits, no compression, image size, resolution 0, 0,
// 16 colours used, 16 important; the palette as blue, green, red, 0; then the
// rows from the bottom up, two pixels a byte (the first in the high nibble), each
// row padded with zero bytes to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/colours.h"
#include "platform/framebuffer.h"

namespace platform {

enum class BmpPixels {
  screen = 0,  // the colour numbers read back from the framebuffer
  blank = 2,   // every pixel colour 0
};

constexpr int bmp_header_size = 118;  // bytes before the pixel rows (54 of headers, 64 of palette)

// Bytes of one stored row: ((width + 1) / 2 + 3) rounded down to a multiple of 4.
int bmp_row_size(int width);

// The BMP of the rectangle (x1, y1)-(x2, y2), absolute and inclusive. False, with
// `out` untouched, for a width or height below 1, a width above 640 or a height
// above 480.
bool encode_bmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, BmpPixels pixels, const Palette& palette,
                std::vector<std::uint8_t>& out);

// Writes the BMP of the rectangle to an open file. False when the rectangle is
// refused or the file cannot take the bytes.
bool write_bmp(std::FILE* file, const Framebuffer& fb, int x1, int y1, int x2, int y2, BmpPixels pixels,
               const Palette& palette);

}  // namespace platform
