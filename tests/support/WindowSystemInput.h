#pragma once
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The user's click and title-bar close as the window system hands them over:
// to the window's QWindow, through the application's event dispatch, which
// passes them on to the widget under the pointer. Queued, so that they come
// when the event loop next runs (inside a reply wait, say), as a real click
// comes while the program is busy.
namespace WindowSystemInput {

// A left click at the control's position in its window.
inline void PostClick(QWidget* control) {
  QMetaObject::invokeMethod(
      qApp,
      [control = QPointer<QWidget>(control)] {
        if (!control) return;
        QWindow* window = control->window()->windowHandle();
        if (!window) return;
        const QPoint at = control->mapTo(control->window(), control->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
      },
      Qt::QueuedConnection);
}

// The title bar's close.
inline void PostClose(QWidget* window) {
  if (QWindow* handle = window->windowHandle())
    QCoreApplication::postEvent(handle, new QCloseEvent);
  else
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace WindowSystemInput
