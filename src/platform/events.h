// Input as the program sees it: keys as the PC keyboard BIOS reports them (scan
// code, character, shift state) and mouse events in framebuffer coordinates.
#pragma once

#include <cstdint>

namespace platform {

// Shift-state bits of the keyboard BIOS.
namespace shift {
constexpr std::uint16_t right_shift = 0x01;
constexpr std::uint16_t left_shift = 0x02;
constexpr std::uint16_t ctrl = 0x04;
constexpr std::uint16_t alt = 0x08;
constexpr std::uint16_t any_shift = right_shift | left_shift;
constexpr std::uint16_t modifiers = right_shift | left_shift | ctrl | alt;
}  // namespace shift

// One key stroke. `character` is 0 for an extended key (function keys, arrows,
// Alt combinations), which is then told apart by its scan code alone.
struct KeyEvent {
  std::uint8_t scan = 0;
  std::uint8_t character = 0;
  std::uint16_t shift = 0;  // shift bits held when the key was pressed
  bool operator==(const KeyEvent& o) const { return scan == o.scan && character == o.character; }
  bool is_extended() const { return character == 0; }
};

// Mouse buttons as bits.
namespace mouse {
constexpr unsigned left = 1;
constexpr unsigned right = 2;
constexpr unsigned middle = 4;
}  // namespace mouse

enum class EventType {
  key,
  mouse_move,
  mouse_press,
  mouse_release,
  quit,  // the window was closed or the scripted input has ended
};

struct Event {
  EventType type = EventType::quit;
  KeyEvent key;     // for EventType::key
  int x = 0, y = 0;  // pointer position in framebuffer pixels (mouse events)
  unsigned button = 0;  // the button pressed or released (one of mouse::*)
};

}  // namespace platform
