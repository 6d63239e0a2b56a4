#pragma once
// A window is at work while one of its event handlers runs: an operation
// started by a click waits for the unit in event loops nested inside that
// handler, and further events reach the window meanwhile, a close among them.
// Every event the application delivers goes through a Dispatch, so the rule
// holds for every window, also one added later:
// - a close of a window at work (or of a shown window whose stop control
//   belongs to the running operation, as a progress window's) stops the
//   operation as the window's stop control does (else as the error window's
//   Abort); the window goes as any close makes it go, but is deleted only
//   once no handler runs any more, so that no window is deleted under its
//   operation (a window whose own rule refused the close is closed then);
// - a close of a tool window during a pass of the main window's timers (a
//   live view's) waits for the pass: the pass sends nothing more, and the
//   window is closed, by its own rule, once the pass has returned; a pass
//   that no event of the main window started (a timer of its own) runs as
//   the main window's work (Working), so the rule holds for it too;
// - the outermost handler's transactions end at the user's stop
//   (windows/OperationStop), which ends with it.
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QEvent;
class QObject;
class QWidget;

namespace WindowsAtWork {

// The window is at work while this lives: what a handler of the window does
// when no event of the window runs it.
class Working {
 public:
  explicit Working(const QWidget* window);
  // Runs what waited for the end of the operation (that may end the process).
  ~Working() noexcept(false);
  Working(const Working&) = delete;
  Working& operator=(const Working&) = delete;
 private:
  bool pushed_ = false;
};

class Dispatch {
 public:
  Dispatch(QObject* receiver, QEvent* event);
  // Runs what waited for the end of the operation (that may end the process).
  ~Dispatch() noexcept(false);
  // The event is a close that waits: it is not delivered now.
  bool Withheld() const { return withheld_; }
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;
 private:
  QWidget* window_ = nullptr;
  QEvent* close_ = nullptr;  // a close of a window at work
  bool withheld_ = false;
  // Its stop control (nullptr: the stop without a control).
  std::optional<QPointer<QAbstractButton>> stopForClose_;
  // An event to a window-system window (a QWindow), before the window hands
  // it on to one of its widgets.
  bool toHandle_ = false;
};

// One of the window's handlers is on the stack.
bool AtWork(const QWidget* window);
// The same, during the delivery of an event to the window, leaving that
// delivery out: a handler of the window waits beneath it. The same wherever
// the event is on its way: at the window's QWindow, or at the widget it was
// handed on to.
bool AtWorkBeneath(const QWidget* window);
// Some window's handler is on the stack.
bool AnyAtWork();
// Runs `action` once no handler is on the stack any more (at once when none is).
void WhenIdle(std::function<void()> action);

}  // namespace WindowsAtWork
