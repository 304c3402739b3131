/*
 * Encodes a framebuffer in memory as a colour-mapped PNG and writes the bytes to disk as a second
 * step. Because encoding finishes before the file is opened, an encoding failure leaves an
 * existing file untouched.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The simplified libpng interface with an 8-bit colour-mapped image: each pixel
// byte is an index into a 16-entry RGB colour map.
png_image make_image() {
  png_image image;
  // libpng requires the whole structure zeroed, its opaque pointer included, before the version is
  // set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = Framebuffer::width;
  image.height = Framebuffer::height;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  return image;
}

// Red, green, blue is the order the image format asks for; 16 entries make 48 bytes.
std::vector<png_byte> colour_map(const Palette& palette) {
  std::vector<png_byte> map;
  for (const Rgb& c : palette) {
    map.push_back(c.red);
    map.push_back(c.green);
    map.push_back(c.blue);
  }
  return map;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Framebuffer& fb, const Palette& palette) {
  png_image image = make_image();
  const std::vector<png_byte> map = colour_map(palette);
  png_alloc_size_t size = 0;
  // With a null buffer libpng only computes the size needed; the second call then writes into a
  // buffer of that size. The row stride equals the width because each pixel is one byte.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, fb.data(), Framebuffer::width, map.data())) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, fb.data(), Framebuffer::width, map.data())) return {};
  bytes.resize(size);
  return bytes;
}

bool write_png(const std::string& path, const Framebuffer& fb, const Palette& palette) {
  const std::vector<std::uint8_t> bytes = encode_png(fb, palette);
  if (bytes.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write; it can
  // also report a failure of the last buffered data.
  if (std::fclose(f) != 0 || !ok) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
