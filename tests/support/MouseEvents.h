#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Mouse events delivered straight to one widget (through its event filters),
// so window tests need neither a real pointer nor a visible window.
namespace MouseEvents {

inline bool Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                 QPoint pos = {2, 2}) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
  return e.isAccepted();
}

inline void Move(QWidget* w, QPoint pos = {2, 2}) { Send(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, pos); }
inline void Press(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { Send(w, QEvent::MouseButtonPress, b, b); }
inline void Release(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
  Send(w, QEvent::MouseButtonRelease, b, Qt::NoButton);
}
inline void Click(QWidget* w) {
  Press(w);
  Release(w);
}
// Press, release, double click, release: the order in which a double click arrives.
inline void DoubleClick(QWidget* w) {
  Click(w);
  Send(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
  Release(w);
}

}  // namespace MouseEvents
