/*
 * Recognises two keys by scan code together with an empty character and runs their actions at
 * once; handle_hot_key's result tells a caller's input loop whether the key is used up.
 */
#include "ui/hot_keys.h"

#include "platform/input.h"
#include "platform/scan_codes.h"
#include "ui/help.h"

namespace ui {

namespace {
std::function<void()>& dump_function() {
  static std::function<void()> f;
  return f;
}
}  // namespace

bool is_help_key(const platform::KeyEvent& key) { return key.scan == platform::scan::f1 && key.character == 0; }

bool is_screen_dump_key(const platform::KeyEvent& key) {
  return key.scan == platform::scan::alt_p && key.character == 0;
}

void set_screen_dump(std::function<void()> dump) { dump_function() = std::move(dump); }

void run_screen_dump() {
  // With no dump installed Alt+P does nothing, yet handle_hot_key still reports it as handled.
  if (dump_function()) dump_function()();
}

bool handle_hot_key(const platform::KeyEvent& key) {
  if (is_help_key(key)) {
    help(help_context());
    return true;
  }
  if (is_screen_dump_key(key)) {
    run_screen_dump();
    return true;
  }
  return false;
}

}  // namespace ui
