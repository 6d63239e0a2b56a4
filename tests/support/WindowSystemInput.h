#pragma once
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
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

// A key press and release as the window system hands them to the window
// that has the keyboard: to its QWindow, which gives them to its focus widget.
// Posted, so that they come when the event loop next runs.
inline void PostKey(QWidget* window, Qt::Key key, const QString& text = QString()) {
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// The window system makes the window active, as it does when the window is clicked.
inline void PostActivation(QWidget* window) {
  QMetaObject::invokeMethod(
      qApp, [window = QPointer<QWidget>(window)] { if (window) QApplication::setActiveWindow(window); },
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
