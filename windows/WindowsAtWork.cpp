#include "windows/WindowsAtWork.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/Services.h"
#include "windows/OperationStop.h"

namespace {

// The windows whose handlers are on the stack, innermost last.
std::vector<const QWidget*>& stack() {
  static std::vector<const QWidget*> windows;
  return windows;
}

std::vector<QPointer<QWidget>>& keptCloses() {
  static std::vector<QPointer<QWidget>> windows;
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
// stop control, waits for the operation to end; meanwhile it is its stop.
bool KeepClose(QWidget* window) {
  QAbstractButton* stop = OperationStop::ControlForClose(window);
  const bool ownStop = stop && stop->window() == window && WindowsAtWork::AnyAtWork();
  if (!WindowsAtWork::AtWork(window) && !ownStop) return false;
  if (std::find(keptCloses().begin(), keptCloses().end(), window) == keptCloses().end())
    keptCloses().emplace_back(window);
  if (stop)
    OperationStop::Press(stop);
  else
    OperationStop::Request();
  return true;
}

void RunIdleActions() {
  for (const QPointer<QWidget>& window : std::exchange(keptCloses(), {}))
    if (window) window->close();
  for (const std::function<void()>& action : std::exchange(idleActions(), {})) action();
}

}  // namespace

namespace WindowsAtWork {

Dispatch::Dispatch(QObject* receiver, QEvent* event) {
  QWidget* window = WindowOf(receiver);
  if (!window) return;
  if (event->type() == QEvent::Close && receiver == window && KeepClose(window)) {
    event->ignore();
    kept_ = true;
    return;
  }
  if (stack().empty()) {
    OperationStop::OperationEnded();
    stop_.emplace(gCommsManager(), [] { return OperationStop::Requested(); });
  }
  stack().push_back(window);
  window_ = window;
}

Dispatch::~Dispatch() noexcept(false) {
  if (!window_) return;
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
