/*
 * Shows the framebuffer in an SDL window and turns SDL's input into the program's own events. A
 * frame goes from colour indices through the palette table into a pixel buffer, then a texture,
 * then the window; the buffer is kept so that the window can be redrawn without a new frame. Keys
 * take two routes: those that type text wait for the text event that follows, the others are
 * reported on the key press. Opening must succeed before any other use, and the factory hands out
 * only displays that were opened.
 */
#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/keys.h"

namespace platform {

namespace {

constexpr int audio_rate = 22050;  // samples per second

// The PC key of an SDL scan code; PcKey::none for keys the program does not use.
// The keypad's cursor keys count as cursor keys when Num Lock is off.
PcKey pc_key_of(SDL_Scancode sc, bool num_lock) {
  // Both sets list the letters in alphabetical order, so the distance from A is the PcKey value: C
  // gives 2.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<PcKey>(sc - SDL_SCANCODE_A);
  // SDL also puts 0 after 9, so the key 0 has distance 9 and becomes PcKey(35).
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
    return static_cast<PcKey>(static_cast<int>(PcKey::digit_1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<PcKey>(static_cast<int>(PcKey::f1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_MINUS: return PcKey::minus;
    case SDL_SCANCODE_EQUALS: return PcKey::equals;
    case SDL_SCANCODE_LEFTBRACKET: return PcKey::left_bracket;
    case SDL_SCANCODE_RIGHTBRACKET: return PcKey::right_bracket;
    case SDL_SCANCODE_SEMICOLON: return PcKey::semicolon;
    case SDL_SCANCODE_APOSTROPHE: return PcKey::apostrophe;
    case SDL_SCANCODE_GRAVE: return PcKey::grave;
    case SDL_SCANCODE_BACKSLASH: return PcKey::backslash;
    case SDL_SCANCODE_COMMA: return PcKey::comma;
    case SDL_SCANCODE_PERIOD: return PcKey::period;
    case SDL_SCANCODE_SLASH: return PcKey::slash;
    case SDL_SCANCODE_SPACE: return PcKey::space;
    case SDL_SCANCODE_ESCAPE: return PcKey::escape;
    case SDL_SCANCODE_BACKSPACE: return PcKey::backspace;
    case SDL_SCANCODE_TAB: return PcKey::tab;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return PcKey::enter;
    case SDL_SCANCODE_HOME: return PcKey::home;
    case SDL_SCANCODE_UP: return PcKey::up;
    case SDL_SCANCODE_PAGEUP: return PcKey::page_up;
    case SDL_SCANCODE_LEFT: return PcKey::left;
    case SDL_SCANCODE_RIGHT: return PcKey::right;
    case SDL_SCANCODE_END: return PcKey::end;
    case SDL_SCANCODE_DOWN: return PcKey::down;
    case SDL_SCANCODE_PAGEDOWN: return PcKey::page_down;
    case SDL_SCANCODE_INSERT: return PcKey::insert;
    case SDL_SCANCODE_DELETE: return PcKey::del;
    case SDL_SCANCODE_KP_MINUS: return PcKey::keypad_minus;
    case SDL_SCANCODE_KP_PLUS: return PcKey::keypad_plus;
    case SDL_SCANCODE_KP_MULTIPLY: return PcKey::keypad_star;
    case SDL_SCANCODE_KP_DIVIDE: return PcKey::slash;
    default: break;
  }
  // With Num Lock on these keys fall through to none; their digits then arrive as text input alone
  // and get their key from key_for_character.
  if (!num_lock) {
    switch (sc) {
      case SDL_SCANCODE_KP_7: return PcKey::home;
      case SDL_SCANCODE_KP_8: return PcKey::up;
      case SDL_SCANCODE_KP_9: return PcKey::page_up;
      case SDL_SCANCODE_KP_4: return PcKey::left;
      case SDL_SCANCODE_KP_6: return PcKey::right;
      case SDL_SCANCODE_KP_1: return PcKey::end;
      case SDL_SCANCODE_KP_2: return PcKey::down;
      case SDL_SCANCODE_KP_3: return PcKey::page_down;
      case SDL_SCANCODE_KP_0: return PcKey::insert;
      case SDL_SCANCODE_KP_PERIOD: return PcKey::del;
      default: break;
    }
  }
  return PcKey::none;
}

// The two Shift keys keep separate bits, while left and right Ctrl, and left and right Alt, share
// one each.
std::uint16_t shift_bits(SDL_Keymod mod) {
  std::uint16_t bits = 0;
  if (mod & KMOD_RSHIFT) bits |= shift::right_shift;
  if (mod & KMOD_LSHIFT) bits |= shift::left_shift;
  if (mod & KMOD_CTRL) bits |= shift::ctrl;
  if (mod & KMOD_ALT) bits |= shift::alt;
  return bits;
}

// Keys whose character comes with the text-input event that follows them
// (so that the keyboard layout decides it), when neither Ctrl nor Alt is held.
bool types_text(PcKey k) {
  // Relies on the order of PcKey: the characters run from a to space, and escape, backspace, tab
  // and enter follow after that. The latter produce no text event and must not wait for one.
  const int i = static_cast<int>(k);
  return (i >= 0 && i <= static_cast<int>(PcKey::space)) || k == PcKey::keypad_minus || k == PcKey::keypad_plus ||
         k == PcKey::keypad_star;
}

}  // namespace

bool is_screen_video_driver(const std::string& driver) {
  return driver != "offscreen" && driver != "dummy";
}

namespace {

class SdlDisplay : public Display {
 public:
  // Also runs after an open that failed half way, hence the tests. The texture goes before its
  // renderer, the renderer before its window, and SDL itself last.
  ~SdlDisplay() override {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool open(std::string& error) {
    // Sound is left out here and started separately, so a machine without audio still gets its
    // window.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = SDL_GetError();
      return false;
    }
    // Without a screen SDL falls back on drivers that draw into memory and never
    // deliver a key: the program would wait for ever with no window. The
    // program's own headless display (KORVALIN_DISPLAY=headless) is the way to
    // run without a screen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !is_screen_video_driver(driver)) {
      error = std::string("no screen to open a window on (SDL video driver '") + (driver ? driver : "none") +
              "'); set DISPLAY, or KORVALIN_DISPLAY=headless for the headless display";
      return false;
    }
    const int scale = initial_scale();
    window_ = SDL_CreateWindow("Korvalin-PC", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Framebuffer::width * scale,
                               Framebuffer::height * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, Framebuffer::width, Framebuffer::height);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer, software drawing is tried before giving up.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = SDL_GetError();
      return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before that call.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A logical size with whole-number scaling: the picture stays sharp, and SDL
    // reports mouse positions in framebuffer pixels.
    SDL_RenderSetLogicalSize(renderer_, Framebuffer::width, Framebuffer::height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, Framebuffer::width,
                                 Framebuffer::height);
    if (!texture_) {
      error = SDL_GetError();
      return false;
    }
    // Opaque black, so a redraw asked for before the first frame shows a black picture.
    pixels_.assign(static_cast<std::size_t>(Framebuffer::width) * Framebuffer::height, 0xFF000000u);
    // No frame is known yet, so this only fills the colour table.
    set_palette(standard_palette());
    open_audio();
    // Character keys are reported only through text events, which SDL sends while text input is
    // on.
    SDL_StartTextInput();
    return true;
  }

  void present(const Framebuffer& frame) override {
    // Only the address is kept, and a palette change reads the frame again through it, so the
    // framebuffer must outlive its use here.
    frame_ = &frame;
    const std::uint8_t* src = frame.data();
    // The mask keeps each index within the 16 colours of the table.
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = argb_[src[i] & 15];
    draw();
  }

  // Waits for one event the program understands and passes over the others. A timeout of zero or
  // less empties SDL's queue without waiting.
  bool next_event(Event& out, int timeout_ms) override {
    const Uint32 deadline = SDL_GetTicks() + static_cast<Uint32>(std::max(timeout_ms, 0));
    for (;;) {
      SDL_Event e;
      // Computed anew after each ignored event so that these do not prolong the wait: with a
      // timeout of 50 ms, one ignored at 30 ms leaves 20. The unsigned difference stays right when
      // the tick counter wraps.
      const int remaining = static_cast<int>(deadline - SDL_GetTicks());
      const bool got = timeout_ms > 0 && remaining > 0 ? SDL_WaitEventTimeout(&e, remaining) == 1
                                                       : SDL_PollEvent(&e) == 1;
      if (!got) return false;
      if (translate(e, out)) return true;
    }
  }

  std::uint16_t shift_state() override { return shift_bits(SDL_GetModState()); }

  // Packs each colour as opaque ARGB, so red 170 alone gives 0xFFAA0000. The buffer holds finished
  // colours rather than indices, so the last frame has to be converted again for a change to show.
  void set_palette(const Palette& palette) override {
    for (std::size_t i = 0; i < 16; ++i)
      argb_[i] = 0xFF000000u | (static_cast<Uint32>(palette[i].red) << 16) |
                 (static_cast<Uint32>(palette[i].green) << 8) | palette[i].blue;
    if (frame_) present(*frame_);
  }

  void set_pointer_visible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  void warp_pointer(int x, int y) override {
    int wx = 0, wy = 0;
    // Undoes the logical scaling, since SDL moves the pointer in window coordinates, not
    // framebuffer pixels.
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  int mouse_buttons() override { return 3; }

  // Queues a square wave and returns without waiting for it to end. For 1000 Hz and 100 ms that is
  // 2205 samples, with the sign changing every 22050 / 2000 = 11 samples.
  void beep(int frequency_hz, int duration_ms) override {
    if (!audio_ || frequency_hz <= 0 || duration_ms <= 0) return;
    const int samples = audio_rate * duration_ms / 1000;
    // Above 11025 Hz the division gives 0, which would then be a divisor in the loop; 1 is the
    // shortest possible half period.
    const int half_period = std::max(1, audio_rate / (2 * frequency_hz));
    std::vector<Sint16> wave(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) wave[static_cast<std::size_t>(i)] = (i / half_period) % 2 ? -6000 : 6000;
    // A new beep replaces what is left of the previous one instead of queueing behind it.
    SDL_ClearQueuedAudio(audio_);
    SDL_QueueAudio(audio_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(Sint16)));
    // SDL opens audio devices paused, so nothing sounds before this call.
    SDL_PauseAudioDevice(audio_, 0);
  }

  std::uint32_t ticks_ms() override { return SDL_GetTicks(); }

 private:
  static int initial_scale() {
    if (const char* s = std::getenv("KORVALIN_SCALE")) {
      // Text that is not a number gives 0 and, like anything outside 1 to 8, falls through to the
      // automatic choice.
      const int n = std::atoi(s);
      if (n >= 1 && n <= 8) return n;
    }
    SDL_Rect usable;
    // The picture is doubled only when the first screen has room for it beside panels and docks.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * Framebuffer::width &&
        usable.h >= 2 * Framebuffer::height)
      return 2;
    return 1;
  }

  void open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound: the beep stays silent
    SDL_AudioSpec want{};
    want.freq = audio_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    // No callback is set, which lets the beep queue its samples. Allowing no changes makes SDL
    // convert to the hardware's format, so the rate used in the beep holds. On failure the device
    // is 0 and the beep does nothing.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }

  // Works from the converted pixels alone, so window events can call it at any time after opening.
  // Clearing first paints the borders that whole-number scaling leaves around the picture.
  void draw() {
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), Framebuffer::width * static_cast<int>(sizeof(Uint32)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // The pointer can be over the border around the picture, where logical positions fall outside
  // the framebuffer.
  static int clamp_x(int x) { return std::clamp(x, 0, Framebuffer::width - 1); }
  static int clamp_y(int y) { return std::clamp(y, 0, Framebuffer::height - 1); }

  static unsigned button_bit(Uint8 b) {
    switch (b) {
      case SDL_BUTTON_LEFT: return mouse::left;
      case SDL_BUTTON_RIGHT: return mouse::right;
      case SDL_BUTTON_MIDDLE: return mouse::middle;
      // Further buttons, such as side buttons, give 0 and their events are dropped.
      default: return 0;
    }
  }

  // One SDL event as a program event; false for events the program does not see.
  bool translate(const SDL_Event& e, Event& out) {
    switch (e.type) {
      case SDL_QUIT:
        out = Event{};
        out.type = EventType::quit;
        return true;
      case SDL_WINDOWEVENT:
        // The window's content may be lost or have a new size, so the last picture is drawn again;
        // the program itself is told nothing.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) draw();
        return false;
      case SDL_KEYDOWN: {
        const SDL_Keymod mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
        const PcKey k = pc_key_of(e.key.keysym.scancode, mod & KMOD_NUM);
        // A new key press ends whatever the previous one left open, so a key that never produced
        // text cannot lend its scan code to a later character.
        pending_text_ = KeyEvent{};
        suppress_text_ = false;
        if (k == PcKey::none) return false;
        const std::uint16_t bits = shift_bits(mod);
        const KeyEvent key = compose_key(k, bits);
        // The combination reports nothing on a PC keyboard, such as Ctrl+1.
        if (key.scan == 0) return false;
        if (types_text(k) && !(bits & (shift::ctrl | shift::alt))) {
          pending_text_ = key;  // the character follows with the text input
          return false;
        }
        // With Ctrl or Alt the key is complete now; text the system still makes of it is dropped.
        suppress_text_ = types_text(k);
        out = Event{};
        out.type = EventType::key;
        out.key = key;
        return true;
      }
      case SDL_TEXTINPUT: {
        if (suppress_text_) {
          suppress_text_ = false;
          return false;
        }
        const unsigned char c = static_cast<unsigned char>(e.text.text[0]);
        // The first byte must be ASCII and the second the terminating zero, so longer input, as
        // from an input method, is dropped whole.
        if (c == 0 || c >= 128 || e.text.text[1] != 0) return false;  // ASCII only
        // The waiting key supplies scan code and shift bits, the text supplies the character: on a
        // German layout the key in the US Y position reports that key's scan code with "z". Text
        // without a waiting key, such as a keypad digit, gets the key that would type it.
        KeyEvent key = pending_text_.scan ? pending_text_ : key_for_character(c);
        key.character = c;
        // Each key press serves one text event; further text finds its key by character.
        pending_text_ = KeyEvent{};
        out = Event{};
        out.type = EventType::key;
        out.key = key;
        return true;
      }
      case SDL_MOUSEMOTION:
        out = Event{};
        out.type = EventType::mouse_move;
        out.x = clamp_x(e.motion.x);
        out.y = clamp_y(e.motion.y);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const unsigned bit = button_bit(e.button.button);
        if (!bit) return false;
        out = Event{};
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::mouse_press : EventType::mouse_release;
        out.x = clamp_x(e.button.x);
        out.y = clamp_y(e.button.y);
        out.button = bit;
        return true;
      }
      default:
        return false;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  std::vector<Uint32> pixels_;
  Uint32 argb_[16] = {};
  // Not owned; null until the first frame is presented.
  const Framebuffer* frame_ = nullptr;
  KeyEvent pending_text_;
  bool suppress_text_ = false;
};

}  // namespace

std::unique_ptr<Display> create_sdl_display(std::string& error) {
  auto display = std::make_unique<SdlDisplay>();
  // A display that failed to open is destroyed here, which releases whatever it had already
  // created; `error` holds the reason.
  if (!display->open(error)) return nullptr;
  return display;
}

}  // namespace platform
