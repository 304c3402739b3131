/*
 * Checks how queued presses, releases and keys turn into the state a polling program sees. Events
 * are taken in queue order: an unread key holds back the mouse events behind it, except while
 * waiting for a release. The tests also cover the end of input, pointer visibility, when frames
 * are presented, and the press counters.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "platform/scan_codes.h"

namespace platform {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attach_display(&display);
    screen().reset();
  }
  // The fixture's display dies with the test, so the global pointer to it is cleared first.
  void TearDown() override { attach_display(nullptr); }
  HeadlessDisplay display;
};

TEST_F(InputTest, APressAndItsReleaseAreSeenOneAfterTheOther) {
  // One click queues both a press and a release; the release stays in the queue until the program
  // waits for it, so a quick click cannot be missed.
  display.push_click(40, 5);
  EXPECT_EQ(mouse_state().buttons, mouse::left);
  EXPECT_EQ(mouse_state().buttons, mouse::left);  // polling again does not lose the press
  wait_buttons_released();
  EXPECT_EQ(mouse_state().buttons, 0u);
}

TEST_F(InputTest, AClickQueuedAfterAKeyIsSeenOnlyOnceTheKeyIsRead) {
  display.push_key("alt+f");
  display.push_click(100, 5);
  EXPECT_EQ(mouse_state().buttons, 0u);
  ASSERT_TRUE(key_available());
  // Peeking leaves the key in the queue, so the click behind it stays hidden until read_key.
  EXPECT_EQ(peek_key().scan, scan::alt_f);
  EXPECT_EQ(mouse_state().buttons, 0u);
  EXPECT_EQ(read_key().scan, scan::alt_f);
  EXPECT_EQ(mouse_state().buttons, mouse::left);
}

TEST_F(InputTest, KeysArrivingWhileWaitingForTheReleaseStayWaiting) {
  display.push_press(10, 10);
  display.push_key("x");
  display.push_release(10, 10);
  EXPECT_EQ(mouse_state().buttons, mouse::left);
  // The wait has to look past the key to find the release, yet must keep that key for later.
  wait_buttons_released();
  EXPECT_EQ(mouse_state().buttons, 0u);
  ASSERT_TRUE(key_available());
  EXPECT_EQ(read_key().character, 'x');
}

TEST_F(InputTest, EndedInputReadsAsEscapeWithNoButtonDown) {
  display.push_press(1, 1);
  EXPECT_EQ(mouse_state().buttons, mouse::left);
  EXPECT_FALSE(input_ended());
  display.push_key("q");
  wait_buttons_released();  // the release never comes: the end of the input lets go
  EXPECT_TRUE(input_ended() || key_available());
  EXPECT_EQ(read_key().character, 'q');  // keys queued before the end are still delivered
  EXPECT_TRUE(input_ended());
  EXPECT_EQ(mouse_state().buttons, 0u);
  // After the end a key is always reported, so a program looping for input gets Escape and can
  // leave.
  EXPECT_TRUE(key_available());
  EXPECT_EQ(peek_key().scan, scan::esc);
  EXPECT_EQ(read_key().character, 27);
}

TEST_F(InputTest, PointerVisibilityNestsLikeTheMouseDriver) {
  EXPECT_FALSE(pointer_visible());
  show_pointer();
  EXPECT_TRUE(display.pointer_visible());
  show_pointer();  // showing a visible pointer does nothing more
  hide_pointer();
  // With 0 as visible, the two hides lead to -2; the next show gives -1, still hidden, and the
  // second gives 0.
  hide_pointer();
  EXPECT_FALSE(display.pointer_visible());
  show_pointer();
  EXPECT_FALSE(pointer_visible());  // hidden twice: needs two shows
  show_pointer();
  EXPECT_TRUE(pointer_visible());
}

TEST_F(InputTest, TheFrameIsPresentedWhenInputIsPolledAndOnlyWhenItChanged) {
  display.push_key("a");
  display.push_key("b");
  key_available();
  const int after_first = display.present_count();
  EXPECT_EQ(display.last_frame(), &screen());
  read_key();
  key_available();
  // Reading a key changes no pixels, so polling again presents nothing; only the changed pixel
  // below adds a frame.
  EXPECT_EQ(display.present_count(), after_first);
  put_pixel(screen(), 1, 1, 3);
  key_available();
  EXPECT_EQ(display.present_count(), after_first + 1);
}

TEST_F(InputTest, BeepAndPressCounts) {
  beep();
  EXPECT_EQ(display.beep_count(), 1);
  display.push_click(5, 6, mouse::right);
  display.push_click(7, 8, mouse::right);
  wait_buttons_released();
  mouse_state();
  wait_buttons_released();
  int x = 0, y = 0;
  // The count covers both clicks and the position is that of the last one. Taking the count clears
  // it, so the next call gives 0.
  EXPECT_EQ(take_presses(mouse::right, &x, &y), 2);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(take_presses(mouse::right), 0);
  EXPECT_EQ(take_presses(mouse::left), 0);
}

}  // namespace
}  // namespace platform
