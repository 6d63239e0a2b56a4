#include "base/ErrorLog.h"

#include <QFile>
#include <cmath>

#include "base/Globals.h"
#include "platform/Clock.h"

QString ErrorLogTimestamp(double secondsSinceMidnight) {
  // The count is formed in single precision, as the log always has been.
  const float ms = static_cast<float>(secondsSinceMidnight) * 1000.0f;
  const qlonglong whole = std::llround(static_cast<double>(ms));
  return QStringLiteral("[Timestamp = %1]: ").arg(whole, 10, 10, QLatin1Char('0'));
}

void LogError(const QString& message, bool stamp) {
  if (gErrorLogPath.isEmpty()) return;
  QFile f(gErrorLogPath);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QString prefix = stamp ? ErrorLogTimestamp(Clock::Timer()) : QString();
  f.write((prefix + message).toLatin1());
  f.write("\r\n");
  f.close();
}

void ClearErrorLog() {
  if (gErrorLogPath.isEmpty()) return;
  QFile f(gErrorLogPath);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.close();
}
