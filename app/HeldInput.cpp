#include "app/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

#include "app/UnitSilence.h"
#include "device/CCommsManager.h"
#include "windows/OperationStop.h"

namespace {

// Keeps the user input events that reach any object while it is installed.
class InputHold : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInputEvent(event)) return false;
    // The running operation's stop acts at once: its press ends the wait.
    if (OperationStop::ControlReceiving(receiver)) return false;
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
