// Dialog: a window with controls in tab order, the focus, a closing mark, a
// result (0 accepted, 1 cancelled) and the code of the button that closed it,
// and the modal loop that runs it. Events come only through the platform input
// layer, so a test drives a dialog with the headless display's queued keys and
// clicks; when the queued input ends every read is Esc and the dialog cancels.
//
// Keys: Esc cancels; Enter accepts once every control has validated; Tab and
// Shift+Tab move the focus over the enabled controls; F1 shows the help of the
// dialog's topic; Alt+P saves the screen; Space presses the focused button,
// check box or radio button (drawn pushed in for 200 ms); every other key goes
// to the focused control when it takes keys. The mouse presses buttons (a press
// draws them pushed in, moving off releases the look, releasing over one
// activates it) and gives other controls the focus and the event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "ui/control.h"
#include "ui/window.h"

namespace ui {

enum DialogResult : int {
  dialog_accepted = 0,
  dialog_cancelled = 1,
  dialog_empty = -1,  // run on a dialog without controls
};

constexpr int press_show_ms = 200;  // how long Space shows a button pushed in

class Dialog : public Window {
 public:
  // The dialog's owner: told of button presses and other notices (true: handled),
  // and asked before the dialog closes with a result (false keeps it open).
  using CommandHandler = std::function<bool(Dialog& dialog, Control& control, Notice what)>;
  using CloseQuery = std::function<bool(Dialog& dialog, int result)>;

  Dialog(int help_topic, int x1, int y1, int x2, int y2, std::string title, int fill = 7, int ink = 0,
         int title_colours = 31);
  ~Dialog() override;

  // Appends the control to the tab order; the dialog owns it. Returns it.
  Control* insert(std::unique_ptr<Control> control);
  template <class T>
  T* add(std::unique_ptr<T> control) {
    T* p = control.get();
    insert(std::move(control));
    return p;
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // The first control with button code `code`, or null.
  Control* find(int code) const;

  // Runs the modal loop: 0 accepted, 1 cancelled, -1 when the dialog has no
  // control. The dialog may be run again after it returned.
  int run();

  // Asks the dialog to close with `result` and button `code`. Acceptance (0)
  // first checks every control in tab order: the first that fails gets the
  // focus and the dialog stays open. Then the owner's close query is asked.
  // Only when both agree are the values stored and the closing mark set.
  bool end(int result, int code = 0);
  bool closing() const { return closing_; }
  int result() const { return result_; }
  int closing_code() const { return closing_code_; }

  Control* focused() const;
  // Gives `control` the focus (ignored when it cannot take it or is disabled).
  void set_focus(Control* control);
  // Moves the focus to the next (+1) or previous (-1) enabled control.
  void focus_next(int direction);

  void set_command_handler(CommandHandler handler) { on_command_ = std::move(handler); }
  void set_close_query(CloseQuery query) { on_close_query_ = std::move(query); }

  // A control reports a notice; the owner is told (see command()).
  void notify(Control& control, Notice what);
  // Activates a control as a click or Space does: kind 0 and 6 cancel, kind 5
  // accepts, a check box or radio button toggles, and every button then reports
  // to the owner.
  void activate(Control& control);
  // Shows the control pushed in for 200 ms, then activates it.
  void press_visibly(Control& control);

  void draw() override;

 protected:
  // The owner's part: the installed handler first; a push button the handler
  // did not take closes the dialog as accepted with the button's code.
  virtual bool command(Control& control, Notice what);
  virtual bool close_query(int result);
  // One key of the modal loop; false when nothing used it.
  virtual bool handle_key(const platform::KeyEvent& key);
  // Keys that neither the dialog nor the focused control used.
  virtual bool handle_other_key(const platform::KeyEvent&) { return false; }
  // A press of the left button on no control (the title bar, the fill); true
  // when the dialog used it (and waited for the release).
  virtual bool press_outside_controls(int /*x*/, int /*y*/) { return false; }
  // Called in each pass of the modal loop that found no press and no key, before
  // it waits for input (a dialog that follows the pointer looks at it here).
  virtual void idle() {}
  // Called when the dialog has been drawn, before the modal loop reads input.
  virtual void opened() {}
  // Codes given to Esc and Enter: the first cancelling and accepting button's.
  virtual int cancel_code() const;
  virtual int accept_code() const;

  // The control under a screen point that may be clicked (null: none).
  Control* control_at(int x, int y) const;

 private:
  void handle_press(int x, int y);
  int focus_index_of(const Control* c) const;

  std::vector<std::unique_ptr<Control>> controls_;
  int focus_ = -1;
  bool closing_ = false;
  int result_ = dialog_cancelled;
  int closing_code_ = 0;
  CommandHandler on_command_;
  CloseQuery on_close_query_;
  // The last press, for double clicks.
  Control* last_press_control_ = nullptr;
  std::uint32_t last_press_ms_ = 0;
  int last_press_x_ = 0, last_press_y_ = 0;
  bool last_press_valid_ = false;
};

}  // namespace ui
