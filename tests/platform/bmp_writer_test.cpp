/*
 * Checks the encoder that turns a framebuffer rectangle into a 16-colour BMP, and the writer that
 * sends such an image to an open stream. Most tests go through bmp_of and compare raw bytes at
 * fixed offsets: 54 bytes of headers, then 16 palette entries of 4 bytes, then the pixel rows from
 * offset 118. Rectangles are given by two corners that both belong to the image. The last tests
 * cover rectangles that are refused and a device that takes no data.
 */
#include "platform/bmp_writer.h"

#include <gtest/gtest.h>

#include "platform/byte_order.h"

namespace platform {
namespace {

std::vector<std::uint8_t> bmp_of(const Framebuffer& fb, int x1, int y1, int x2, int y2,
                                 BmpPixels pixels = BmpPixels::screen, const Palette& palette = standard_palette()) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(encode_bmp(fb, x1, y1, x2, y2, pixels, palette, out));
  return out;
}

TEST(BmpWriter, RowSizeIsTwoPixelsPerBytePaddedToFourBytes) {
  // Half the width rounded up, then rounded up to a multiple of 4: 9 pixels need 5 bytes and take
  // 8, 17 need 9 and take 12.
  const std::pair<int, int> cases[] = {{1, 4}, {2, 4}, {7, 4}, {8, 4}, {9, 8}, {16, 8}, {17, 12}, {639, 320}, {640, 320}};
  for (auto [width, row] : cases) EXPECT_EQ(bmp_row_size(width), row) << width;
}

TEST(BmpWriter, FullScreenHeaderFields) {
  const Framebuffer fb;
  const auto b = bmp_of(fb, 0, 0, 639, 479);
  // 118 bytes before the pixels plus 480 rows of 320 bytes: 118 + 153600 = 153718.
  ASSERT_EQ(b.size(), 153718u);
  const std::uint8_t* p = b.data();
  EXPECT_EQ(p[0], 'B');
  EXPECT_EQ(p[1], 'M');
  EXPECT_EQ(u32le(p, 2), 153718u);
  EXPECT_EQ(u16le(p, 6), 0);
  EXPECT_EQ(u16le(p, 8), 0);
  EXPECT_EQ(u32le(p, 10), 118u);
  EXPECT_EQ(u32le(p, 14), 40u);
  EXPECT_EQ(i32le(p, 18), 640);
  EXPECT_EQ(i32le(p, 22), 480);
  EXPECT_EQ(u16le(p, 26), 1);
  EXPECT_EQ(u16le(p, 28), 4);
  EXPECT_EQ(u32le(p, 30), 0u);
  EXPECT_EQ(u32le(p, 34), 320u * 480u);
  EXPECT_EQ(u32le(p, 38), 0u);
  EXPECT_EQ(u32le(p, 42), 0u);
  EXPECT_EQ(u32le(p, 46), 16u);
  EXPECT_EQ(u32le(p, 50), 16u);
}

TEST(BmpWriter, PaletteIsStoredBlueGreenRedZeroInColourOrder) {
  // The three channels use separate value ranges, so a swapped channel or a shifted entry cannot
  // pass by chance.
  Palette palette{};
  for (int i = 0; i < 16; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i),
                                            static_cast<std::uint8_t>(200 + i)};
  const Framebuffer fb;
  const auto b = bmp_of(fb, 0, 0, 9, 9, BmpPixels::screen, palette);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[54 + 4 * i], 200 + i);  // blue
    EXPECT_EQ(b[55 + 4 * i], 100 + i);  // green
    EXPECT_EQ(b[56 + 4 * i], i);        // red
    EXPECT_EQ(b[57 + 4 * i], 0);
  }
  // The default palette in the file's own order: brown is (blue 0, green 84, red 168).
  const auto d = bmp_of(fb, 0, 0, 9, 9);
  EXPECT_EQ(d[54 + 4 * 6], 0);
  EXPECT_EQ(d[55 + 4 * 6], 84);
  EXPECT_EQ(d[56 + 4 * 6], 168);
  EXPECT_EQ(d[54 + 4 * 1], 168);  // blue
  EXPECT_EQ(d[56 + 4 * 1], 0);
}

TEST(BmpWriter, RowsRunFromTheBottomUpWithTheFirstPixelInTheHighNibble) {
  Framebuffer fb;
  // A 3 x 2 rectangle at (10, 20): top row 1 2 3, bottom row 4 5 6.
  const std::uint8_t top[3] = {1, 2, 3}, bottom[3] = {4, 5, 6};
  for (int i = 0; i < 3; ++i) {
    fb.set(10 + i, 20, top[i]);
    fb.set(10 + i, 21, bottom[i]);
  }
  fb.set(13, 21, 15);  // just outside: must not leak into the padding
  const auto b = bmp_of(fb, 10, 20, 12, 21);
  ASSERT_EQ(b.size(), 118u + 2 * 4);
  EXPECT_EQ(i32le(b.data(), 18), 3);
  EXPECT_EQ(i32le(b.data(), 22), 2);
  const std::vector<std::uint8_t> rows(b.begin() + 118, b.end());
  // Three pixels fill one and a half bytes; the spare low nibble and the two padding bytes are
  // zero. The lower screen row, y = 21, comes first.
  const std::vector<std::uint8_t> expected = {0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0};
  EXPECT_EQ(rows, expected);
}

TEST(BmpWriter, BlankModeWritesColourZeroEverywhere) {
  Framebuffer fb;
  // The screen holds colour 15 here, so zeros in the file prove that blank mode ignores the
  // screen. Eight pixels make exactly one 4-byte row.
  for (int x = 0; x < 8; ++x) fb.set(x, 0, 15);
  const auto b = bmp_of(fb, 0, 0, 7, 0, BmpPixels::blank);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 118, b.end()), std::vector<std::uint8_t>(4, 0));
}

TEST(BmpWriter, RefusesEmptyAndOversizedRectangles) {
  const Framebuffer fb;
  // In turn: right edge before left, bottom above top, one column too far, one row too far, and a
  // negative start.
  const int cases[][4] = {{5, 5, 4, 5}, {5, 5, 5, 4}, {0, 0, 640, 10}, {0, 0, 10, 480}, {-1, 0, 639, 0}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out = {42};
    EXPECT_FALSE(encode_bmp(fb, c[0], c[1], c[2], c[3], BmpPixels::screen, standard_palette(), out));
    EXPECT_EQ(out, std::vector<std::uint8_t>{42});  // untouched
  }
}

TEST(BmpWriter, WriteFailureIsReported) {
  // This device opens normally but fails each write for lack of space, so the error shows up only
  // once buffered data is really written out. The caller keeps ownership of the stream and closes
  // it.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  const Framebuffer fb;
  EXPECT_FALSE(write_bmp(full, fb, 0, 0, 639, 479, BmpPixels::screen, standard_palette()));
  std::fclose(full);
}

}  // namespace
}  // namespace platform
