#include "app/HeldInput.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

#include "app/UnitSilence.h"
#include "device/CCommsManager.h"
#include "windows/OperationStop.h"

namespace {

// Input comes from the window system to a top-level window, which hands it
// to the widget under the pointer, or to the focus widget: that widget.
const QObject* InputTarget(QObject* receiver, const QEvent* event) {
  const auto* window = qobject_cast<QWindow*>(receiver);
  if (!window) return receiver;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() != window) continue;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return w->childAt(static_cast<const QMouseEvent*>(event)->position().toPoint());
      default:
        return QApplication::focusWidget();
    }
  }
  return receiver;
}

// A modal box open during the wait (the exit question of a close that came
// meanwhile) takes its answer at once: the wait cannot end before it has one.
bool ForModalBox(const QObject* target) {
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && target && target->isWidgetType() && static_cast<const QWidget*>(target)->window() == modal;
}

// Keeps the user input events that reach any object while it is installed.
class InputHold : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInputEvent(event)) return false;
    // The running operation's stop acts at once: its press ends the wait.
    const QObject* target = InputTarget(receiver, event);
    if (OperationStop::ControlReceiving(target) || ForModalBox(target)) return false;
    held_.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone())});
    return true;
  }
  // Posts what was held to where it was going, in the order it came.
  void Release() {
    for (auto& [receiver, event] : std::exchange(held_, {}))
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }

 private:
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };
  std::vector<Held> held_;
};

InputHold& hold() {
  static InputHold instance;
  return instance;
}

bool& holding() {
  static bool on = false;
  return on;
}

void LetWindowsPaint() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (!holding()) {
    app->installEventFilter(&hold());
    holding() = true;
  }
  QCoreApplication::processEvents();
}

void ReleaseInput() {
  if (!holding()) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(&hold());
  holding() = false;
  hold().Release();
}

}  // namespace

void InstallHeldInput(CCommsManager& comms) {
  comms.SetReplyWaitHook(LetWindowsPaint);
  comms.SetReplyWaitEndHook(ReleaseInput);
}
