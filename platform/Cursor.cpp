/*
 * Keeps an hourglass flag beside Qt's override-cursor stack. The first SetHourglass pushes a wait
 * cursor, and SetDefault pops every override. Without a GUI application only the flag changes.
 */
#include "platform/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace Cursor {
namespace {
bool& hourglass() {
  static bool on = false;
  return on;
}
}  // namespace

void SetHourglass() {
  if (hourglass()) return;
  hourglass() = true;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void SetDefault() {
  hourglass() = false;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }
}

bool IsHourglass() { return hourglass(); }

}  // namespace Cursor
