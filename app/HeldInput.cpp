#include "app/HeldInput.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "app/UnitSilence.h"
#include "device/CCommsManager.h"
#include "windows/OperationStop.h"
#include "windows/WindowsAtWork.h"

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

// Keeps the user input events that reach any object while a reply is
// awaited, or while the running operation stops at the user's request.
class InputHold : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    // The box that kept held input back has closed: it goes now.
    if (receiver == blockingBox_ && event->type() == QEvent::Hide) {
      blockingBox_.clear();
      AskReplay();
    }
    if (!Holding() || !IsUserInputEvent(event)) return false;
    // The running operation's stop acts at once: its press ends the wait.
    const QObject* target = InputTarget(receiver, event);
    if (OperationStop::ControlReceiving(target) || ForModalBox(target)) return false;
    held_.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone()), GivenTo(receiver, event)});
    if (!inWait_) ReleaseWhenTheOperationEnds();
    return true;
  }
  // Held input that has not been acted on yet; not while a modal box keeps
  // it back (the poll does not wait for the user to close the box).
  bool Waiting() const { return !held_.empty() || (!toReplay_.empty() && !blockingBox_); }
  void WaitBegins() { inWait_ = true; }
  // The wait is over: what was held goes to where it was going, unless the
  // operation stops at the user's request, whose end it waits for.
  void WaitEnds() {
    if (!std::exchange(inWait_, false)) return;
    if (OperationStop::Stopping())
      ReleaseWhenTheOperationEnds();
    else
      Release();
  }

 private:
  // Input given while an operation stops (a launcher clicked after a Stop)
  // acts once the operation has ended: no command of it runs inside the
  // operation, where it could take the stop back.
  bool Holding() const { return inWait_ || OperationStop::Stopping(); }
  // Asked again for each event held so: an action of the operation's end
  // that ends the program may leave the ones after it unrun.
  void ReleaseWhenTheOperationEnds() {
    WindowsAtWork::WhenIdle([this] {
      if (!inWait_) Release();
    });
  }
  // What was held goes to where it was going, in the order it came, from
  // the event loop's next turn (no command runs inside the transaction that
  // held it), before any input that comes later.
  void Release() {
    if (held_.empty()) return;
    for (Held& h : std::exchange(held_, {})) toReplay_.push_back(std::move(h));
    AskReplay();
  }
  void AskReplay() {
    if (!std::exchange(replayAsked_, true))
      QMetaObject::invokeMethod(this, [this] { Replay(); }, Qt::QueuedConnection);
  }
  // Each event is delivered with the window it was given to active, as it
  // was then, whichever window the user activated meanwhile: a key goes to
  // that window's focus widget and its shortcuts, a click activates its own
  // window as the window system does.
  void Replay() {
    replayAsked_ = false;
    if (std::exchange(replaying_, true)) return;  // the outer replay goes on
    while (!toReplay_.empty()) {
      // A modal box up over its window (the failure box of the transaction
      // that held it) would swallow it: it waits until the box has closed.
      if (QWidget* box = BlockingBox(toReplay_.front().receiver)) {
        blockingBox_ = box;
        connect(box, &QObject::destroyed, this, &InputHold::AskReplay, Qt::UniqueConnection);
        break;
      }
      Held h = std::move(toReplay_.front());
      toReplay_.pop_front();
      // A window closed meanwhile (its OK pressed during the wait) takes
      // what was given to it along, as the window system hands a hidden
      // window nothing: a held Read must not run in it unseen.
      if (!h.receiver || !InShownWindow(h.receiver)) continue;
      if (h.active && h.active->isVisible() && QApplication::activeWindow() != h.active)
        QApplication::setActiveWindow(h.active);
      const std::unique_ptr<QEvent> event = AtItsPlace(h.receiver, std::move(h.event));
      QCoreApplication::sendEvent(h.receiver, event.get());
    }
    replaying_ = false;
  }
  static bool InShownWindow(QObject* receiver) {
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window()->isVisible();
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window->isVisible();
    return true;
  }
  // The modal box that blocks input to the receiver's window, if any.
  static QWidget* BlockingBox(QObject* receiver) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !receiver) return nullptr;
    const QWidget* window = nullptr;
    if (receiver->isWidgetType()) {
      window = static_cast<QWidget*>(receiver)->window();
    } else if (auto* handle = qobject_cast<QWindow*>(receiver)) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == handle) window = w;
    }
    return window && window != modal ? modal : nullptr;
  }
  // The window the input was given to: the one clicked, else the active one.
  static QPointer<QWidget> GivenTo(QObject* receiver, const QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press) {
      if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
      if (auto* window = qobject_cast<QWindow*>(receiver))
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->windowHandle() == window) return w;
    }
    return QApplication::activeWindow();
  }
  // A click lands where it was given in its window, also when the window has
  // moved meanwhile (the button that a release goes to is found from the
  // screen position).
  static std::unique_ptr<QEvent> AtItsPlace(QObject* receiver, std::unique_ptr<QEvent> event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event.get());
    if (!mouse) return event;
    QPointF global = mouse->globalPosition();
    QPointF scene = mouse->scenePosition();
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
      // The window's own position is the scene's.
      global = window->mapToGlobal(mouse->position());
      scene = mouse->position();
    } else if (receiver->isWidgetType()) {
      global = static_cast<QWidget*>(receiver)->mapToGlobal(mouse->position());
    }
    if (global == mouse->globalPosition() && scene == mouse->scenePosition()) return event;
    auto moved = std::make_unique<QMouseEvent>(mouse->type(), mouse->position(), scene, global,
                                               mouse->button(), mouse->buttons(), mouse->modifiers(),
                                               mouse->pointingDevice());
    moved->setTimestamp(mouse->timestamp());
    return moved;
  }

  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    QPointer<QWidget> active;
  };
  std::vector<Held> held_;
  std::deque<Held> toReplay_;
  bool inWait_ = false;
  QPointer<QWidget> blockingBox_;
  bool replayAsked_ = false;
  bool replaying_ = false;
};

InputHold& hold() {
  static InputHold instance;
  return instance;
}

void LetWindowsPaint() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  hold().WaitBegins();
  QCoreApplication::processEvents();
}

void ReleaseInput() { hold().WaitEnds(); }

}  // namespace

bool HeldInputWaiting() { return hold().Waiting(); }

void InstallHeldInput(CCommsManager& comms) {
  // Installed once, for good: it holds nothing unless a reply is awaited or
  // an operation stops.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(&hold());
  comms.SetReplyWaitHook(LetWindowsPaint);
  comms.SetReplyWaitEndHook(ReleaseInput);
}
