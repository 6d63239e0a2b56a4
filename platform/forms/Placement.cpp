#include "platform/forms/Placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint CentredOnScreen(const QRect& owner, const QSize& size, const QRect& screen) {
  QRect r(QPoint(0, 0), size);
  r.moveCenter(owner.center());
  if (screen.isValid()) {
    r.moveRight(std::min(r.right(), screen.right()));
    r.moveBottom(std::min(r.bottom(), screen.bottom()));
    r.moveLeft(std::max(r.left(), screen.left()));
    r.moveTop(std::max(r.top(), screen.top()));
  }
  return r.topLeft();
}

void CentreOver(QWidget* window, const QWidget* owner) {
  if (!window || !owner) return;
  const QWidget* ownerWindow = owner->window();
  const QScreen* screen = ownerWindow->screen();
  window->move(CentredOnScreen(ownerWindow->frameGeometry(), window->frameGeometry().size(),
                               screen ? screen->availableGeometry() : QRect()));
}
