/*
 * Gives Display its default pause: the calling thread really sleeps.
 */
#include "platform/display.h"

#include <chrono>
#include <thread>

namespace platform {

void Display::pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
