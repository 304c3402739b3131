// Drawing speed of the framebuffer: a full-screen redraw of bars, lines and
// text as a busy screen needs, and the two picture writers.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/bmp_writer.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"

namespace {

using namespace platform;

// Measures drawing into an in-memory Framebuffer and turning the finished picture into file bytes.
// The busy screen serves twice: as the timed work of one benchmark, and as the untimed preparation
// of the two encoders, which therefore work on the same image. Every benchmark owns its
// framebuffer and sets it up before the state loop, so only the loop body counts.
void draw_busy_screen(Framebuffer& fb) {
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, 0, max_x, 11);
  set_fill_style(fb, FillStyle::solid, colour::black);
  bar(fb, 1, 12, 512, 467);
  set_colour(fb, colour::yellow);
  // The product modulo 400 scatters the heights without a random generator: x = 1 gives 319, a
  // line from y = 148 down to 467. Tops stay within 68 to 467, inside the black bar.
  for (int x = 1; x <= 512; ++x) line(fb, x, 467 - (x * 7919) % 400, x, 467);
  set_colour(fb, colour::white);
  for (int row = 0; row < 50; ++row) out_text_xy(fb, 520, 14 + 9 * row, "LENGTH: 4096 CH");
}

void BM_BusyScreen(benchmark::State& state) {
  Framebuffer fb;
  for (auto _ : state) {
    draw_busy_screen(fb);
    benchmark::DoNotOptimize(fb.data());
  }
}
BENCHMARK(BM_BusyScreen);

void BM_StrokedTitle(benchmark::State& state) {
  Framebuffer fb;
  set_text_style(fb, Font::stroked, TextDirection::horizontal, 6);
  set_text_justify(fb, HorizontalJustify::centre, VerticalJustify::bottom);
  for (auto _ : state) {
    out_text_xy(fb, 256, 130, "Korvalin-PC");
    benchmark::DoNotOptimize(fb.data());
  }
}
BENCHMARK(BM_StrokedTitle);

void BM_EncodeBmp(benchmark::State& state) {
  Framebuffer fb;
  draw_busy_screen(fb);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    encode_bmp(fb, 0, 0, max_x, max_y, BmpPixels::screen, standard_palette(), out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_EncodeBmp);

void BM_EncodePng(benchmark::State& state) {
  Framebuffer fb;
  draw_busy_screen(fb);
  for (auto _ : state) benchmark::DoNotOptimize(encode_png(fb));
}
BENCHMARK(BM_EncodePng);

}  // namespace
