#include "platform/framebuffer.h"

#include <algorithm>

namespace platform {

Framebuffer::Framebuffer() : pixels_(static_cast<std::size_t>(width) * height, 0) {
  state_.fill_pattern.fill(0xFF);
}

void Framebuffer::reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  state_ = DrawingState{};
  state_.fill_pattern.fill(0xFF);
  ++generation_;
}

}  // namespace platform
