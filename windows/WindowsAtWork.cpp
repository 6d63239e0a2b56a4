#include "windows/WindowsAtWork.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/Services.h"
#include "windows/OperationStop.h"
#include "windows/Windows.h"

namespace {

// The windows whose handlers are on the stack, innermost last.
std::vector<const QWidget*>& stack() {
  static std::vector<const QWidget*> windows;
  return windows;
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

// A close of a window at work, or of the window of the running operation's
// stop control, stops the operation. The window goes at once, as any close
// does, but is deleted only when no handler runs any more.
// The main window's close is the exit question, never a stop.
bool StopForClose(QWidget* window) {
  if (window == Windows::Owner()) return false;
  QAbstractButton* stop = OperationStop::ControlForClose(window);
  const bool ownStop = stop && stop->window() == window && WindowsAtWork::AnyAtWork();
  if (!WindowsAtWork::AtWork(window) && !ownStop) return false;
  if (stop)
    OperationStop::Press(stop);
  else
    OperationStop::Request();
  if (std::none_of(closedAtWork().begin(), closedAtWork().end(),
                   [window](const ClosedAtWork& c) { return c.window == window; }))
    closedAtWork().push_back({window, window->testAttribute(Qt::WA_DeleteOnClose)});
  window->setAttribute(Qt::WA_DeleteOnClose, false);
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

}  // namespace

namespace WindowsAtWork {

Dispatch::Dispatch(QObject* receiver, QEvent* event) {
  QWidget* window = WindowOf(receiver);
  if (!window) return;
  if (event->type() == QEvent::Close && receiver == window && StopForClose(window)) close_ = event;
  if (stack().empty()) {
    OperationStop::OperationEnded();
    stop_.emplace(gCommsManager(), [] { return OperationStop::Requested(); });
  }
  stack().push_back(window);
  window_ = window;
}

Dispatch::~Dispatch() noexcept(false) {
  if (!window_) return;
  if (close_ && !close_->isAccepted())
    for (ClosedAtWork& c : closedAtWork())
      if (c.window == window_) c.refused = true;
  stack().pop_back();
  if (!stack().empty()) return;
  stop_.reset();
  OperationStop::OperationEnded();
  RunIdleActions();
}

bool AtWork(const QWidget* window) { return std::count(stack().begin(), stack().end(), window) > 0; }

bool AtWorkBeneath(const QWidget* window) {
  const auto n = std::count(stack().begin(), stack().end(), window);
  return n > (!stack().empty() && stack().back() == window ? 1 : 0);
}

bool AnyAtWork() { return !stack().empty(); }

void WhenIdle(std::function<void()> action) {
  if (!AnyAtWork()) return action();
  idleActions().push_back(std::move(action));
}

}  // namespace WindowsAtWork
