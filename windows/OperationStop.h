#pragma once
// The user's stop of the operation that runs (a dump, a load, a read, a
// sweep...). A window names its stop control once (Stop, ABORT, Cancel, the
// error window's Abort, OK where it ends the operation); while an operation
// runs and the control is shown, enabled and `isStop` holds, it is that
// operation's stop:
// - a press on it is acted on at once, also in the middle of a reply wait,
//   where all other input is held (app/HeldInput);
// - closing a window at work presses it (windows/WindowsAtWork).
// A press on it (unless it lets the line go on), a window closed at work and
// the error window's Abort are the user's stop: until the handler that runs
// the operation returns, its transactions make no further attempt and send
// nothing more, and say nothing of the unit.
#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

namespace OperationStop {

struct Declaration {
  // When the control is the stop (with a caption that changes, say); by
  // default while its own window is at work.
  std::function<bool()> isStop;
  // False for a stop that ends only a loop of the operation, which goes on
  // talking to the unit afterwards (the sweep's Cancel, then the connection).
  bool stopsTransactions = true;
  // False for a window whose close is no stop (the error window: closed, it
  // is answered as by OK).
  bool pressedByClose = true;
};

void DeclareControl(QAbstractButton* control, Declaration declaration = {});

// The running operation's stop control that receives the event, else nullptr.
QAbstractButton* ControlReceiving(const QObject* receiver);
// The stop control that closing `window` presses: its own, else that of
// another shown window of the running operation (its progress window); else nullptr.
QAbstractButton* ControlForClose(const QWidget* window);

// Presses the stop control for the user (a close), with the user's stop.
void Press(QAbstractButton* control);
// The window's close is no stop (its stop control says so).
bool CloseIsNoStop(const QWidget* window);
// The user's stop without a control, as the error window's Abort (gAbortRequested).
void Request();
// The running operation's transactions end, with no stop request
// (gAbortRequested) for the operation itself: a pass whose window is closed.
void StopTransactions();
// The running operation's transactions are stopped (the user's stop, or a
// pass whose window was closed): until its outermost handler returns.
bool Requested();
// The user stopped the running operation (its stop control, a close of its
// window, the error window's Abort), and it has not ended yet: the stop holds
// until the operation's outermost handler returns, whatever any command or
// flag does meanwhile. Every wait of the operation looks at it, and the
// user's input that is not for the stop waits for the operation's end
// (app/HeldInput).
bool Stopping();
// The operation's handler returned: its stop is over.
void OperationEnded();

}  // namespace OperationStop
