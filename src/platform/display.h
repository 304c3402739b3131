// A display backend: shows the framebuffer and delivers keyboard and mouse input.
// The SDL window and the headless display used by tests and scripts implement it.
#pragma once

#include <cstdint>

#include "platform/colours.h"
#include "platform/events.h"
#include "platform/framebuffer.h"

namespace platform {

class Display {
 public:
  virtual ~Display() = default;

  // Shows the frame (the backend may keep a pointer to it until the next call).
  virtual void present(const Framebuffer& frame) = 0;
  // The next input event, waiting up to `timeout_ms` for one (0: do not wait).
  // False when none came in that time.
  virtual bool next_event(Event& out, int timeout_ms) = 0;
  // Shift bits (shift::*) of the modifier keys held now.
  virtual std::uint16_t shift_state() = 0;

  // The colours the sixteen colour numbers are shown in.
  virtual void set_palette(const Palette& palette) = 0;
  virtual void set_pointer_visible(bool visible) = 0;
  // Moves the pointer to a framebuffer position.
  virtual void warp_pointer(int x, int y) = 0;
  // Number of mouse buttons; 0 when there is no mouse.
  virtual int mouse_buttons() = 0;

  // A tone; silent where there is no sound.
  virtual void beep(int frequency_hz, int duration_ms) = 0;
  // Milliseconds since an arbitrary start.
  virtual std::uint32_t ticks_ms() = 0;
  // Waits `ms` milliseconds with the frame shown. A real screen sleeps; a
  // backend with a virtual clock may return at once.
  virtual void pause(int ms);
};

}  // namespace platform
