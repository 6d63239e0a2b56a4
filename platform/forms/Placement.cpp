/*
 * Keeps windows inside their screen's available area. KeptOnScreen does the rectangle arithmetic,
 * CentredOnScreen and CentreOver centre over an owner with it, and KeepOnScreen moves a shown
 * window. KeepOnScreenWhenShown attaches a filter that reapplies KeepOnScreen after each show.
 */
#include "platform/forms/Placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint KeptOnScreen(const QRect& frame, const QRect& screen) {
  QRect r = frame;
  if (screen.isValid()) {
    // Right and bottom are clamped first and left and top last, so a frame larger than the screen
    // ends with its top-left corner on it: on a screen 0 to 999 wide, a frame 1200 wide is pulled
    // to left -200, then pushed back to 0.
    r.moveRight(std::min(r.right(), screen.right()));
    r.moveBottom(std::min(r.bottom(), screen.bottom()));
    r.moveLeft(std::max(r.left(), screen.left()));
    r.moveTop(std::max(r.top(), screen.top()));
  }
  return r.topLeft();
}

QPoint CentredOnScreen(const QRect& owner, const QSize& size, const QRect& screen) {
  QRect r(QPoint(0, 0), size);
  r.moveCenter(owner.center());
  return KeptOnScreen(r, screen);
}

void CentreOver(QWidget* window, const QWidget* owner) {
  if (!window || !owner) return;
  const QWidget* ownerWindow = owner->window();
  const QScreen* screen = ownerWindow->screen();
  window->move(CentredOnScreen(ownerWindow->frameGeometry(), window->frameGeometry().size(),
                               screen ? screen->availableGeometry() : QRect()));
}

void KeepOnScreen(QWidget* window) {
  if (!window || !window->isVisible()) return;
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect frame = window->frameGeometry();
  const QPoint kept = KeptOnScreen(frame, screen->availableGeometry());
  // move() places the frame's corner for a window that has one.
  if (kept != frame.topLeft()) window->move(kept);
}

namespace {

class OnScreenAtShowing : public QObject {
 public:
  // As the window's child, the filter is deleted with it.
  explicit OnScreenAtShowing(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
        placing_ = true;
        // After the show has run its course: the window system places a
        // window that code did not.
        QMetaObject::invokeMethod(this, [w = QPointer<QWidget>(window_)] { KeepOnScreen(w); }, Qt::QueuedConnection);
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The window system's placing and its frame come after the show.
        if (placing_) KeepOnScreen(window_);
        break;
      case QEvent::WindowActivate:
      // Once the window is activated or hidden, later moves and resizes are left alone.
      case QEvent::Hide: placing_ = false; break;
      default: break;
    }
    return false;
  }

 private:
  QWidget* window_;
  bool placing_ = false;
};

}  // namespace

void KeepOnScreenWhenShown(QWidget* window) {
  if (window) new OnScreenAtShowing(window);
}
