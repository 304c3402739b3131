// PNG pictures of a framebuffer (16-colour palette images), for screenshots of
// scripted runs and for looking at screens drawn in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/framebuffer.h"

namespace platform {

// The framebuffer as PNG bytes; empty when encoding failed.
std::vector<std::uint8_t> encode_png(const Framebuffer& fb, const Palette& palette = standard_palette());

// Writes the framebuffer as a PNG file. False when the file cannot be written
// (nothing is left behind then).
bool write_png(const std::string& path, const Framebuffer& fb, const Palette& palette = standard_palette());

}  // namespace platform
