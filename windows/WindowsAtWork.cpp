#include "windows/WindowsAtWork.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/Globals.h"
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "windows/OperationStop.h"
#include "windows/Windows.h"

namespace {

// The windows whose handlers are on the stack, innermost last; nullptr for
// an event on its way through a QWindow, which is no handler of a window.
std::vector<const QWidget*>& stack() {
  static std::vector<const QWidget*> windows;
  return windows;
}

// The outermost handler's: the transactions end at the user's stop.
std::optional<CCommsManager::StopOn>& outermostStop() {
  static std::optional<CCommsManager::StopOn> stop;
  return stop;
}

// A window closed at work: deleted, or closed again, when the operation is over.
struct ClosedAtWork {
  QPointer<QWidget> window;
  bool deleteOnClose;
  bool refused = false;
};

std::vector<ClosedAtWork>& closedAtWork() {
  static std::vector<ClosedAtWork> windows;
  return windows;
}

std::vector<std::function<void()>>& idleActions() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

QWidget* WindowOf(QObject* receiver) {
  for (QObject* o = receiver; o; o = o->parent())
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
  return nullptr;
}

// A close of a window at work stops its operation: of a window whose
// handler runs, of a window whose stop control belongs to the running
// operation, of any tool window while a command of the main window runs (it
// works for the window it opened). The window goes at once, as any close
// makes it go, but is deleted only when no handler runs any more. The main
// window's close is the exit question, never a stop; the windows not made
// by Window<T>() (message boxes) are no tool windows. The stop to press
// (none: the stop without a control), when the close is one.
std::optional<QPointer<QAbstractButton>> StopForClose(QWidget* window) {
  QWidget* main = Windows::Owner();
  if (window == main || !Windows::Tracked(window) || OperationStop::CloseIsNoStop(window)) return std::nullopt;
  QAbstractButton* stop = OperationStop::ControlForClose(window);
  const bool ownStop = stop && stop->window() == window && WindowsAtWork::AnyAtWork();
  const bool mainCommand = main && WindowsAtWork::AtWork(main) && gBusy;
  if (!WindowsAtWork::AtWork(window) && !ownStop && !mainCommand) return std::nullopt;
  if (std::none_of(closedAtWork().begin(), closedAtWork().end(),
                   [window](const ClosedAtWork& c) { return c.window == window; }))
    closedAtWork().push_back({window, window->testAttribute(Qt::WA_DeleteOnClose)});
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  return QPointer<QAbstractButton>(stop);
}

// A close of a tool window while a pass of the main window's timers runs
// (the main window at work with no command of its own, a live view on): the
// window's close ends its view, which must not talk to the unit inside the
// pass's reply wait, nor the pass go on asking for a window that is gone.
bool WaitsForThePass(QWidget* window) {
  QWidget* main = Windows::Owner();
  if (!main || window == main || !Windows::Tracked(window) || OperationStop::CloseIsNoStop(window)) return false;
  if (!WindowsAtWork::AtWork(main) || gBusy || WindowsAtWork::AtWork(window)) return false;
  if (!gDiagnosticsLiveActive && !gDataLoggingLiveActive && !gBoardCfgLiveActive) return false;
  for (ClosedAtWork& c : closedAtWork())
    if (c.window == window) return c.refused = true;
  closedAtWork().push_back({window, window->testAttribute(Qt::WA_DeleteOnClose), true});
  return true;
}

void RunIdleActions() {
  for (const ClosedAtWork& c : std::exchange(closedAtWork(), {})) {
    if (!c.window) continue;
    c.window->setAttribute(Qt::WA_DeleteOnClose, c.deleteOnClose);
    if (c.refused)
      c.window->close();  // the window's own rule kept it open while it worked
    else if (c.deleteOnClose && c.window->isHidden())
      c.window->deleteLater();  // else the user opened it again meanwhile
  }
  for (const std::function<void()>& action : std::exchange(idleActions(), {})) action();
}

void Enter(const QWidget* window) {
  if (!WindowsAtWork::AnyAtWork()) {
    OperationStop::OperationEnded();
    outermostStop().emplace(gCommsManager(), [] { return OperationStop::Requested(); });
  }
  stack().push_back(window);
}

void Leave() {
  stack().pop_back();
  if (WindowsAtWork::AnyAtWork()) return;
  outermostStop().reset();
  OperationStop::OperationEnded();
  RunIdleActions();
}

}  // namespace

namespace WindowsAtWork {

Working::Working(const QWidget* window) : pushed_(window != nullptr) {
  if (pushed_) Enter(window);
}

Working::~Working() noexcept(false) {
  if (pushed_) Leave();
}

Dispatch::Dispatch(QObject* receiver, QEvent* event) {
  if (receiver && receiver->isWindowType()) {
    // The QWindow hands the event on to a widget: until then no handler of
    // the window runs, and one of its handlers on the stack waits beneath.
    stack().push_back(nullptr);
    toHandle_ = true;
    return;
  }
  QWidget* window = WindowOf(receiver);
  if (!window) return;
  if (event->type() == QEvent::Close && receiver == window) {
    if ((stopForClose_ = StopForClose(window))) {
      close_ = event;
    } else if (WaitsForThePass(window)) {
      withheld_ = true;
      event->ignore();
      OperationStop::StopTransactions();
    }
  }
  Enter(window);
  window_ = window;
}

Dispatch::~Dispatch() noexcept(false) {
  if (toHandle_) {
    stack().pop_back();
    return;
  }
  if (!window_) return;
  if (close_) {
    // After the window's own close handling, which may take back a flag the
    // stop sets (a live view's end does).
    if (QAbstractButton* stop = *stopForClose_)
      OperationStop::Press(stop);
    else
      OperationStop::Request();
    if (!close_->isAccepted())
      for (ClosedAtWork& c : closedAtWork())
        if (c.window == window_) c.refused = true;
  }
  Leave();
}

bool AtWork(const QWidget* window) { return window && std::count(stack().begin(), stack().end(), window) > 0; }

bool AtWorkBeneath(const QWidget* window) {
  const auto n = std::count(stack().begin(), stack().end(), window);
  return n > (!stack().empty() && stack().back() == window ? 1 : 0);
}

bool AnyAtWork() {
  return std::any_of(stack().begin(), stack().end(), [](const QWidget* w) { return w != nullptr; });
}

void WhenIdle(std::function<void()> action) {
  if (!AnyAtWork()) return action();
  idleActions().push_back(std::move(action));
}

}  // namespace WindowsAtWork
