/*
 * Decides from environment variables alone whether windows can be shown; a set QT_QPA_PLATFORM
 * takes precedence over DISPLAY and WAYLAND_DISPLAY.
 */
#include "platform/Desktop.h"

#include <QByteArray>
#include <QtGlobal>

namespace Desktop {

bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace Desktop
