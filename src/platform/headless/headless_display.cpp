/*
 * Plays a queue of prepared input steps to the program in place of a real screen, keyboard and
 * mouse. The push functions append steps, singly or from a script. next_event() takes them from
 * the front, carries out waits, screenshots and actions on the spot, and returns at the next key
 * or mouse step. present() only remembers which framebuffer was shown; a screenshot step later
 * reads it with the palette then set. An empty queue is reported as quit, so steps must be queued
 * before the program asks for them.
 */
#include "platform/headless/headless_display.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/keys.h"
#include "platform/png_writer.h"

namespace platform {

void HeadlessDisplay::push_key(const KeyEvent& key) {
  Step s;
  s.event.type = EventType::key;
  s.event.key = key;
  steps_.push_back(std::move(s));
}

bool HeadlessDisplay::push_key(std::string_view name) {
  KeyEvent k;
  if (!key_from_name(name, k)) return false;
  push_key(k);
  return true;
}

bool HeadlessDisplay::push_text(std::string_view text) {
  // Keys are gathered here first, so a bad character late in the text leaves steps_ untouched.
  std::vector<KeyEvent> keys;
  for (unsigned char c : text) {
    const KeyEvent k = key_for_character(c);
    if (k.scan == 0) return false;
    keys.push_back(k);
  }
  for (const KeyEvent& k : keys) push_key(k);
  return true;
}

void HeadlessDisplay::push_mouse(EventType type, int x, int y, unsigned button) {
  Step s;
  s.event.type = type;
  s.event.x = x;
  s.event.y = y;
  s.event.button = button;
  steps_.push_back(std::move(s));
}

void HeadlessDisplay::push_move(int x, int y) { push_mouse(EventType::mouse_move, x, y, 0); }

void HeadlessDisplay::push_press(int x, int y, unsigned button) { push_mouse(EventType::mouse_press, x, y, button); }

void HeadlessDisplay::push_release(int x, int y, unsigned button) {
  push_mouse(EventType::mouse_release, x, y, button);
}

// Two steps, handed out by separate next_event() calls, so the program can see the button held in
// between.
void HeadlessDisplay::push_click(int x, int y, unsigned button) {
  push_press(x, y, button);
  push_release(x, y, button);
}

void HeadlessDisplay::push_wait(int ms) {
  Step s;
  s.kind = Step::Kind::wait;
  s.ms = ms;
  steps_.push_back(std::move(s));
}

void HeadlessDisplay::push_shot(std::string path) {
  Step s;
  s.kind = Step::Kind::shot;
  s.path = std::move(path);
  steps_.push_back(std::move(s));
}

void HeadlessDisplay::push_action(std::function<void()> action) {
  Step s;
  s.kind = Step::Kind::action;
  s.action = std::move(action);
  steps_.push_back(std::move(s));
}

void HeadlessDisplay::present(const Framebuffer& frame) {
  // Keeps a pointer, not a copy: the framebuffer must outlive its use here, and a shot writes the
  // pixels it holds when the shot step runs.
  frame_ = &frame;
  ++presents_;
}

bool HeadlessDisplay::next_event(Event& out, int) {
  // One call may run several steps: with wait 100, shot, key a queued, it advances the clock by
  // 100, writes the picture and returns the key.
  while (!steps_.empty()) {
    Step s = std::move(steps_.front());
    // The step leaves the queue before it runs, so an action may queue more steps; they go behind
    // those already waiting.
    steps_.pop_front();
    switch (s.kind) {
      case Step::Kind::event:
        if (s.event.type != EventType::key) {
          pointer_x_ = s.event.x;
          pointer_y_ = s.event.y;
        }
        out = s.event;
        return true;
      case Step::Kind::wait:
        clock_ms_ += static_cast<std::uint32_t>(s.ms);
        break;
      case Step::Kind::shot:
        take_shot(s.path);
        break;
      case Step::Kind::action:
        // Calling an empty std::function would throw, so an empty action is passed over.
        if (s.action) s.action();
        break;
    }
  }
  // Returned on each call while the queue is empty. After this event input.cpp reads no more from
  // the display until attach_display() resets its state.
  out = Event{};
  out.type = EventType::quit;
  return true;
}

void HeadlessDisplay::warp_pointer(int x, int y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

void HeadlessDisplay::beep(int, int) { ++beeps_; }

void HeadlessDisplay::take_shot(const std::string& path) {
  // Stands in when a shot is due before anything was presented.
  static const Framebuffer blank;
  if (write_png(path, frame_ ? *frame_ : blank, palette_)) {
    shots_.push_back(path);
  } else {
    // A failed write does not stop the run; tests find it through shot_failures().
    shot_failures_.push_back(path);
    std::fprintf(stderr, "korvalin: cannot write the screenshot '%s'\n", path.c_str());
  }
}

// --- scripts ----------------------------------------------------------------

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first word of `s`.
std::string_view next_word(std::string_view& s) {
  s = trim(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
  std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  return w;
}

// The whole word must be a number that fits an int: "12" passes, while "12x", "+5" and "" fail.
// `out` may have changed even on failure, as with "12x".
bool parse_int(std::string_view w, int& out) {
  if (w.empty()) return false;
  const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
  return r.ec == std::errc{} && r.ptr == w.data() + w.size();
}

bool parse_button(std::string_view w, unsigned& out) {
  // A missing word means the left button, so "click 10 20" is complete.
  if (w.empty() || w == "left") out = mouse::left;
  else if (w == "right") out = mouse::right;
  else if (w == "middle") out = mouse::middle;
  else return false;
  return true;
}

}  // namespace

bool HeadlessDisplay::push_script(std::string_view text, std::string& error, const std::string& base_dir) {
  HeadlessDisplay parsed;  // collects the steps, committed only when every line is good
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // The last line may lack a newline; eol + 1 would then wrap to 0, remove nothing and loop
    // forever.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Counted before blank lines and # lines are skipped, so error messages match the line numbers
    // of the script.
    ++line_number;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return false;
    };
    std::string_view rest = trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    const std::string command(next_word(rest));
    if (command == "key") {
      if (trim(rest).empty()) return fail("key needs a name");
      // One line may name several keys: "key alt+f x enter" queues three.
      while (!trim(rest).empty()) {
        const std::string name(next_word(rest));
        if (!parsed.push_key(name)) return fail("unknown key '" + name + "'");
      }
    } else if (command == "text") {
      // The text is everything after one separating blank, so it may hold blanks.
      std::string_view t = line.substr(line.find("text") + 4);
      // Only one blank goes: "text  hi" with two blanks types " hi". Blanks at the end are typed
      // too.
      if (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && t.back() == '\r') t.remove_suffix(1);
      if (!parsed.push_text(t)) return fail("text holds a character no key types");
    } else if (command == "move" || command == "press" || command == "release" || command == "click") {
      int x = 0, y = 0;
      unsigned button = mouse::left;
      // Declarators are initialized left to right, so the words arrive as X, Y, button.
      const std::string_view wx = next_word(rest), wy = next_word(rest), wb = next_word(rest);
      if (!parse_int(wx, x) || !parse_int(wy, y)) return fail(command + " needs X and Y");
      // A move takes no button, so a third word is an error there.
      if (command == "move" ? !wb.empty() : !parse_button(wb, button))
        return fail("unknown button '" + std::string(wb) + "'");
      if (!trim(rest).empty()) return fail("too many words");
      if (command == "move") parsed.push_move(x, y);
      else if (command == "press") parsed.push_press(x, y, button);
      else if (command == "release") parsed.push_release(x, y, button);
      else parsed.push_click(x, y, button);
    } else if (command == "wait") {
      int ms = 0;
      if (!parse_int(next_word(rest), ms) || ms < 0) return fail("wait needs a time in milliseconds");
      parsed.push_wait(ms);
    } else if (command == "shot") {
      const std::string_view p = trim(rest);
      if (p.empty()) return fail("shot needs a file name");
      std::filesystem::path path{std::string(p)};
      // With base_dir "out", "shot a.png" writes out/a.png; an absolute path stays as given.
      if (path.is_relative() && !base_dir.empty()) path = std::filesystem::path(base_dir) / path;
      parsed.push_shot(path.string());
    } else {
      return fail("unknown command '" + command + "'");
    }
  }
  // Script steps go behind those already queued.
  for (Step& s : parsed.steps_) steps_.push_back(std::move(s));
  return true;
}

}  // namespace platform
