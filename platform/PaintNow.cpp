#include "platform/PaintNow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {
// A window manager maps a new window within a few milliseconds; this bounds
// the wait when none answers.
constexpr int kMapWaitMs = 500;

bool Exposed(QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && handle->isExposed();
}
}  // namespace

void ShowAndPaintNow(QWidget* window) {
  if (!window) return;
  window->show();
  QElapsedTimer waited;
  waited.start();
  // Only what the window system sends: no input reaches the program meanwhile.
  while (!Exposed(window) && waited.elapsed() < kMapWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!Exposed(window)) QThread::msleep(2);
  }
  PaintNow(window);
}

void PaintNow(QWidget* widget) {
  if (!widget || !widget->isVisible()) return;
  widget->repaint();
}
