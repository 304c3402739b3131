// A display without a window, for tests and scripted runs: input comes from a
// queue of steps (keys, mouse moves, presses and releases, waits, screenshots,
// test actions) filled by the test or read from a script file; when the queue is
// used up the display reports that the input has ended. Time is virtual: it
// advances only by scripted waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace platform {

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay() = default;

  // --- the queue ---
  void push_key(const KeyEvent& key);
  // Queues the key named `name` (see key_from_name); false for an unknown name.
  bool push_key(std::string_view name);
  // Queues the keys that type `text`; false (and nothing queued) when a character cannot be typed.
  bool push_text(std::string_view text);
  void push_move(int x, int y);
  void push_press(int x, int y, unsigned button = mouse::left);
  void push_release(int x, int y, unsigned button = mouse::left);
  void push_click(int x, int y, unsigned button = mouse::left);  // press and release
  void push_wait(int ms);
  // Writes the frame on the screen at that point as PNG.
  void push_shot(std::string path);
  // Runs `action` when the program reaches this point of the input (tests look
  // at the screen or the program state there).
  void push_action(std::function<void()> action);
  // Queues the commands of a script (see README); on a bad line returns false,
  // queues nothing and sets `error` to "line N: ...". Relative shot paths are
  // taken relative to `base_dir` when it is not empty.
  bool push_script(std::string_view text, std::string& error, const std::string& base_dir = "");
  bool pending() const { return !steps_.empty(); }

  // --- what happened ---
  const Framebuffer* last_frame() const { return frame_; }
  int present_count() const { return presents_; }
  int beep_count() const { return beeps_; }
  const Palette& palette() const { return palette_; }
  bool pointer_visible() const { return pointer_visible_; }
  const std::vector<std::string>& shots_written() const { return shots_; }
  const std::vector<std::string>& shot_failures() const { return shot_failures_; }
  void set_shift_state(std::uint16_t bits) { shift_ = bits; }
  void set_mouse_buttons(int n) { buttons_ = n; }

  // --- Display ---
  void present(const Framebuffer& frame) override;
  bool next_event(Event& out, int timeout_ms) override;
  std::uint16_t shift_state() override { return shift_; }
  void set_palette(const Palette& palette) override { palette_ = palette; }
  void set_pointer_visible(bool visible) override { pointer_visible_ = visible; }
  void warp_pointer(int x, int y) override;
  int mouse_buttons() override { return buttons_; }
  void beep(int frequency_hz, int duration_ms) override;
  std::uint32_t ticks_ms() override { return clock_ms_; }
  // The clock is virtual and advances only by scripted waits: no wait.
  void pause(int /*ms*/) override {}

 private:
  struct Step {
    enum class Kind { event, wait, shot, action } kind = Kind::event;
    Event event;
    int ms = 0;
    std::string path;
    std::function<void()> action;
  };
  void take_shot(const std::string& path);
  // Queues one mouse event at (x, y).
  void push_mouse(EventType type, int x, int y, unsigned button);

  std::deque<Step> steps_;
  const Framebuffer* frame_ = nullptr;
  Palette palette_ = standard_palette();
  int presents_ = 0;
  int beeps_ = 0;
  int buttons_ = 2;
  bool pointer_visible_ = false;
  std::uint16_t shift_ = 0;
  std::uint32_t clock_ms_ = 0;
  int pointer_x_ = 0, pointer_y_ = 0;
  std::vector<std::string> shots_;
  std::vector<std::string> shot_failures_;
};

}  // namespace platform
